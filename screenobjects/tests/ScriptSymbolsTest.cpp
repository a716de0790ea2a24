// Script symbols: variable sizes, escapes, packed symbols and the table's archive.
#include "ScriptTestSupport.h"
#include "screenobjects/KSSymbols.h"

#include <gtest/gtest.h>

#include <vector>

using scripttest::Bytes;
using scripttest::MemBytes;
using scripttest::Requests;

namespace {
// Returns a heap object that the caller has to place: a symbol table takes it over on Add,
// otherwise the caller deletes it.
CKSSymbols* MakeSymbol(const char* name, DWORD kind, DWORD array = 0, LONG upper = 0, DWORD attribute = 0,
                       const char* value = nullptr)
{
    auto* symbol = new CKSSymbols(name, value);
    symbol->m_Kind = kind;
    symbol->m_bArray = array;
    symbol->m_UpperBound = upper;
    symbol->m_Attribute = attribute;
    return symbol;
}

// The inner block destroys the archive, which flushes its buffer into the file, before the bytes
// are taken.
Bytes Archive(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
    }
    return MemBytes(file);
}

// Errors thrown while loading pass through to the caller. The archive is destroyed before the file
// it reads from, as it was declared later.
void Load(CObject& object, Bytes bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}
}  // namespace

// An array takes upper bound + 1 elements: a String is 82 bytes, so a bound of 9 gives 820. A
// bound of -1 still counts as one element, and without the array flag the bound is ignored.
// Points, texts and eNoBlocking take no space. For the largest bound the size stays at 0x7FFFFFFF;
// 82 times 0x80000000 in 32 bits would wrap to 0 and slip under a panel's variable limit.
TEST(ScriptSymbolTest, PackSizeByKindAndBound)
{
    struct Case {
        DWORD kind;
        DWORD array;
        LONG upper;
        int size;
    };
    const Case cases[] = {
        {CKSSymbols::eString, 0, 0, 82},   {CKSSymbols::eString, 1, 9, 820}, {CKSSymbols::eInteger, 1, -1, 2},
        {CKSSymbols::ePoint, 0, 0, 0},     {CKSSymbols::eBool, 0, 0, 1},     {CKSSymbols::eByte, 1, 3, 4},
        {CKSSymbols::eLong, 0, 0, 4},      {CKSSymbols::eSingle, 1, 1, 8},   {CKSSymbols::eInteger, 0, 5, 2},
        {CKSSymbols::eNoBlocking, 1, 9, 0}, {CKSSymbols::eText, 0, 0, 0},
        {CKSSymbols::eString, 1, 0x7FFFFFFF, 0x7FFFFFFF},  // no wrap-round to a small size
    };
    for (const auto& c : cases) {
        CKSSymbols symbol;
        symbol.m_Kind = c.kind;
        symbol.m_bArray = c.array;
        symbol.m_UpperBound = c.upper;
        EXPECT_EQ(symbol.GetPackSize(), c.size) << c.kind << "/" << c.upper;
    }
}

// The letter escapes and the escaped quote are replaced as pairs; a backslash left over after that
// turns into a quote by itself. For that reason the lone backslash gives a quote, while an escaped
// quote gives one and not two.
TEST(ScriptSymbolTest, ExpandReplacesEscapes)
{
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"a\\nb", "a\nb"},
        {"\\r\\f\\t", "\r\f\t"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"lone \\ here", "lone \" here"},
        {"\\\\n", "\"\n"},  // the second backslash and the n go first
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        CKSSymbols::expand(text);
        EXPECT_STREQ(text, c.expanded) << c.text;
    }
}

