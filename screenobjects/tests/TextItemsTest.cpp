// Text-screen items: packed bytes per panel type, the data-entry limit checks,
// counting of polled points, what a reader takes from each panel version, the
// panels' code pages, display texts and older archive versions.
#include "ScreenTestSupport.h"
#include "database/KSPackable.h"

#include <cmath>

using namespace screentest;

namespace {

// Checks the items of a text screen: tags, texts and bitmaps. ValueItem supplies a tag with known
// settings and TagBytes the record expected for it, so that the tests vary only the panel type,
// the item type or the panel version. Packing goes through a Resolver where point or image
// references matter; it numbers the names it is asked for, records each call, and can name those
// numbers again on reading. The count of polled points is shared by the whole class, so a test
// calls StartCount, packs, calls EndCount and then reads GetCount.
CTagObjData ValueItem(CTagObjData::ETagType type = CTagObjData::eValue)
{
    return CTagObjData(type, "P1", 4, 1, 6, 2, COperationObj::eTag, CTagObjData::eRight, 1, 0.0f, 100.0f, 1);
}

// Header, X 4, Y 1, type, unresolved point reference, width 6, precision 2,
// leading zero 1; then what the panel type and item type add.
Bytes TagBytes(WORD tagType, bool alignment, bool dataEntry)
{
    Bytes body;
    Append(body, {4, 0, 1, 0});
    AppendWord(body, tagType);
    Append(body, {0, 0, 0, 0, 0, 0, 6, 0, 2, 0, 1});
    if (alignment)
        Append(body, {2});
    if (dataEntry) {
        Append(body, {1});
        AppendFloat(body, 0.0f);
        AppendFloat(body, 100.0f);
    }
    Bytes bytes{0, 0};
    // The length leaves out the 6-byte header: 17 bytes for the common fields, 18 with alignment,
    // 27 with the data-entry byte and its two floats as well.
    AppendDword(bytes, static_cast<DWORD>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(TextItemsTest, TagItemPacksTheFieldsOfItsPanelType)
{
    struct Case {
        int panelType;
        CTagObjData::ETagType type;
        bool alignment;
        bool dataEntry;
    };
    // Alignment depends on the panel type alone, data entry on the item type too: the rows for
    // types 2 and 5 are tag-name items, which carry alignment but no limits.
    const std::vector<Case> cases = {
        {0, CTagObjData::eValue, false, false},     {1, CTagObjData::eMessage, false, false},
        {1, CTagObjData::eTagName, false, false},   {2, CTagObjData::eTagName, true, false},
        {3, CTagObjData::eValue, true, true},       {3, CTagObjData::eMessage, true, true},
        {5, CTagObjData::eTagName, true, false},    {9, CTagObjData::eValue, true, true},
        {-1, CTagObjData::eValue, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel type " << c.panelType << " item type " << c.type);
        auto screen = Screen(c.panelType);
        CTagObjData item = ValueItem(c.type);
        EXPECT_EQ(Pack(item, screen.get()), TagBytes(static_cast<WORD>(c.type), c.alignment, c.dataEntry));
    }
}

TEST(TextItemsTest, TagItemAnnouncesItsPointWithTheCaptionOfItsType)
{
    const char* captions[] = {"Display value for point 'P1' item", "Display message text for point  'P1' item",
                              "Display tag for point 'P1' item"};
    // The number serves both as item type and as index into the captions, so their order must
    // follow the enumerators: value, message, tag name. The double space in the message caption is
    // part of the expected text.
    for (int type = 0; type < 3; ++type) {
        auto screen = Screen(1);
        Resolver resolver;
        CTagObjData item = ValueItem(static_cast<CTagObjData::ETagType>(type));
        const Bytes bytes = Pack(item, screen.get(), &Resolver::Callback, &resolver);
        ASSERT_EQ(resolver.calls.size(), 1u);
        EXPECT_EQ(resolver.calls[0].caption, captions[type]);
        EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"P1", "Panel1"}));
        EXPECT_EQ(resolver.calls[0].type, SRecID::ePoint);
        // The reference starts at byte 12, after 6 of header, 4 of position and 2 of item type.
        // Its first word is the record type, so the number begins at 14.
        EXPECT_EQ(bytes[14], 1);  // the point's number
    }
}

TEST(TextItemsTest, DataEntryLimitsMustFitThePointsDataType)
{
    struct Case {
        DWORD dataType;
        float low;
        float high;
        UINT message;  // 0: packs
    };
    const float nan = std::nanf("");
    // Both bounds are inclusive: type 1 takes 65535 but not 65536. Types 3 and 4 accept 4294967296
    // and 2147483648 because a float cannot hold the integers just below and rounds up to these.
    // Equal limits pass, while a low limit above the high one gives 61278. Type 7 gives 61279 even
    // for the ordered limits 1 and 2. NaN compares false with everything, so the range check has
    // to be written so that it fails there, not passes.
    const std::vector<Case> cases = {
        {1, 0.0f, 65536.0f, 61277},     {1, 0.0f, 65535.0f, 0},         {5, 5.0f, 2.0f, 61278},
        {6, 1.0f, 1.0f, 0},             {7, 1.0f, 2.0f, 61279},         {0, 0.0f, 1.0f, 0},
        {0, 0.0f, 2.0f, 61277},         {2, -32768.0f, 32767.0f, 0},    {2, -32769.0f, 0.0f, 61277},
        {3, 0.0f, 4294967296.0f, 0},    {4, -2147483648.0f, 2147483648.0f, 0},
        {8, 0.0f, 256.0f, 61277},       {8, 200.0f, 100.0f, 61278},     {9, 2.0f, 5.0f, 0},
        {9, 5.0f, 2.0f, 61278},         {1, nan, 1.0f, 61277},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "data type " << c.dataType << " limits " << c.low << " " << c.high);
        auto screen = Screen(3);
        Resolver resolver;
        resolver.dataType = c.dataType;
        CTagObjData item(CTagObjData::eValue, "P1", 0, 0, 5, 0, COperationObj::eTag, CTagObjData::eLeft, 1, c.low,
                         c.high);
        UINT thrown = 0;
        try {
            Pack(item, screen.get(), &Resolver::Callback, &resolver);
        } catch (const CPackingException& e) {
            EXPECT_EQ(e.m_nCode, 600u);
            // The exception carries only finished text, so the message is identified by formatting
            // each candidate with the same screen and point names and comparing. The screen made
            // without a name is called Main.
            for (UINT id : {61277u, 61278u, 61279u}) {
                CString format, expected;
                StorvikLoadString(id, format);
                expected.Format(format, "Main", "P1");
                if (e.m_strMessage == expected)
                    thrown = id;
            }
        }
        EXPECT_EQ(thrown, c.message);
    }
}

