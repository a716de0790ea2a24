// The operation root: the factory's classes and defaults, the packed header and
// its length word for every leaf, archives through the class names, and reading
// operations of no class of their own.
#include "ScreenTestSupport.h"
#include "screenobjects/ScreenEvents.h"

#include <cstring>

using namespace screentest;

namespace {

struct FactoryCase {
    COperationObj::EOpCode code;
    const char* className;
};

// Every code of the text screens, keys and events; the graphic objects' codes
// belong to their own family.
const std::vector<FactoryCase> kFactory = {
    {COperationObj::eTag, "CTagObjData"},
    {COperationObj::eText, "CTextObjData"},
    {COperationObj::eDriveOut, "CFunctionKey"},
    {COperationObj::eDriveKnownPoint, "CFNDriveKnownPoint"},
    {COperationObj::eDriveValue, "CFNDriveValue"},
    {COperationObj::eIncrement, "CFNDriveValue"},
    {COperationObj::eDecrement, "CFNDriveValue"},
    {COperationObj::eToggle, "CFNDriveToggle"},
    {COperationObj::eGotoScreen, "CFNGotoScreen"},
    {COperationObj::eDisabled, "CFunctionKey"},
    {COperationObj::eTagEx, "CTagObjDataEx"},
    {COperationObj::eTextEx, "CTextObjDataEx"},
    {COperationObj::eNoClass12, "COperationObj"},
    {COperationObj::eNoClass13, "COperationObj"},
    {COperationObj::eRunScript, "CFNRunScript"},
    {COperationObj::eContinuousDrive, "CFNDriveValue"},
    {COperationObj::eRecipeActivate, "CFNRecipeActivate"},
    {COperationObj::eTouch, "CTouchObjData"},
    {COperationObj::eStaticBitmap, "CStaticBitmapObjData"},
    {COperationObj::eDynamicBitmap, "CDynamicBitmapObjData"},
    {COperationObj::eNoClass32, "COperationObj"},
    {COperationObj::eBoxShape, "CBoxShapeObjData"},
    {COperationObj::eGraphShape, "CGraphShapeObjData"},
    {COperationObj::eOnEntry, "CEVRunScript"},
    {COperationObj::eOnExit, "CEVRunScript"},
    {COperationObj::eOnDriven, "CEVRunScript"},
    {COperationObj::eDriveTimeOut, "CDriveTimeOut"},
    {COperationObj::ePinExpire, "CEVRunScript"},
    {COperationObj::eCloseSoftware, "CFunctionKey"},
    {COperationObj::eShutDown, "CFunctionKey"},
    {COperationObj::eTransferMode, "CFunctionKey"},
    {COperationObj::eApplicationLoad, "CFNApplicationLoad"},
    {COperationObj::eApplicationActivate, "CFNApplicationActivate"},
    {COperationObj::eFirstWithoutClass, "COperationObj"},
    {static_cast<COperationObj::EOpCode>(0xFFFF), "COperationObj"},
};

std::unique_ptr<COperationObj> Create(COperationObj::EOpCode code)
{
    return std::unique_ptr<COperationObj>(COperationObj::CreateOperationObj(code));
}

// The codes whose objects leave the length 0: a plain operation writes the
// header alone.
bool PacksNoData(const FactoryCase& c) { return std::strcmp(c.className, "COperationObj") == 0; }

TEST(OperationObjTest, FactoryBuildsTheClassOfEveryCodeAndKeepsTheCode)
{
    for (const auto& c : kFactory) {
        SCOPED_TRACE(c.code);
        auto object = Create(c.code);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.className);
        EXPECT_EQ(object->m_eOpCode, c.code);
        EXPECT_EQ(object->m_dwLength, 0u);
    }
}

