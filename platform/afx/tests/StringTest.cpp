// CString operations the suite relies on.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CString, ExtractionClipsLikeTheClassLibrary)
{
    CString s("Pump1.Speed");
    EXPECT_EQ(s.Left(4), "Pump");
    EXPECT_EQ(s.Right(5), "Speed");
    EXPECT_EQ(s.Mid(5), ".Speed");
    EXPECT_EQ(s.Mid(5, 1), ".");
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Mid(-3, 2), "Pu");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Find('.'), 5);
    EXPECT_EQ(s.Find("ee"), 8);
    EXPECT_EQ(s.Find('p', 20), -1);
    EXPECT_EQ(s.ReverseFind('e'), 9);
    EXPECT_EQ(s.FindOneOf("0123456789"), 4);
    EXPECT_EQ(s.SpanExcluding("."), "Pump1");
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
}

TEST(CString, ChangesInPlace)
{
    CString s("  a,b,,c  ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, "a,b,,c");
    EXPECT_EQ(s.Replace(",", ";;"), 3);
    EXPECT_EQ(s, "a;;b;;;;c");
    EXPECT_EQ(s.Remove(';'), 6);
    s.Insert(1, '-');
    s.Delete(0);
    EXPECT_EQ(s, "-bc");
    s.MakeUpper();
    EXPECT_EQ(s, "-BC");
    EXPECT_EQ(s.CompareNoCase("-bc"), 0);
    EXPECT_NE(s.Compare("-bc"), 0);
    CString t("xxabcxx");
    t.TrimLeft('x');
    t.TrimRight("x");
    EXPECT_EQ(t, "abc");
}

TEST(CString, FormatAndBuffers)
{
    CString s;
    s.Format("%s=%04d (%.2f)", "DB", 12, 1.5);
    EXPECT_EQ(s, "DB=0012 (1.50)");
    CString big;
    big.Format("%0500d", 1);
    EXPECT_EQ(big.GetLength(), 500);
    char* p = s.GetBuffer(32);
    std::strcpy(p, "short");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "short");
    EXPECT_EQ(s.GetLength(), 5);
}

TEST(CString, ByteStringKeepsHighBytes)
{
    CString s("\xE9t\xE9");  // Windows-1252 text, never re-encoded
    EXPECT_EQ(s.GetLength(), 3);
    s.MakeUpper();
    EXPECT_EQ(s, "\xE9T\xE9");
}

TEST(CString, ModuleStringTables)
{
    static CModuleStrings strings("test", {{100, "Hello"}});
    CString s("preset");
    EXPECT_FALSE(AfxLoadModuleString(strings.Handle(), 101, s));
    EXPECT_EQ(s, "preset");
    {
        CAfxResourceScope scope(strings.Handle());
        EXPECT_TRUE(s.LoadString(100));
    }
    EXPECT_EQ(s, "Hello");
    EXPECT_FALSE(s.LoadString(100));  // previous handle restored
}

// SetBytes gives the bytes given, whatever the string held: a new empty string is made
// anew in place, one that holds text is assigned; zero bytes and high bytes stay.
TEST(CString, SetBytesTakesExactlyTheBytes)
{
    const std::string longText(40, 'L');  // past the room a string keeps inside itself
    const std::string withZero("a\0b\xE9", 4);
    const std::string before[] = {"", "held", longText};
    const std::string given[] = {"", "x", "fifteen chars!!", "sixteen chars!!!", longText, withZero};
    for (const auto& start : before) {
        for (const auto& bytes : given) {
            CString s(start);
            s.SetBytes(bytes.data(), bytes.size());
            EXPECT_EQ(s.str(), bytes) << "'" << start << "' set to " << bytes.size() << " bytes";
            EXPECT_EQ(static_cast<size_t>(s.GetLength()), bytes.size());
            EXPECT_EQ(s.GetString()[bytes.size()], '\0');
        }
    }
    CString emptied;
    emptied.GetBuffer(64);  // room held, nothing in it
    emptied.ReleaseBuffer(0);
    emptied.SetBytes(longText.data(), longText.size());
    EXPECT_EQ(emptied.str(), longText);
    emptied.SetBytes(nullptr, 0);  // an empty column gives no bytes at all
    EXPECT_TRUE(emptied.IsEmpty());
}