TEST(TextItemsTest, LimitMessageNamesScreenAndPoint)
{
    auto screen = Screen(3, "Boiler");
    Resolver resolver;
    resolver.dataType = 1;
    CTagObjData item(CTagObjData::eValue, "Flow", 0, 0, 5, 0, COperationObj::eTag, CTagObjData::eLeft, 1, 0.0f,
                     65536.0f);
    try {
        Pack(item, screen.get(), &Resolver::Callback, &resolver);
        FAIL() << "packed";
    } catch (const CPackingException& e) {
        EXPECT_STREQ(e.m_strMessage,
                     "Screen 'Boiler' failed to pack, point 'Flow' is shown on the screen, with driveout ranges "
                     "configured outside of the range for its point type");
    }
}

TEST(TextItemsTest, WithoutCallbackTheLimitsAreUncheckedAndTheReferenceIsZero)
{
    auto screen = Screen(3);
    // The limits are reversed, 5 above 2, which is refused when a callback can tell the point's
    // data type. With none to ask, the item packs.
    CTagObjData item(CTagObjData::eValue, "P1", 0, 0, 5, 0, COperationObj::eTag, CTagObjData::eLeft, 1, 5.0f, 2.0f);
    CTagObjData::StartCount();
    const Bytes bytes = Pack(item, screen.get());
    CTagObjData::EndCount();
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 18), (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LengthWord(bytes), bytes.size() - 6);
    // Counting was on during the pack, but without a callback there is nobody to ask for the
    // point's device, so nothing is counted.
    EXPECT_EQ(CTagObjData::GetCount(), 0u);
}