TEST(OperationObjTest, FactoryDefaults)
{
    auto tag = Create(COperationObj::eTag);
    auto* tagItem = static_cast<CTagObjData*>(tag.get());
    EXPECT_EQ(tagItem->m_wWidth, 20);
    EXPECT_EQ(tagItem->m_bDataWrite, 1);
    EXPECT_EQ(tagItem->m_eType, CTagObjData::eValue);
    EXPECT_TRUE(tagItem->m_strPointTag.IsEmpty());
    EXPECT_EQ(static_cast<CTagObjDataEx*>(Create(COperationObj::eTagEx).get())->m_dwExpand, 1u);
    EXPECT_EQ(static_cast<CTextObjDataEx*>(Create(COperationObj::eTextEx).get())->m_dwExpand, 1u);
    EXPECT_EQ(static_cast<CDriveTimeOut*>(Create(COperationObj::eDriveTimeOut).get())->m_wSeconds, 30);
    auto touch = Create(COperationObj::eTouch);
    EXPECT_EQ(static_cast<CTouchObjData*>(touch.get())->m_pKeyOperation, nullptr);
    EXPECT_EQ(static_cast<CBoxShapeObjData*>(Create(COperationObj::eBoxShape).get())->m_byPenSize, 1);
    for (auto code : {COperationObj::eDriveOut, COperationObj::eIncrement, COperationObj::eApplicationLoad})
        EXPECT_EQ(static_cast<CFunctionKey*>(Create(code).get())->m_eKey, CFunctionKey::eF1);
}

TEST(OperationObjTest, OperationWithoutClassPacksItsHeaderAlone)
{
    for (auto code : {COperationObj::eNoClass12, COperationObj::eNoClass13, COperationObj::eNoClass32,
                      COperationObj::eFirstWithoutClass}) {
        auto object = Create(code);
        EXPECT_EQ(Pack(*object, nullptr), (Bytes{BYTE(code), 0, 0, 0, 0, 0}));
    }
}

// The length word counts every byte after it, derived classes' fields included,
// on every panel type (which selects optional fields) and with a callback.
TEST(OperationObjTest, LengthWordOfEveryLeafEqualsItsData)
{
    for (int panelType : {0, 3, 5, 7, 9}) {
        auto screen = Screen(panelType);
        for (const auto& c : kFactory) {
            SCOPED_TRACE(testing::Message() << "type " << panelType << " code " << c.code);
            auto object = Create(c.code);
            if (c.code == COperationObj::eTouch)
                static_cast<CTouchObjData*>(object.get())->m_pKeyOperation = new CFNGotoScreen(CFunctionKey::eF2, "S2");
            Resolver resolver;
            const Bytes bytes = Pack(*object, screen.get(), &Resolver::Callback, &resolver);
            ASSERT_GE(bytes.size(), 6u);
            EXPECT_EQ(bytes[0] | bytes[1] << 8, static_cast<int>(c.code & 0xFFFF));
            EXPECT_EQ(LengthWord(bytes), PacksNoData(c) ? 0u : bytes.size() - 6);
        }
    }
}

// An object archived with its class reads back as the same class and packs the
// same bytes as before.
TEST(OperationObjTest, ArchivesRoundTripThroughTheClassNames)
{
    auto screen = Screen(3);
    for (const auto& c : kFactory) {
        SCOPED_TRACE(c.code);
        auto object = Create(c.code);
        if (auto* key = dynamic_cast<CFunctionKey*>(object.get()))
            key->m_eKey = CFunctionKey::eF5;
        if (auto* gdi = dynamic_cast<CGDIObjData*>(object.get())) {
            gdi->m_wX = 7;
            gdi->m_wY = 2;
        }
        if (c.code == COperationObj::eTouch)
            static_cast<CTouchObjData*>(object.get())->m_pKeyOperation = new CFNDriveValue(COperationObj::eContinuousDrive, CFunctionKey::eF3, "P1", 2.5f, 1.0f);
        if (c.code == COperationObj::eDynamicBitmap)
            static_cast<CDynamicBitmapObjData*>(object.get())->AddItem("Pump", 3);

        const Bytes archive = ArchiveObject(object.get());
        const std::string name = c.className;
        EXPECT_NE(std::search(archive.begin(), archive.end(), name.begin(), name.end()), archive.end());
        std::unique_ptr<CObject> loaded = LoadObject(archive);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, c.className);
        auto* operation = static_cast<COperationObj*>(loaded.get());
        EXPECT_EQ(operation->m_eOpCode, c.code);
        EXPECT_EQ(Pack(*operation, screen.get()), Pack(*object, screen.get()));
    }
}

