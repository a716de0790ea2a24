// Export fields: the field rule and the splitter are inverse; the CSV token reader.
#include "toolmere/KSCsvFile.h"
#include "toolmere/KSString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {
// Checks the export's text rules from both sides: PadEntry quotes a field, ParseLineQuotes splits
// a line back into fields, and CKSCsvFile reads the same format from disk by token or by whole
// record. The helpers wrap the first two so that cases can compare plain values. The file tests
// write a temporary file named with the process id, read it back, and remove it at the end.
std::vector<CString> Split(const char* line, char separator = ',')
{
    CList<CString, CString&> fields;
    CKSString(line).ParseLineQuotes(&fields, separator);
    std::vector<CString> out;
    for (POSITION pos = fields.GetHeadPosition(); pos;)
        out.push_back(fields.GetNext(pos));
    return out;
}

// PadEntry changes its argument in place, so the literal is first copied into a string of its own.
CString Padded(const char* field)
{
    CString f = field;
    CKSString::PadEntry(f);
    return f;
}
}  // namespace

TEST(KSString, PadEntryQuotesOnlyWhatNeedsIt)
{
    struct Case {
        const char* field;
        const char* written;
    };
    // A separator, a quote or a line break forces quoting, while outer spaces do not. A field
    // holding one quote becomes four: the enclosing pair, with the inner quote doubled between
    // them.
    const Case cases[] = {
        {"0.0", "0.0"},
        {"12.500000", "12.500000"},
        {"__Internal__", "__Internal__"},
        {"", ""},
        {" spaced ", " spaced "},
        {"Tank 1, left", "\"Tank 1, left\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Padded(c.field), c.written) << c.field;
}

TEST(KSString, ExportLineSplitsBackIntoItsFields)
{
    const std::vector<std::vector<CString>> lines = {
        {"M", "Tag1", "Panel", "__Internal__", "5", "Tank 1, left", "D0063", "1", "0"},
        {"", "", ""},
        {"\"quoted\"", ",", "\",\"", "a\"\"b", "end,"},
        {"", "x", ""},
        {"only"},
    };
    for (const auto& fields : lines) {
        CString line;
        for (const CString& field : fields) {
            CString f = field;
            CKSString::PadEntry(f);
            // The closing separator keeps trailing empty fields countable: three empty fields are
            // written as ",,," and must come back as three, not four.
            line += f + ",";  // every field, the last one included, ends with ","
        }
        EXPECT_EQ(Split(line), fields) << line.GetString();
    }
}

TEST(KSString, LinesOfOtherForms)
{
    struct Case {
        const char* line;
        std::vector<CString> fields;
    };
    // A separator closes a field and does not open another, so "," is one empty field and an empty
    // line has none. A missing closing quote lets the field run to the end of the line, and text
    // after a closing quote joins the same field, so "ab" followed by cd gives abcd.
    const Case cases[] = {
        {"Origin,Tagname,Actions >>>", {"Origin", "Tagname", "Actions >>>"}},  // header: no closing separator
        {"", {}},
        {",", {""}},
        {"a,,b", {"a", "", "b"}},
        {"\"unclosed, still one", {"unclosed, still one"}},
        {"\"ab\"cd,e", {"abcd", "e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.fields) << c.line;
    EXPECT_EQ(Split("a;\"b;c\";d", ';'), (std::vector<CString>{"a", "b;c", "d"}));
    // The splitter also accepts a CStringList, which the Split helper does not cover.
    CStringList list;
    CKSString("x,y").ParseLineQuotes(&list, ',');
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(KSCsvFile, TokensReportTheEndOfTheirLine)
{
    const auto path = std::filesystem::temp_directory_path() / ("kscsv." + std::to_string(::getpid()) + ".csv");
    // Binary mode writes the line ends exactly as given, so the reader meets both "\r\n" and a
    // bare "\n".
    std::ofstream(path, std::ios::binary) << "Configs\\Line 3,12,\"Panel, large\"\r\nnext\n";
    CKSCsvFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    struct Step {
        int more;
        const char* token;
    };
    // A result of 1 means more tokens follow on the same line; 0 marks the line's last token. The
    // end of the file also gives 0, but with an empty token, which replaces the "stale" text set
    // before each call.
    const Step steps[] = {{1, "Configs\\Line 3"}, {1, "12"}, {0, "Panel, large"}, {0, "next"}, {0, ""}};
    for (const Step& s : steps) {
        CString token = "stale";
        EXPECT_EQ(file.GetNextToken(token), s.more) << s.token;
        EXPECT_STREQ(token, s.token);
    }
    // Other writers are denied while it is open.
    CFile writer;
    EXPECT_FALSE(writer.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyWrite));
    file.Close();
    EXPECT_TRUE(writer.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyWrite));
    writer.Close();
    CKSCsvFile missing;
    EXPECT_FALSE(missing.Open((path.string() + ".none").c_str()));
    std::filesystem::remove(path);
}

TEST(KSCsvFile, QuotedFieldGoesOnAcrossLineEnds)
{
    // An exported point line whose description holds line breaks, written the way
    // the export writes it, then read back line by line.
    const char* const fields[] = {"Pump1", "first line\nsecond, \"quoted\"\r\nthird", "", "x\"\n"};
    CString line;
    for (const char* f : fields)
        line += Padded(f) + ",";
    const auto path = std::filesystem::temp_directory_path() / ("ksrecord." + std::to_string(::getpid()) + ".csv");
    {
        CStdioFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        out.WriteString(CString("Name,Description,\n") + line + "\nnext,\n");
    }
    CStdioFile in(path.c_str(), CFile::modeRead | CFile::typeText);
    CString record;
    ASSERT_TRUE(CKSCsvFile::ReadRecord(in, record));
    EXPECT_EQ(record, "Name,Description,");
    ASSERT_TRUE(CKSCsvFile::ReadRecord(in, record));
    // The record spans several physical lines, yet it splits into the four original fields with
    // their inner "\n" and "\r\n" unchanged.
    EXPECT_EQ(Split(record), std::vector<CString>(std::begin(fields), std::end(fields)));
    ASSERT_TRUE(CKSCsvFile::ReadRecord(in, record));
    EXPECT_EQ(record, "next,");
    EXPECT_FALSE(CKSCsvFile::ReadRecord(in, record));
    in.Close();

    // The token reader takes the same record.
    CKSCsvFile tokens;
    ASSERT_TRUE(tokens.Open(path.c_str()));
    CString token;
    // Skips the header: the loop ends when a token is reported as the last of its line, leaving
    // the reader at the start of the point record.
    while (tokens.GetNextToken(token)) {
    }
    EXPECT_EQ(tokens.GetNextToken(token), 1);
    EXPECT_EQ(token, "Pump1");
    EXPECT_EQ(tokens.GetNextToken(token), 1);
    EXPECT_EQ(token, fields[1]);
    tokens.Close();
    std::filesystem::remove(path);
}

TEST(KSString, EndsInsideQuotes)
{
    struct Case {
        const char* line;
        bool startsInside;
        bool inside;
    };
    // A quote opens a quoted part only at the start of a field, so a,b"c stays outside. A doubled
    // quote is content and leaves the state inside. When the line starts inside, the first lone
    // quote closes the part, and x","y then opens a new one.
    const Case cases[] = {
        {"a,\"b", false, true},    {"a,\"b\"", false, false},  {"a,\"b\"\"", false, true},
        {"a,b\"c", false, false},  {"\"\"", false, false},      {"\"a\"x\",b", false, false},
        {"", false, false},        {"", true, true},            {"end\",next", true, false},
        {"\"\" still", true, true}, {"x\",\"y", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKSString(c.line).EndsInsideQuotes(c.startsInside), c.inside) << c.line << " " << c.startsInside;
}
