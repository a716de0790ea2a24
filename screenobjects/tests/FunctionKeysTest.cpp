// Key operations: packed bytes, the references with their captions both ways, the
// script call's parameter block, the reset value of continuous drive-out by owner
// and panel version, and the older archive of a drive value.
#include "ScreenTestSupport.h"

using namespace screentest;

namespace {

TEST(FunctionKeysTest, KeysWithoutDataPackTheKeyAlone)
{
    for (auto code : {COperationObj::eDriveOut, COperationObj::eDisabled, COperationObj::eCloseSoftware,
                      COperationObj::eShutDown, COperationObj::eTransferMode}) {
        CFunctionKey key(code, CFunctionKey::eF3);
        const Bytes bytes = Pack(key, nullptr);
        // The opcode word and the length dword come first, then the key as a zero-based word. F3
        // is therefore stored as 2, and the length is 2 because it counts only the bytes behind
        // the six of opcode and length.
        EXPECT_EQ(bytes, (Bytes{BYTE(code), 0, 2, 0, 0, 0, 2, 0}));
        bool unpacked = false;
        auto read = UnPack(bytes, nullptr, unpacked);
        EXPECT_TRUE(unpacked);
        EXPECT_EQ(static_cast<CFunctionKey*>(read.get())->m_eKey, CFunctionKey::eF3);
    }
}

// Each referenced operation announces its record with its caption and the key
// shown as F<n>, and reads the name back through the callback.
TEST(FunctionKeysTest, ReferencesRoundTripWithTheirCaptions)
{
    struct Case {
        // Shared rather than unique, because a vector filled from an initializer list copies its
        // elements.
        std::shared_ptr<CFunctionKey> key;
        LONG type;
        // While packing, the caption holds the record's name. While unpacking only its number is
        // known, so the same caption then reads '1' instead of 'S2'.
        const char* packCaption;
        const char* unpackCaption;
        const char* dumpLine;
    };
    // dumpLine is the last line of the dump. The toggle ends with its second value, and numbers
    // are padded to seven characters: 1.5 gives 00001.5 and 5 gives 0000005.
    const std::vector<Case> cases = {
        {std::make_shared<CFNGotoScreen>(CFunctionKey::eF2, "S2"), SRecID::eScreen,
         "Goto screen 'S2' function key action, in F2", "Goto screen '1' function key action, in F2",
         "Screen Ref='S2'"},
        {std::make_shared<CFNDriveKnownPoint>(COperationObj::eDriveKnownPoint, CFunctionKey::eF1, "P1"),
         SRecID::ePoint, "Driveout to 'P1' function key action, in F1", "Driveout to '1' function key action, in F1",
         "Point Ref='P1'"},
        {std::make_shared<CFNDriveToggle>(COperationObj::eToggle, CFunctionKey::eF5, "P1", 0.0f, 1.5f),
         SRecID::ePoint, "Driveout to 'P1' function key action, in F5", "Driveout to '1' function key action, in F5",
         "Toggle 1='00001.5'"},
        {std::make_shared<CFNDriveValue>(COperationObj::eIncrement, CFunctionKey::eF2, "P1", 5.0f, 0.0f),
         SRecID::ePoint, "Driveout to 'P1' function key action, in F2", "Driveout to '1' function key action, in F2",
         "Drive Value='0000005'"},
        {std::make_shared<CFNRecipeActivate>(CFunctionKey::eF4, "R1"), SRecID::eRecipe,
         "Activate recipe 'R1' function key action for the F4 key",
         "Activate recipe '1' function key action for the F4 key", "Recipe Ref='R1'"},
        {std::make_shared<CFNRunScript>(CFunctionKey::eF1, "S1", ""), SRecID::eScript,
         "Run script 'S1' function key action for the F1 key", "Run script '1' function key action for the F1 key",
         "Parameters=''"},
    };
    auto screen = Screen(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packCaption);
        Resolver resolver;
        const Bytes bytes = Pack(*c.key, screen.get(), &Resolver::Callback, &resolver);
        EXPECT_EQ(LengthWord(bytes), bytes.size() - 6);
        ASSERT_EQ(resolver.calls.size(), 1u);
        EXPECT_EQ(resolver.calls[0].caption, c.packCaption);
        EXPECT_EQ(resolver.calls[0].type, c.type);
        EXPECT_EQ(resolver.calls[0].keys[1], "Panel1");
        // Behind six bytes of header and two of key stands the reference: the record type as a
        // word, then the number as a dword, low byte first. The number is the 1 that the unpack
        // caption shows.
        EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 14), (Bytes{BYTE(c.type), 0, 1, 0, 0, 0}));

        PanelVersionScope panel(kCurrentPanelVersion, eRevA);
        bool unpacked = false;
        auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &resolver);
        EXPECT_TRUE(unpacked);
        // This must come before the repacking below, which calls the same resolver again and would
        // leave a pack caption as the last call.
        EXPECT_EQ(resolver.calls.back().caption, c.unpackCaption);
        // Equal bytes after a second pack show that the name, the key and the values all survived
        // the reading.
        EXPECT_EQ(Pack(*read, screen.get(), &Resolver::Callback, &resolver), bytes);
        CStringArray lines;
        read->DumpData(lines);
        EXPECT_EQ(Lines(lines).back(), c.dumpLine);

        // The same bytes are read with a callback that finds no record. The flag is still true
        // from the first read, so this call itself must turn it false.
        Resolver unresolved;
        unresolved.unresolved = true;
        UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &unresolved);
        EXPECT_FALSE(unpacked);
    }
}

