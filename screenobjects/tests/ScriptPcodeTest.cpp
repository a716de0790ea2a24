// Script p-code: packed instructions, references, symbol indexes and archives.
#include "ScriptTestSupport.h"
#include "screenobjects/KSScriptRec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using scripttest::Bytes;
using scripttest::MemBytes;
using scripttest::Requests;

namespace {
// Packs single script instructions and compares their bytes, their requests to the callback and
// their archives. An instruction writes its opcode, then whatever that opcode or operand kind
// calls for. Packing also uses static state shared between instructions: the running byte sum
// gives an operand instruction its offset, a line instruction sets the line that captions name,
// and symbol operands are looked up in a list that has to be filled beforehand. The fixture
// therefore resets all three before each test.
std::unique_ptr<CKSIntInstr> Operand(DWORD kind)
{
    auto instr = std::make_unique<CKSIntInstr>(BYTE{CKSPcode::eOperand});
    instr->m_OperandKind = kind;
    return instr;
}

// Answers references with id 9; the helper query with the flag of "Helper".
Requests PcodeResolver()
{
    Requests requests;
    requests.answer = [](const char*, CStringList& keys, SRecID& id) {
        // A request with this id asks a yes-or-no question, and the answer comes back in the id
        // itself; the head key is the script's name.
        if (id.m_Id == 0xFFFFFFFC)
            id.m_Id = keys.GetHead() == "Helper" ? 1 : 0;
        else
            id.m_Id = 9;
    };
    return requests;
}

class PcodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CKSPcode::m_PackSum = 0;
        CKSScriptRec::m_CurrentLine = 1;
        CKSScriptRec::SymbolLookUp.RemoveAll();
    }
    void TearDown() override { CKSScriptRec::SymbolLookUp.RemoveAll(); }
};
}  // namespace