TEST(TextItemsTest, CountingCountsValueAndMessageItemsOfDevicePointsNotPolledAlways)
{
    struct Case {
        CTagObjData::ETagType type;
        const char* device;
        DWORD pollAlways;
        DWORD counted;
    };
    // Each row from the third on breaks one condition: polled always, a tag-name item, or a point
    // of one of the two built-in devices.
    const std::vector<Case> cases = {
        {CTagObjData::eValue, "Dev1", 0, 1},         {CTagObjData::eMessage, "Dev1", 0, 1},
        {CTagObjData::eValue, "Dev1", 1, 0},         {CTagObjData::eTagName, "Dev1", 0, 0},
        {CTagObjData::eValue, "__Internal__", 0, 0}, {CTagObjData::eMessage, "__System__", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.device << " " << c.pollAlways);
        auto screen = Screen(0);
        CTagObjData item = ValueItem(c.type);
        Resolver plain;
        // The baseline is packed outside StartCount and EndCount with a resolver of its own, so
        // the comparison shows what counting alone changes.
        const Bytes uncounted = Pack(item, screen.get(), &Resolver::Callback, &plain);

        Resolver resolver;
        resolver.device = c.device;
        resolver.pollAlways = c.pollAlways;
        CTagObjData::StartCount();
        const Bytes counted = Pack(item, screen.get(), &Resolver::Callback, &resolver);
        CTagObjData::EndCount();
        EXPECT_EQ(CTagObjData::GetCount(), c.counted);
        EXPECT_EQ(counted, uncounted);  // the requests change nothing that is written
        EXPECT_FALSE(CTagObjData::m_bCounting);
    }
}

TEST(TextItemsTest, ReaderTakesTheFieldsThePanelVersionCarries)
{
    struct Case {
        int panelType;
        DWORD version;
        EPanelRev revision;
        size_t unread;  // bytes the reader does not take; the length word steps over them
    };
    // Each item is packed in full and then read as an older or newer panel would have sent it. One
    // unread byte is the leading zero, the last of the 17 common bytes, which types 0 and 1 take
    // from version 12. Ten are the alignment, the data-entry byte and two floats. Type 2 takes
    // them at version 21 only in revision B, type 5 from version 14; types 7 and 9 take them even
    // at version 0.
    const std::vector<Case> cases = {
        {0, 11, eRevA, 1}, {0, 12, eRevA, 0}, {1, 11, eRevB, 1}, {2, 21, eRevA, 10}, {2, 21, eRevB, 0},
        {4, 22, eRevA, 0}, {5, 13, eRevB, 10}, {5, 14, eRevA, 0}, {7, 0, eRevA, 0},  {9, 0, eRevA, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.panelType << " version " << c.version << " rev " << c.revision);
        auto screen = Screen(c.panelType);
        CTagObjData item = ValueItem();
        const Bytes bytes = Pack(item, screen.get());
        PanelVersionScope panel(c.version, c.revision);
        bool unpacked = false;
        ULONGLONG consumed = 0;
        auto read = UnPack(bytes, screen.get(), unpacked, nullptr, nullptr, &consumed);
        EXPECT_TRUE(unpacked);
        EXPECT_EQ(consumed, bytes.size());
        auto* tag = static_cast<CTagObjData*>(read.get());
        // With no callback to name the point, the zero reference is shown as fifteen zeros and the
        // item is kept.
        EXPECT_EQ(tag->m_strPointTag, "000000000000000");
        // Panel types 0 and 1 pack neither alignment nor limits, so there is nothing to compare
        // for them.
        if (c.unread == 0 && c.panelType >= 2) {
            EXPECT_EQ(tag->m_eAlign, CTagObjData::eRight);
            EXPECT_EQ(tag->m_fHighLimit, 100.0f);
        }
    }
}

TEST(TextItemsTest, TagItemWhosePointIsNotNamedIsDropped)
{
    auto screen = Screen(3);
    CTagObjData item = ValueItem();
    Resolver resolver;
    const Bytes bytes = Pack(item, screen.get(), &Resolver::Callback, &resolver);
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    Resolver empty;
    // Starts as true so that the test sees the reader clear it.
    bool unpacked = true;
    UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &empty);
    EXPECT_FALSE(unpacked);
    ASSERT_EQ(empty.calls.size(), 1u);
    // The caption holds the number 1 instead of P1, because the name is what the reader is asking
    // for.
    EXPECT_EQ(empty.calls[0].caption, "Display value for point '1' item");
}

TEST(TextItemsTest, TextItemPacksThePanelCodesAndReadsThemBack)
{
    auto screen = Screen(3);
    CTextObjData text("Hello", 2, 3, COperationObj::eText, CTextObjData::eCentre, "He\x5C");
    Bytes expected{1, 0, 10, 0, 0, 0, 2, 0, 3, 0};
    AppendText(expected, "He\x5C");
    Append(expected, {1});
    // The panel text is packed, not the display text Hello. The length 10 is 4 of position, a
    // 2-byte text length, 3 characters and 1 of alignment.
    EXPECT_EQ(Pack(text, screen.get()), expected);

    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    bool unpacked = false;
    auto read = UnPack(expected, screen.get(), unpacked);
    auto* item = static_cast<CTextObjData*>(read.get());
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(item->m_strTextPanel, "He\x5C");
    // The display text is not in the record; it is worked out from the panel codes, and on panel
    // type 3 the code 5C shows as A5.
    EXPECT_EQ(item->m_strTextDisplay, "He\xA5");
    EXPECT_EQ(item->m_eAlign, CTextObjData::eCentre);

    // A zero byte in the panel text is lost.
    Bytes withZero{1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 3, 0, 'A', 0, 'B'};
    // Panel type 0 packs no alignment, so the body ends with the text: 4 + 2 + 3 = 9 bytes.
    auto first = Screen(0);
    auto zero = UnPack(withZero, first.get(), unpacked);
    EXPECT_EQ(static_cast<CTextObjData*>(zero.get())->m_strTextPanel, "AB");
}