TEST(FunctionKeysTest, RecipeKeyWithoutRecipeAsksNothing)
{
    auto screen = Screen(3);
    CFNRecipeActivate key(CFunctionKey::eF2, "");
    Resolver resolver;
    const Bytes bytes = Pack(key, screen.get(), &Resolver::Callback, &resolver);
    // An empty name still packs a full reference, the record type 9 with number 0. The length
    // stays at 8: two for the key, two for the type and four for the number.
    EXPECT_EQ(bytes, (Bytes{16, 0, 8, 0, 0, 0, 1, 0, 9, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(resolver.calls.empty());
    bool unpacked = false;
    auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &resolver);
    EXPECT_TRUE(unpacked);
    EXPECT_TRUE(resolver.calls.empty());
    EXPECT_TRUE(static_cast<CFNRecipeActivate*>(read.get())->m_strRecipe.IsEmpty());
}

TEST(FunctionKeysTest, RunScriptPacksTheParameterBlockOfAResolvedScript)
{
    auto screen = Screen(3);
    CFNRunScript key(CFunctionKey::eF1, "S1", "true, 300, \"Hi\"");

    Resolver resolver;
    // Three of the four letters, A, C and F, come back as the type bytes of the three parameters.
    // The first letter describes none of them.
    resolver.scriptParams["S1"] = "AACF";
    Bytes bytes = Pack(key, screen.get(), &Resolver::Callback, &resolver);
    // A count of 3, then each parameter as its type letter and value: A with 1 for true, C with
    // 300 as the word 2C 01 (44 + 256), F with the text length 2 as a word and the characters.
    const Bytes block{0x03, 0x41, 0x01, 0x43, 0x2C, 0x01, 0x46, 0x02, 0x00, 0x48, 0x69};
    EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.end()), block);
    EXPECT_EQ(LengthWord(bytes), bytes.size() - 6);

    bool unpacked = false;
    auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &resolver);
    EXPECT_TRUE(unpacked);
    // The text is rebuilt from the block, so the blanks after the commas are gone.
    EXPECT_EQ(static_cast<CFNRunScript*>(read.get())->m_strParameters, "true,300,\"Hi\"");

    // A script the callback does not expand, or no callback at all: the empty block.
    Resolver plain;
    EXPECT_EQ(Pack(key, screen.get(), &Resolver::Callback, &plain).back(), 0);
    // Fourteen bytes of header, key and reference, plus the single zero count of the empty block.
    EXPECT_EQ(Pack(key, screen.get()).size(), 15u);

    // A parameter error is reported once with the parameter caption.
    CFNRunScript wrong(CFunctionKey::eF3, "S2", "1,2");
    Resolver reporting;
    reporting.scriptParams["S2"] = "AB";
    bytes = Pack(wrong, screen.get(), &Resolver::Callback, &reporting);
    // Two values are given for a script with one parameter: the first is packed and the surplus
    // one is dropped, so the count is 1.
    EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.end()), (Bytes{0x01, 0x42, 0x01}));
    // The first call asks for the script's number, the second reports the error. The assertion
    // guards the access to the second entry.
    ASSERT_EQ(reporting.calls.size(), 2u);
    EXPECT_EQ(reporting.calls[1].caption, "Run script 'S2' function key action with parameters '1,2' for the F3 key");
    EXPECT_EQ(reporting.calls[1].id, 1u);
}