TEST_F(PcodeTest, PackedInstructionBytesAndSizes)
{
    struct Case {
        const char* what;
        std::unique_ptr<CKSPcode> instr;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Case holds a unique_ptr and cannot be copied, which an initializer list would require, so
    // the cases are moved in one by one.
    auto add = [&](const char* what, std::unique_ptr<CKSPcode> instr, Bytes bytes) {
        cases.push_back({what, std::move(instr), std::move(bytes)});
    };
    add("plain jump opcode", std::make_unique<CKSPcode>(BYTE{23}), {0x17});
    add("plain other", std::make_unique<CKSPcode>(BYTE{5}), {0x05});
    // An operand instruction with a jump opcode packs four bytes after it, here zeros and not the
    // 4 it was made with; a plain instruction of the same opcode packs one byte.
    add("jump 23", std::make_unique<CKSIntInstr>(BYTE{23}, DWORD{4}), {0x17, 0, 0, 0, 0});
    add("jump 24", std::make_unique<CKSIntInstr>(BYTE{24}, DWORD{4}), {0x18, 0, 0, 0, 0});
    add("jump 31", std::make_unique<CKSIntInstr>(BYTE{31}, DWORD{4}), {0x1F, 0, 0, 0, 0});
    // Only the low word of the line is packed: 0x1000C leaves 0x0C, 0x00.
    add("line", std::make_unique<CKSIntInstr>(BYTE{34}, LONG{0x1000C}), {0x22, 0x0C, 0x00});
    add("call without callback", std::make_unique<CKSIntInstr>(BYTE{32}), {0x20, 0x06, 0, 0, 0, 0, 0});
    add("other opcode with operand", std::make_unique<CKSIntInstrX>(BYTE{40}), {0x28});
    {
        auto op = Operand(CKSPcode::eBoolValue);
        op->m_bValue = true;
        add("bool", std::move(op), {0x1D, 0x01, 0x01});
    }
    {
        auto op = Operand(CKSPcode::eShortValue);
        op->m_sValue = 500;
        add("short", std::move(op), {0x1D, 0x02, 0xF4, 0x01});
    }
    {
        auto op = Operand(CKSPcode::eLongValue);
        op->m_lValue = -2;
        add("long", std::move(op), {0x1D, 0x03, 0xFE, 0xFF, 0xFF, 0xFF});
    }
    {
        auto op = Operand(CKSPcode::eFloatValue);
        op->m_fValue = 1.5f;
        add("float", std::move(op), {0x1D, 0x04, 0x00, 0x00, 0xC0, 0x3F});
    }
    // A reference operand is the opcode, the kind, a record type word and a four-byte id, which
    // stays 0 without a callback.
    add("point", Operand(CKSPcode::ePointRef), {0x1D, 0x05, 0x00, 0x00, 0, 0, 0, 0});
    add("script", Operand(CKSPcode::eScriptRef), {0x1D, 0x06, 0x06, 0x00, 0, 0, 0, 0});
    add("screen", Operand(CKSPcode::eScreenRef), {0x1D, 0x0A, 0x01, 0x00, 0, 0, 0, 0});
    add("recipe", Operand(CKSPcode::eRecipeRef), {0x1D, 0x0B, 0x09, 0x00, 0, 0, 0, 0});
    add("unknown kind", Operand(12), {0x1D, 0x0C});
    for (const auto& c : cases) {
        // Starting at 10 tells the offset from the size: the three-byte line instruction keeps
        // offset 10 and brings the sum to 13.
        CKSPcode::m_PackSum = 10;
        CMemFile file;
        c.instr->Pack(nullptr, file, nullptr, nullptr);
        EXPECT_EQ(MemBytes(file), c.bytes) << c.what;
        EXPECT_EQ(CKSPcode::m_PackSum, 10 + c.bytes.size()) << c.what;
        if (auto* operand = dynamic_cast<CKSIntInstr*>(c.instr.get())) {
            EXPECT_EQ(operand->m_PackOffset, 10u) << c.what;
        }
    }
}

// The operand is the name's index from 0 as a word: 'b' is third in the list and gives 2. A
// missing name gives the list's length, 5, and is not added, since the next missing one gets 5
// again. The three symbol kinds share one list.
TEST_F(PcodeTest, SymbolOperandsPackTheirPlaceInTheLookUp)
{
    for (const char* name : {"S1", "a", "b", "c", "d"})
        CKSScriptRec::SymbolLookUp.AddTail(name);
    struct Case {
        DWORD kind;
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {CKSPcode::eSymbol2, "b", {0x1D, 0x08, 0x02, 0x00}},
        {CKSPcode::eSymbol1, "S1", {0x1D, 0x07, 0x00, 0x00}},
        {CKSPcode::eSymbol3, "d", {0x1D, 0x09, 0x04, 0x00}},
        {CKSPcode::eSymbol2, "zz", {0x1D, 0x08, 0x05, 0x00}},
        {CKSPcode::eSymbol2, "B", {0x1D, 0x08, 0x05, 0x00}},  // names compare with case
    };
    for (const auto& c : cases) {
        auto op = Operand(c.kind);
        op->m_strValue = c.name;
        CMemFile file;
        op->Pack(nullptr, file, nullptr, nullptr);
        EXPECT_EQ(MemBytes(file), c.bytes) << c.name;
    }
}

// A call asks twice with the same keys: first whether the script is a helper, then for its id. The
// first answer picks the record type word, 0x0F or 6; the second fills in the id 9.
TEST_F(PcodeTest, CallsAskWhetherTheScriptIsAHelper)
{
    CKSPanelBasedRec owner;
    owner.m_PanelName = "P1";
    struct Case {
        const char* script;
        Bytes bytes;
    };
    const Case cases[] = {
        {"Helper", {0x20, 0x0F, 0x00, 0x09, 0x00, 0x00, 0x00}},
        {"Plain", {0x20, 0x06, 0x00, 0x09, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const CString name = c.script;
        CKSIntInstr call(BYTE{32}, &name);
        Requests resolver = PcodeResolver();
        CMemFile file;
        call.Pack(&owner, file, &Requests::Callback, &resolver);
        EXPECT_EQ(MemBytes(file), c.bytes) << c.script;
        ASSERT_EQ(resolver.made.size(), 2u);
        EXPECT_EQ(resolver.made[0].id, 0xFFFFFFFCu);
        EXPECT_EQ(resolver.made[1].id, 0u);
        for (const auto& request : resolver.made) {
            EXPECT_EQ(request.type, SRecID::eScript);
            EXPECT_EQ(request.keys, (std::vector<std::string>{c.script, "P1"}));
            EXPECT_EQ(request.caption, "Opcode Linking, Line 1");
        }
    }
}

// A line instruction makes no request itself but changes what later ones report, so instructions
// have to be packed in script order. With no owner the point's name is the only key.
TEST_F(PcodeTest, LineInstructionsSetTheLineOfLaterCaptions)
{
    CKSIntInstr line(BYTE{34}, LONG{12});
    auto point = Operand(CKSPcode::ePointRef);
    point->m_strValue = "Pump1";
    Requests resolver = PcodeResolver();
    CMemFile file;
    line.Pack(nullptr, file, &Requests::Callback, &resolver);
    EXPECT_EQ(CKSScriptRec::m_CurrentLine, 12);
    point->Pack(nullptr, file, &Requests::Callback, &resolver);
    ASSERT_EQ(resolver.made.size(), 1u);
    EXPECT_EQ(resolver.made[0].caption, "Opcode Linking, Line 12");
    EXPECT_EQ(resolver.made[0].keys, (std::vector<std::string>{"Pump1"}));
    EXPECT_EQ(MemBytes(file), (Bytes{0x22, 0x0C, 0x00, 0x1D, 0x05, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00}));
}

TEST_F(PcodeTest, ArchivesRoundTripAndTheVariantReadsBackAsAnOperandInstruction)
{
    const CString text = "Tank";
    CKSIntInstrX in(BYTE{29});
    in.m_ulValue = 7;
    in.m_strValue = text;
    in.m_fValue = 2.5f;
    in.m_lValue = -3;
    in.m_sValue = -4;
    in.m_bValue = true;
    in.m_OperandKind = 3;
    in.m_PackOffset = 11;
    CMemFile file;
    {
        // The archive has to be closed before the file is read, because it buffers what it stores.
        CArchive ar(&file, CArchive::store);
        ar << static_cast<CObject*>(&in);
    }
    const Bytes bytes = MemBytes(file);
    // New-class tag, schema 1, the class name, then the fields without the object base.
    const char raw[] = "\xFF\xFF\x01\x00\x0B\x00" "CKSIntInstr\x1D\x07\x00\x00\x00\x04Tank";
    // The length is given because the text contains zero bytes. The literal is split before the
    // class name, whose leading C would otherwise be read as part of the hex escape. The name is
    // CKSIntInstr, 11 letters, although a CKSIntInstrX was stored.
    const std::string head(raw, sizeof raw - 1);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(bytes.size(), head.size() + 4 + 4 + 2 + 1 + 4 + 4);

    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    std::unique_ptr<CObject> owned(object);
    auto* out = dynamic_cast<CKSIntInstr*>(object);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(dynamic_cast<CKSIntInstrX*>(object), nullptr);
    EXPECT_EQ(out->m_Opcode, 29);
    EXPECT_EQ(out->m_ulValue, 7u);
    EXPECT_STREQ(out->m_strValue, "Tank");
    EXPECT_EQ(out->m_fValue, 2.5f);
    EXPECT_EQ(out->m_lValue, -3);
    EXPECT_EQ(out->m_sValue, -4);
    EXPECT_TRUE(out->m_bValue);
    EXPECT_EQ(out->m_OperandKind, 3u);
    EXPECT_EQ(out->m_PackOffset, 11u);
}

TEST_F(PcodeTest, PlainInstructionArchivesItsOpcodeAlone)
{
    std::unique_ptr<CKSPcode> made(CKSPcode::CreateObj(7));
    EXPECT_EQ(made->m_Opcode, 7);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Called directly, Serialize writes no class tag or name, so one byte is the whole result.
        made->Serialize(ar);
    }
    EXPECT_EQ(MemBytes(file), (Bytes{0x07}));
    CKSPcode unpacked;
    // The file stands at its end after storing, so UnPack succeeds with nothing left to read.
    EXPECT_TRUE(unpacked.UnPack(nullptr, file, nullptr, nullptr));
}
