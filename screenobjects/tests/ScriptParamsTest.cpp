// Script names, parameter-values texts and the packed parameter block.
#include "ScriptTestSupport.h"
#include "screenobjects/KSScriptRec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using scripttest::Bytes;
using scripttest::MemBytes;
using scripttest::Requests;

namespace {
// Resolves every script reference to id 3 with the given parameter types.
void ResolveWithTypes(Requests& requests, const CString& types)
{
    // The types are captured by value because the answer runs after this function has returned.
    requests.answer = [types](const char*, CStringList& keys, SRecID& id) {
        // Only a request with id 0 is answered; a parameter-error report comes with id 1 and must
        // not gain a number or types.
        if (id.m_Id != 0)
            return;
        id.m_Id = 3;
        keys.AddTail(types);
    };
}
}  // namespace

// The first character is judged before the rest, so '_and' fails as a bad start although
// underscores are allowed later. Reserved words match as whole names and without regard to case:
// 'THEN' is refused, 'THENX' passes.
TEST(ScriptNameTest, NameRule)
{
    struct Case {
        const char* name;
        const char* error;  // nullptr: valid
    };
    const Case cases[] = {
        {"", "Error, blank function name."},
        {"2go", "Error, function name must begin with a letter."},
        {"_and", "Error, function name must begin with a letter."},
        {"go-2",
         "Error, function name contains invalid characters. A valid name can contain letters, numbers and underscores."},
        {"p\xE9", "Error, function name contains invalid characters. A valid name can contain letters, numbers and underscores."},
        {"print", "Reserved name not allowed."},
        {"then", "Reserved name not allowed."},
        {"Then", "Reserved name not allowed."},
        {"THEN", "Reserved name not allowed."},
        {"WeekDay", "Reserved name not allowed."},
        {"GetAutoServerSettings", "Reserved name not allowed."},
        {"THENX", nullptr},
        {"Fill_Tank2", nullptr},
    };
    for (const auto& c : cases) {
        CString error = "untouched";
        const bool ok = CKSScriptRec::ValidateScriptName(c.name, error);
        EXPECT_EQ(ok, c.error == nullptr) << c.name;
        EXPECT_STREQ(error, c.error ? c.error : "untouched") << c.name;
    }
}

// Positions count from 0, and -1 means the text is valid. In '1,,2' the empty value is reported at
// 2, the second comma. Spaces are skipped first, so a last comma followed by three spaces gives 5,
// the text's length, while a bare trailing comma passes. An unclosed quote is accepted too.
TEST(ScriptParamTextTest, ValidateGivesThePositionOfTheFirstBadValue)
{
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"", -1},
        {"1, 2.5, \"a,b\", TRUE", -1},
        {"fAlSe", -1},
        {"\"unclosed, 5", -1},
        {"-1e3, +.5", -1},
        {"1,", -1},
        {"1,,2", 2},
        {"12x", 2},
        {"  abc", 2},
        {" ", 1},
        {"1,   ", 5},
        {"1.51.5", 1},  // the position of the first occurrence of the unread rest ".5"
        {"7 , y", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKSScriptRec::ValidateParam(c.text), c.position) << c.text;
}

TEST(ScriptParamTextTest, ErrorTextShowsTheTailFromTheErrorOn)
{
    const CString text = "1, x";
    const int position = CKSScriptRec::ValidateParam(text);
    ASSERT_EQ(position, 3);
    EXPECT_STREQ(CKSScriptRec::ParamErrorText(text, position), "Parameter error, starting at 'x'");
}