TEST(TextItemsTest, PanelCodesShowInThePanelTypesCodePage)
{
    struct Case {
        int panelType;
        const char* panel;
        const char* display;
    };
    // The same code can show differently by panel type: 5C becomes A5 on type 1 but stays on 4 and
    // 5. The literals before C are split because C is a hex digit and would be read as part of the
    // escape.
    const std::vector<Case> cases = {
        {1, "\x5C", "\xA5"},        {5, "\x5C", "\x5C"},        {0, "AB\x7E" "C", "AB\x87" "C"},
        {-1, "\xDF\xFD", "\xB0\xF7"}, {3, "\xE0", "\x87"},        {4, "\x81\x03", "\xFC\x87"},
        {4, "\x5C", "\x5C"},        {4, "\xFD\xC4", "\xB2\x97"}, {9, "\x81\x7E", "\x81\x7E"},
        {7, "\xE0", "\xE0"},
    };
    CTextObjData converter;
    for (const auto& c : cases) {
        // Starts with text in it, so a conversion that appended instead of replacing would fail.
        CString display("left over");
        converter.ConvertPanelStringToDisplayString(c.panel, display, static_cast<EScreenType>(c.panelType));
        EXPECT_EQ(display, c.display) << "type " << c.panelType;
    }
}

TEST(TextItemsTest, DisplayTexts)
{
    struct Case {
        // Shared, because the elements of an initializer list are copied into the vector and a
        // unique_ptr cannot be copied.
        std::shared_ptr<CGDIObjData> item;
        const char* text;
        DWORD expand;
        int result;
    };
    auto tag = [](CTagObjData::ETagType type, WORD width, WORD precision) {
        return std::make_shared<CTagObjData>(type, "LongTagName", 0, 0, width, precision);
    };
    // The width includes the decimal point: width 5 with precision 2 gives 99.99, width 3 leaves
    // only .99. Messages are M repeated to the width and tag names are cut to it. The Ex items
    // return 1 and their own expansion; the bitmap sets an empty text and expansion 0.
    const std::vector<Case> cases = {
        {tag(CTagObjData::eValue, 5, 2), "99.99", 1, 0},
        {tag(CTagObjData::eValue, 3, 2), ".99", 1, 0},
        {tag(CTagObjData::eValue, 4, 0), "9999", 1, 0},
        {tag(CTagObjData::eMessage, 3, 0), "MMM", 1, 0},
        {tag(CTagObjData::eTagName, 4, 0), "Long", 1, 0},
        {std::make_shared<CTagObjDataEx>(CTagObjData::eMessage, "P", 0, 0, 2, 0, 3), "MM", 3, 1},
        {std::make_shared<CTextObjData>("Hi"), "Hi", 1, 0},
        {std::make_shared<CTextObjDataEx>("Hi", 0, 0, 2), "Hi", 2, 1},
        {std::make_shared<CStaticBitmapObjData>("Pump"), "", 0, 0},
    };
    for (const auto& c : cases) {
        CString text;
        DWORD expand = 0;
        EXPECT_EQ(c.item->GetDisplayText(text, expand), c.result) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(expand, c.expand) << c.text;
    }
}