TEST(FunctionKeysTest, ContinuousDriveOutPacksItsResetValueOnScreensOnly)
{
    struct Case {
        int panelType;  // -1: a panel-based record that is no screen
        COperationObj::EOpCode code;
        DWORD length;
    };
    // Length 12 is the key (2), the reference (6) and the drive value (4). The reset value adds
    // another 4 to make 16, which takes a continuous drive as well as a fitting panel type.
    const std::vector<Case> cases = {
        {3, COperationObj::eContinuousDrive, 16}, {0, COperationObj::eContinuousDrive, 16},
        {7, COperationObj::eContinuousDrive, 16}, {5, COperationObj::eContinuousDrive, 12},
        {9, COperationObj::eContinuousDrive, 12}, {3, COperationObj::eDriveValue, 12},
        {-1, COperationObj::eContinuousDrive, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel type " << c.panelType << " code " << c.code);
        CFNDriveValue key(c.code, CFunctionKey::eF1, "P1", 3.0f, 1.0f);
        std::unique_ptr<CKSPanelBasedRec> owner;
        if (c.panelType >= 0) {
            owner = Screen(c.panelType);
        } else {
            owner = std::make_unique<CKSPanelBasedRec>();
            // The same panel type as the first case, so only the owner's class can account for the
            // shorter length.
            owner->m_PanelType = 3;
        }
        EXPECT_EQ(LengthWord(Pack(key, owner.get())), c.length);
    }
}

TEST(FunctionKeysTest, ResetValueIsReadFromThePanelVersionsThatWriteIt)
{
    struct Case {
        int panelType;
        DWORD version;
        EPanelRev revision;
        bool reads;
    };
    // Type 0 reads the value from version 29 on and type 3 from version 22 on, so both sides of
    // each limit are listed.
    const std::vector<Case> cases = {
        {0, 28, eRevA, false}, {0, 29, eRevA, true}, {1, 0, eRevB, true},
        {3, 21, eRevA, false}, {3, 22, eRevA, true}, {7, 0, eRevA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.panelType << " version " << c.version);
        auto screen = Screen(c.panelType);
        CFNDriveValue key(COperationObj::eContinuousDrive, CFunctionKey::eF1, "P1", 3.0f, 1.0f);
        // Packed before the panel version is set, so the case's version affects the reading alone.
        const Bytes bytes = Pack(key, screen.get());
        PanelVersionScope panel(c.version, c.revision);
        bool unpacked = false;
        ULONGLONG consumed = 0;
        auto read = UnPack(bytes, screen.get(), unpacked, nullptr, nullptr, &consumed);
        EXPECT_EQ(consumed, bytes.size()) << "an unread reset value is stepped over by the length word";
        // The key was packed with 1, so 0 means that the value was left unread.
        EXPECT_EQ(static_cast<CFNDriveValue*>(read.get())->m_fResetValue, c.reads ? 1.0f : 0.0f);
    }
}

TEST(FunctionKeysTest, DriveValueOfVersionOneLoadsWithoutResetValue)
{
    CFNDriveValue fresh;
    EXPECT_EQ(fresh.GetCurrentVersion(), 2);
    EXPECT_EQ(fresh.GetLoadedVersion(), 1);

    Bytes body;
    // The archive leads with version 1, then holds the opcode, the zero-based key, the point name
    // behind its character count, and the drive value. Nothing follows for the reset value, which
    // must end up as 0.
    AppendDword(body, 1);
    AppendDword(body, COperationObj::eContinuousDrive);
    AppendDword(body, 2);
    Append(body, {2, 'P', '1'});
    AppendFloat(body, 2.5f);
    auto loaded = LoadObject(ArchiveOf("CFNDriveValue", body));
    auto* key = static_cast<CFNDriveValue*>(loaded.get());
    EXPECT_EQ(key->m_eKey, CFunctionKey::eF3);
    EXPECT_EQ(key->m_fValue, 2.5f);
    EXPECT_EQ(key->m_fResetValue, 0.0f);
}

TEST(FunctionKeysTest, ApplicationKeysPackTheApplicationName)
{
    CFNApplicationLoad load(CFunctionKey::eF2, "calc.exe");
    // The length 12 is two bytes of key and ten of text, two more than the eight characters of the
    // name. The name itself is packed, so neither an owner nor a callback is needed.
    Bytes expected{48, 0, 12, 0, 0, 0, 1, 0};
    AppendText(expected, "calc.exe");
    const Bytes bytes = Pack(load, nullptr);
    EXPECT_EQ(bytes, expected);

    bool unpacked = false;
    auto read = UnPack(bytes, nullptr, unpacked);
    // The class of the new object follows from the opcode in the bytes, and it must be right
    // before the cast below.
    ASSERT_TRUE(read->IsKindOf(RUNTIME_CLASS(CFNApplicationLoad)));
    EXPECT_EQ(static_cast<CFNApplicationLoad*>(read.get())->m_strApplication, "calc.exe");

    CFNApplicationActivate activate(CFunctionKey::eF1, "Notes");
    CStringArray lines;
    activate.DumpData(lines);
    // The dumped length is 0 because this key has not been packed, and F1 appears as its stored
    // value 0.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Opcode Type='49'", "Length='0'", "Function Key='0'",
                                                      "App Name='Notes'"}));
}

}  // namespace