// The first type letter belongs to no parameter, so 'AACF' describes three. The block is a count
// byte, then a letter and its data for each written value: 300 under C becomes 0x43, 0x2C, 0x01,
// and a string under F carries a length word. The count covers only values that were written, so a
// failed call still leaves a well-formed block.
TEST(ScriptParamBlockTest, PackParamWritesTheValuesThatPassAndReportsTheFirstError)
{
    struct Case {
        const char* types;
        const char* values;
        Bytes block;
        const char* report;  // nullptr: no request
    };
    // The type check is stricter than ValidateParam: 'tRUE' is refused here as a boolean. A wrong
    // number of values is reported ahead of a bad value, as 'AA' with two values shows.
    // Out-of-range numbers do not fail: 258 keeps its low byte 2 under B, and 99999999999 stops at
    // 0x7FFFFFFF under D.
    const Case cases[] = {
        {"AACF", "true, 300, \"Hi\"", {0x03, 0x41, 0x01, 0x43, 0x2C, 0x01, 0x46, 0x02, 0x00, 0x48, 0x69}, nullptr},
        {"AB", "1,2", {0x01, 0x42, 0x01}, "Expected 1 parameters, found 2 "},
        {"AAA", "tRUE, false", {0x01, 0x41, 0x00}, "parameter 1 should be boolean"},
        {"AA", "tRUE, false", {0x00}, "Expected 1 parameters, found 2 "},
        {"AB", "1,", {0x01, 0x42, 0x01}, "Expected 1 parameters, found 2 "},
        {"A", "", {0x00}, nullptr},
        {"A", "   ", {0x00}, nullptr},
        {"ADEB", " -2 , 1.5, 258", {0x03, 0x44, 0xFE, 0xFF, 0xFF, 0xFF, 0x45, 0x00, 0x00, 0xC0, 0x3F, 0x42, 0x02}, nullptr},
        {"AD", "99999999999", {0x01, 0x44, 0xFF, 0xFF, 0xFF, 0x7F}, nullptr},
        {"AF", "12", {0x00}, "parameter 1 should be a string"},
        {"ABC", "\"x\", False", {0x00}, "parameter 1 should be a number"},
        {"AFF", "\"\"a\"\", \"\"", {0x02, 0x46, 0x01, 0x00, 0x61, 0x46, 0x00, 0x00}, nullptr},
        {"AZA", "1, true", {0x01, 0x41, 0x01}, nullptr},  // an unknown letter writes nothing
        {"AAB", "true", {0x01, 0x41, 0x01}, "Expected 2 parameters, found 1 "},
    };
    for (const auto& c : cases) {
        CMemFile file;
        Requests requests;
        const bool ok = CKSScriptRec::PackParam(file, nullptr, &Requests::Callback, "Key F1", &requests, c.values,
                                                c.types, "S1");
        EXPECT_EQ(ok, c.report == nullptr) << c.types << " " << c.values;
        EXPECT_EQ(MemBytes(file), c.block) << c.types << " " << c.values;
        if (!c.report) {
            EXPECT_TRUE(requests.made.empty()) << c.types << " " << c.values;
            continue;
        }
        ASSERT_EQ(requests.made.size(), 1u) << c.types << " " << c.values;
        const auto& request = requests.made.front();
        EXPECT_EQ(request.caption, "Key F1");
        EXPECT_EQ(request.type, SRecID::eScript);
        EXPECT_EQ(request.id, 1u);
        EXPECT_EQ(request.keys, (std::vector<std::string>{"S1", c.report})) << c.types << " " << c.values;
    }
}

// Three values against two types write two, so the count ahead of them must be 2. The file
// position has to end behind the block, or 0xCC would overwrite part of it. With no callback the
// error is told by the return value alone.
TEST(ScriptParamBlockTest, CountIsPatchedInPlaceAndWritingGoesOnBehindTheBlock)
{
    CMemFile file;
    const BYTE before[] = {0xAA, 0xBB};
    file.Write(before, sizeof before);
    EXPECT_FALSE(CKSScriptRec::PackParam(file, nullptr, nullptr, "", nullptr, "1, 2, 3", "ABB", "S1"));
    const BYTE after = 0xCC;
    file.Write(&after, 1);
    EXPECT_EQ(MemBytes(file), (Bytes{0xAA, 0xBB, 0x02, 0x42, 0x01, 0x42, 0x02, 0xCC}));
}