TEST(TextItemsTest, BitmapItemsPackImageReferences)
{
    auto screen = Screen(3);
    CDynamicBitmapObjData empty("P1", 1, 2);
    EXPECT_EQ(Pack(empty, screen.get()), (Bytes{31, 0, 12, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CStringArray lines;
    empty.DumpData(lines);
    EXPECT_EQ(Lines(lines).back(), "  Number of bitmaps: 0");

    CDynamicBitmapObjData dynamic("P1", 1, 2);
    dynamic.AddItem("Off", 0);
    dynamic.AddItem("Alarm", -1);
    Resolver resolver;
    const Bytes bytes = Pack(dynamic, screen.get(), &Resolver::Callback, &resolver);
    // The length 28 is 12 for position, point reference and entry count, plus 8 for each of the
    // two entries. An entry is a 6-byte image reference and a value word, so -1 is written as FF
    // FF.
    Bytes expected{31, 0, 28, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0};
    Append(expected, {10, 0, 1, 0, 0, 0, 0, 0, 10, 0, 2, 0, 0, 0, 0xFF, 0xFF});
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(resolver.calls.size(), 3u);
    EXPECT_EQ(resolver.calls[2].caption, "Image");
    EXPECT_EQ(resolver.calls[2].keys, (std::vector<std::string>{"Alarm", "Panel1"}));

    bool unpacked = false;
    auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &resolver);
    auto* item = static_cast<CDynamicBitmapObjData*>(read.get());
    EXPECT_EQ(item->m_strPointTag, "P1");
    ASSERT_EQ(item->m_lstItems.GetCount(), 2);
    EXPECT_EQ(item->m_lstItems.GetTail()->m_strBitmap, "Alarm");
    // The word is read back unsigned, so the -1 that was added returns as 65535.
    EXPECT_EQ(item->m_lstItems.GetTail()->m_nValue, 0xFFFF);
    EXPECT_EQ(resolver.calls.back().caption, "Image item '2'");

    CStaticBitmapObjData still("Logo", 0, 0);
    const Bytes stillBytes = Pack(still, screen.get(), &Resolver::Callback, &resolver);
    // Skips the header and the position, 10 bytes in all. The resolver is reused, so this image
    // gets number 3 after Off and Alarm.
    EXPECT_EQ(Bytes(stillBytes.begin() + 10, stillBytes.end()), (Bytes{10, 0, 3, 0, 0, 0}));
    Resolver unresolved;
    unresolved.unresolved = true;
    auto unnamed = UnPack(stillBytes, screen.get(), unpacked, &Resolver::Callback, &unresolved);
    EXPECT_TRUE(unpacked);  // a bitmap always reads, leaving the name empty
    EXPECT_TRUE(static_cast<CStaticBitmapObjData*>(unnamed.get())->m_strBitmap.IsEmpty());
}

TEST(TextItemsTest, OlderArchivesLoadWithDefaults)
{
    Bytes tagV1;
    AppendDword(tagV1, 1);
    AppendDword(tagV1, 0);
    Append(tagV1, {3, 0, 1, 0});
    AppendDword(tagV1, 1);
    // The string is stored as a length byte and its characters, followed by the width 8. The body
    // ends before leading zero and data entry, so the loader must supply 0 and 1 for them.
    Append(tagV1, {2, 'P', '1', 8, 0, 1, 0});
    auto tag = LoadObject(ArchiveOf("CTagObjData", tagV1));
    auto* item = static_cast<CTagObjData*>(tag.get());
    EXPECT_EQ(item->m_eType, CTagObjData::eMessage);
    EXPECT_EQ(item->m_strPointTag, "P1");
    EXPECT_EQ(item->m_wWidth, 8);
    EXPECT_EQ(item->m_byLeadingZero, 0);
    EXPECT_EQ(item->m_bDataWrite, 1);
    EXPECT_EQ(item->GetLoadedVersion(), 1);

    Bytes textV2;
    AppendDword(textV2, 2);
    AppendDword(textV2, 1);
    // Version 2 holds a single string, which also becomes the panel text. The last byte, 2, is the
    // alignment.
    Append(textV2, {0, 0, 0, 0, 2, 'H', 'i', 2});
    auto text = LoadObject(ArchiveOf("CTextObjData", textV2));
    auto* textItem = static_cast<CTextObjData*>(text.get());
    EXPECT_EQ(textItem->m_strTextPanel, "Hi");
    EXPECT_EQ(textItem->m_eAlign, CTextObjData::eRight);
}

TEST(TextItemsTest, DynamicBitmapArchiveRefusesWhatItCannotOwn)
{
    CDynamicBitmapObjData item("P1");
    item.AddItem("A", 1);
    Bytes archive = ArchiveObject(&item);
    // The entry's class name in the archive, changed to a class that is no entry.
    const std::string entry = "CDynItem";
    auto at = std::search(archive.begin(), archive.end(), entry.begin(), entry.end());
    ASSERT_NE(at, archive.end());
    // The archive stores a two-byte length before the class name. The copy stops ahead of it,
    // since AppendText writes a new length for the longer name.
    Bytes wrong(archive.begin(), at - 2);
    AppendText(wrong, "CKSScreenRec");
    wrong.insert(wrong.end(), at + static_cast<long>(entry.size()), archive.end());
    EXPECT_EQ(ErrorOf([&] { LoadObject(wrong); }), "archive");
}

}  // namespace