// Each symbol starts with the low byte of its kind, so 0x10C is packed as 0x0C, and a byte of
// flags. In the integer array's 0x05 the array flag gives 1 and attribute 1 gives 4. An array then
// adds its bound in four bytes, and a text a word count and its expanded characters: "a\tb" counts
// 3. References end in a four-byte id, which is 0 with no callback to resolve it.
TEST(ScriptSymbolTest, PackedSymbolBytes)
{
    const CString long100(std::string(100, 'x'));
    struct Case {
        const char* what;
        CKSSymbols* symbol;
        Bytes bytes;
    };
    const Case cases[] = {
        {"bool", MakeSymbol("b", CKSSymbols::eBool), {0x04, 0x00}},
        {"integer array", MakeSymbol("i", CKSSymbols::eInteger, 1, 9, 1), {0x06, 0x05, 0x09, 0x00, 0x00, 0x00}},
        {"text", MakeSymbol("t", CKSSymbols::eText, 0, 0, 0, "a\\tb"), {0x01, 0x02, 0x03, 0x00, 0x61, 0x09, 0x62}},
        {"point", MakeSymbol("p", CKSSymbols::ePoint, 0, 0, 0, "Pump1"), {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"script", MakeSymbol("S2", CKSSymbols::eScript), {0x02, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"screen", MakeSymbol("s", CKSSymbols::eScreen, 0, 0, 0, "Main"), {0x0A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"recipe", MakeSymbol("r", CKSSymbols::eRecipe, 0, 0, 0, "R1"), {0x0B, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"other kind", MakeSymbol("o", 0x10C), {0x0C, 0x00}},
    };
    for (const auto& c : cases) {
        CMemFile file;
        c.symbol->Pack(nullptr, file, nullptr, nullptr);
        EXPECT_EQ(MemBytes(file), c.bytes) << c.what;
        // These symbols never enter a table, so nothing else frees them. The check above is not
        // fatal, so a mismatch still reaches this line.
        delete c.symbol;
    }
}

// Kind and flags take 2 bytes and the count word 2, then 80 of the 100 characters follow. The
// count must give the shortened length, or a reader would run on into the next symbol.
TEST(ScriptSymbolTest, TextIsCutToEightyCharacters)
{
    CKSSymbols symbol("t", std::string(100, 'x').c_str());
    symbol.m_Kind = CKSSymbols::eText;
    CMemFile file;
    symbol.Pack(nullptr, file, nullptr, nullptr);
    const Bytes bytes = MemBytes(file);
    ASSERT_EQ(bytes.size(), 2u + 2u + 80u);
    EXPECT_EQ(bytes[2], 80);
    EXPECT_EQ(bytes[3], 0);
}

// A reference is resolved by the symbol's value, "Pump1", not by its name "pv", and the owner's
// panel name follows as the second key. The id comes back through the callback and is packed
// lowest byte first: 0x01020304 becomes 04 03 02 01.
TEST(ScriptSymbolTest, ReferenceAsksTheCallbackWithTheOwnersPanel)
{
    Requests seen;
    seen.answer = [](const char*, CStringList&, SRecID& id) { id.m_Id = 0x01020304; };
    CKSPanelBasedRec owner;
    owner.m_PanelName = "P1";
    CKSSymbols symbol("pv", "Pump1");
    symbol.m_Kind = CKSSymbols::ePoint;
    CMemFile file;
    symbol.Pack(&owner, file, &Requests::Callback, &seen);
    EXPECT_EQ(MemBytes(file), (Bytes{0x03, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01}));
    ASSERT_EQ(seen.made.size(), 1u);
    EXPECT_EQ(seen.made[0].caption, "Symbol table creation");
    EXPECT_EQ(seen.made[0].keys, (std::vector<std::string>{"Pump1", "P1"}));
    EXPECT_EQ(seen.made[0].type, SRecID::ePoint);
}

// Strings have a one-byte length here and the other fields take four bytes, 44 in total. The
// fields get differing values where possible, so that swapped ones would show.
TEST(ScriptSymbolTest, SymbolArchiveBytesAndRoundTrip)
{
    CKSSymbols in("Level", "v");
    in.Active();
    in.m_Aux1 = 1;
    in.m_Attribute = 2;
    in.m_Kind = CKSSymbols::eLong;
    in.m_bArray = 1;
    in.m_UpperBound = -1;
    in.m_Aux2 = 5;
    in.m_ParamIndex = 2;
    const Bytes bytes = Archive(in);
    const Bytes expected{
        0x01, 0x00, 0x00, 0x00,                          // object version
        0x01, 0x00, 0x00, 0x00,                          // active
        0x05, 'L',  'e',  'v',  'e', 'l', 0x01, 'v',     // name, value
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // aux 1, attribute
        0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // kind, array
        0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00,  // upper bound, aux 2
        0x02, 0x00, 0x00, 0x00,                          // parameter position
    };
    EXPECT_EQ(bytes, expected);
    CKSSymbols out;
    Load(out, bytes);
    // Archiving the loaded symbol again compares each stored field at once.
    EXPECT_EQ(Archive(out), bytes);
}

// Symbols are written sorted by name, so equal tables give equal bytes. After the four-byte
// version come the count as a word and the first key with its one-byte length.
TEST(ScriptSymbolTest, TableArchivesInNameOrderWhateverTheInsertionOrder)
{
    CKSSymbolTable first;
    CKSSymbolTable second;
    for (const char* name : {"b", "a", "c"})
        first.Add(MakeSymbol(name, CKSSymbols::eBool));
    for (const char* name : {"c", "b", "a"})
        second.Add(MakeSymbol(name, CKSSymbols::eBool));
    const Bytes bytes = Archive(first);
    EXPECT_EQ(bytes, Archive(second));
    // Version, count 3, then the first key "a".
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 'a'}));
}

TEST(ScriptSymbolTest, LoadingReplacesTheSymbolsHeldBefore)
{
    CKSSymbolTable source;
    source.Add(MakeSymbol("x", CKSSymbols::eLong));
    source.Add(MakeSymbol("y", CKSSymbols::eString));
    const Bytes bytes = Archive(source);

    CKSSymbolTable table;
    table.Add(MakeSymbol("old", CKSSymbols::eBool));
    // Loading empties the table first. If it merged instead, "old" would still be found and the
    // count would be 3.
    Load(table, bytes);  // the leak checker sees "old" freed
    ASSERT_EQ(table.m_Table.GetCount(), 2);
    EXPECT_EQ(table.Lookup("old"), nullptr);
    ASSERT_NE(table.Lookup("y"), nullptr);
    EXPECT_EQ(table.Lookup("y")->m_Kind, CKSSymbols::eString);
    EXPECT_EQ(Archive(table), bytes);
}

// An archived object carries its class, and the loader has to insist on a symbol. Without that
// check an object of another class would be used as one.
TEST(ScriptSymbolTest, LoadingRefusesAnEntryThatIsNoSymbol)
{
    // A table whose one entry is archived as a symbol table instead of a symbol.
    CKSSymbolTable inner;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // A table written by hand: version 1, one entry, the key "x", then the object.
        ar << LONG{1};
        ar.WriteCount(1);
        ar << CString("x");
        ar.WriteObject(&inner);
    }
    Bytes bytes = MemBytes(file);
    CKSSymbolTable table;
    bool refused = false;
    try {
        Load(table, bytes);
    } catch (CArchiveException* e) {
        // Stays false when nothing is thrown or when the cause is another one, so just the class
        // error counts as a refusal.
        refused = e->m_cause == CArchiveException::badClass;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    // A refused load must not leave a half-read entry behind in the table.
    EXPECT_TRUE(table.m_Table.IsEmpty());
}