// Words and bytes read as unsigned, so 0xFF, 0xFF under C gives 65535, while D is signed. Floats
// get six decimals. A zero byte inside a string is dropped from the text, yet all three bytes of
// that string are consumed, as the position check shows.
TEST(ScriptParamBlockTest, UnPackParamAppendsTheValuesAsText)
{
    struct Case {
        Bytes block;
        const char* text;
    };
    const Case cases[] = {
        {{0x03, 0x41, 0x01, 0x43, 0x2C, 0x01, 0x46, 0x02, 0x00, 0x48, 0x69}, "true,300,\"Hi\""},
        {{0x01, 0x43, 0xFF, 0xFF}, "65535"},
        {{0x01, 0x45, 0x00, 0x00, 0xC0, 0x3F}, "1.500000"},
        {{0x00}, ""},
        {{0x02, 0x41, 0x00, 0x42, 0xFF}, "false,255"},
        {{0x01, 0x44, 0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {{0x01, 0x46, 0x03, 0x00, 0x61, 0x00, 0x62}, "\"ab\""},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.block;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CString values;
        CKSScriptRec::UnPackParam(file, values);
        EXPECT_STREQ(values, c.text);
        EXPECT_EQ(file.GetPosition(), bytes.size()) << c.text;
    }
}

// 0x5A is no known letter, so the size of its data is unknown and reading cannot go on. The value
// read before it stays, added to what the string already held.
TEST(ScriptParamBlockTest, UnPackParamStopsAtAnUnknownLetter)
{
    Bytes bytes{0x02, 0x42, 0x07, 0x5A, 0x01};
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CString values = "x,";
    EXPECT_FALSE(CKSScriptRec::UnPackParam(file, values));
    EXPECT_STREQ(values, "x,7");
}

// C keeps 16 bits and reads them as unsigned, so -300 comes back as 65536 - 300 = 65236; the text
// stays valid but need not equal what was packed.
TEST(ScriptParamBlockTest, PackedValuesReadBackAsAValidText)
{
    CMemFile file;
    ASSERT_TRUE(CKSScriptRec::PackParam(file, nullptr, nullptr, "", nullptr, "False, 7, -300, 70000, 2.25, \"a, b\"",
                                        "AABCDEF", "S1"));
    file.SeekToBegin();
    CString values;
    CKSScriptRec::UnPackParam(file, values);
    EXPECT_STREQ(values, "false,7,65236,70000,2.250000,\"a, b\"");
    EXPECT_EQ(CKSScriptRec::ValidateParam(values), -1);
}

// Switches LC_NUMERIC to a locale whose decimal mark is a comma: an installed one,
// else one compiled into a scratch folder; false when neither is possible.
bool UseDecimalCommaLocale(const std::string& scratch)
{
    // For a locale that is not installed, setlocale returns null and changes nothing, so the loop
    // can just try the next.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    }
    const std::string source = scratch + "/comma.src";
    std::FILE* file = std::fopen(source.c_str(), "w");
    if (!file)
        return false;
    std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n", file);
    std::fclose(file);
    // The source defines only LC_NUMERIC; -c makes localedef write its output in spite of the
    // warnings that brings.
    const std::string command = "localedef -c -i " + source +
                                " -f /usr/share/i18n/charmaps/ANSI_X3.4-1968.gz " + scratch + "/xx_XX >/dev/null 2>&1";
    std::system(command.c_str());
    ::setenv("LOCPATH", scratch.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "xx_XX") != nullptr;
}

TEST(ScriptParamBlockTest, NumbersIgnoreTheProcessLocale)
{
    char pattern[] = "/tmp/ksscript-locale-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = UseDecimalCommaLocale(scratch);
    std::filesystem::remove_all(scratch);  // a loaded locale stays usable
    // Every attempt failed here, so the locale is still the previous one and needs no restoring.
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma available";
    ASSERT_EQ(std::strtod("2,5", nullptr), 2.5);  // the locale really is in force

    CMemFile file;
    const bool ok = CKSScriptRec::PackParam(file, nullptr, nullptr, "", nullptr, "2.5, 1e2", "AEE", "S1");
    const int position = CKSScriptRec::ValidateParam("2.5, -0.25");
    file.SeekToBegin();
    CString values;
    CKSScriptRec::UnPackParam(file, values);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(ok);
    EXPECT_EQ(position, -1);
    EXPECT_STREQ(values, "2.500000,100.000000");
}

// A reference is the type word 6 and a four-byte id, 0 when nothing resolves it. The block follows
// in every case: without types from the callback the value '5' is dropped and a lone 0 count is
// written; with 'AC' it becomes 1, 0x43, 5, 0.
TEST(ScriptCallTest, CallPacksTheReferenceThenTheBlockOfTheResolvedScript)
{
    struct Case {
        bool withCallback;
        bool resolve;
        Bytes bytes;
    };
    const Case cases[] = {
        {false, false, {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {true, false, {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {true, true, {0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x43, 0x05, 0x00}},
    };
    CKSPanelBasedRec owner;
    owner.m_PanelName = "P1";
    for (const auto& c : cases) {
        Requests requests;
        if (c.resolve)
            ResolveWithTypes(requests, "AC");
        // Built anew for each case because the answer appends the types to the list it is given.
        CStringList keys = CKSScriptRec::ScriptCallKeys("S1", &owner);
        CMemFile file;
        CKSScriptRec::PackScriptCall(file, &owner, c.withCallback ? &Requests::Callback : nullptr, "Key F1",
                                     &requests, keys, "S1", "5");
        EXPECT_EQ(MemBytes(file), c.bytes) << c.withCallback << c.resolve;
        if (!c.withCallback)
            continue;
        ASSERT_FALSE(requests.made.empty());
        EXPECT_EQ(requests.made.front().keys, (std::vector<std::string>{"S1", "P1"}));
        EXPECT_EQ(requests.made.front().type, SRecID::eScript);
    }
}