TEST(OperationObjTest, DumpOfAFreshObjectReportsLengthZero)
{
    for (const auto& c : kFactory) {
        CStringArray lines;
        Create(c.code)->DumpData(lines);
        ASSERT_GE(lines.GetSize(), 2);
        CString expected;
        expected.Format("Opcode Type='%d'", static_cast<int>(c.code));
        EXPECT_STREQ(lines[0], expected) << c.className;
        EXPECT_STREQ(lines[1], "Length='0'");
    }
}

// An operation of no class of its own is stepped over by its length, so that the
// operation behind it still reads; a length beyond the data is an error.
TEST(OperationObjTest, OperationWithoutClassIsSteppedOverByItsLength)
{
    Bytes bytes{60, 0};
    AppendDword(bytes, 3);
    Append(bytes, {0xAA, 0xBB, 0xCC});
    CFunctionKey disabled(COperationObj::eDisabled, CFunctionKey::eF4);
    const Bytes key = Pack(disabled, nullptr);
    bytes.insert(bytes.end(), key.begin(), key.end());

    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    bool unpacked = false;
    auto first = COperationObj::UnPackOperationObj(nullptr, file, nullptr, nullptr, unpacked);
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(first->m_eOpCode, 60);
    EXPECT_EQ(first->m_dwLength, 3u);
    auto second = COperationObj::UnPackOperationObj(nullptr, file, nullptr, nullptr, unpacked);
    ASSERT_TRUE(second->IsKindOf(RUNTIME_CLASS(CFunctionKey)));
    EXPECT_EQ(static_cast<CFunctionKey*>(second.get())->m_eKey, CFunctionKey::eF4);

    Bytes tooLong{60, 0};
    AppendDword(tooLong, 100);
    Append(tooLong, {1, 2});
    EXPECT_EQ(ErrorOf([&] { UnPack(tooLong, nullptr, unpacked); }), "file");
}

// An object whose reader takes other than its length word says is damaged: more
// read the next object's bytes as its own, fewer would start the next object
// inside this one. (The fields of a later firmware that the reader of an older
// panel passes over are the one exception; see the text items and keys.)
TEST(OperationObjTest, ReaderMustTakeExactlyItsLengthWord)
{
    auto screen = Screen(3);
    CFNGotoScreen key(CFunctionKey::eF2, "S2");
    Bytes bytes = Pack(key, screen.get());
    const DWORD length = LengthWord(bytes);
    ASSERT_GT(length, 1u);
    bool unpacked = false;
    ULONGLONG consumed = 0;
    // Bytes the length word counts that no reader of this class takes.
    Bytes longer = bytes;
    Append(longer, {0xAA, 0xBB, 0xCC});
    // The drive time-out of a text screen: WORD code 38, length, WORD seconds.
    const Bytes timeOut{0x26, 0, 2, 0, 0, 0, 0x2D, 0, 0x26, 0, 2, 0, 0, 0, 0x2E, 0};
    struct Case {
        const char* what;
        const Bytes& bytes;
        DWORD length;  // written into the first length word
        const char* error;
    };
    for (const Case& c : {Case{"as packed", bytes, length, "none"}, Case{"one short", bytes, length - 1, "file"},
                          Case{"three more", longer, length + 3, "file"},
                          Case{"a time-out as packed", timeOut, 2, "none"},
                          Case{"a time-out claiming two more", timeOut, 4, "file"}}) {
        Bytes patched = c.bytes;
        std::memcpy(patched.data() + 2, &c.length, sizeof c.length);
        EXPECT_EQ(ErrorOf([&] { UnPack(patched, screen.get(), unpacked, nullptr, nullptr, &consumed); }), c.error)
            << c.what;
        if (std::string(c.error) == "none")
            EXPECT_EQ(consumed, 4 + sizeof(WORD) + c.length) << c.what;
    }
}

}  // namespace
