// Image, translation and font records: packed bytes through a packed file, archives
// and database rows, the OEM code page of translations, damaged packed bodies.
#include "DbFixture.h"
#include "PackTestSupport.h"
#include "database/KSImageRec.h"
#include "database/KSPanelFontRec.h"
#include "database/KSTranslationRec.h"
#include "database/OemCodePage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Byte i holds i * 7 + 3 modulo 256, so the block starts 3, 10, 17. As 7 is odd, the sequence
// repeats only after 256 bytes, and a block that comes back shifted by a few bytes compares as
// different.
PackBytesT Pattern(size_t size)
{
    PackBytesT bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

// The empty case skips the copy because data() of an empty vector may be null, and memcpy must not
// be given a null pointer even for zero bytes. SetSize still runs, so old contents are dropped.
void SetBytes(CByteArray& target, const PackBytesT& bytes)
{
    target.SetSize(static_cast<INT_PTR>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(target.GetData(), bytes.data(), bytes.size());
}

PackBytesT GetBytes(const CByteArray& source)
{
    return PackBytesT(source.GetData(), source.GetData() + source.GetSize());
}

// The size is taken as given and not checked against cx, cy and bpp, which lets the layout test
// build images whose bytes do not fit. "Panel1" and panel type 8 are fixed here, and the key and
// dump checks rely on them.
CKSImageRec MakeImage(const char* name, DWORD cx, DWORD cy, BYTE bpp, size_t size)
{
    CKSImageRec image;
    image.m_TagName = name;
    image.m_PanelName = "Panel1";
    image.m_PanelType = 8;
    image.m_dwCx = cx;
    image.m_dwCy = cy;
    image.m_BitsPerPixel = bpp;
    SetBytes(image.m_ImageBytes, Pattern(size));
    return image;
}

// Panel name and panel type are left out on purpose of use: the packed body holds neither, so an
// image read back from a packed file could not match on them. The database test checks the panel
// type separately.
void ExpectSameImage(const CKSImageRec& a, const CKSImageRec& b)
{
    EXPECT_EQ(a.m_TagName, b.m_TagName);
    EXPECT_EQ(a.m_dwCx, b.m_dwCx);
    EXPECT_EQ(a.m_dwCy, b.m_dwCy);
    EXPECT_EQ(a.m_BitsPerPixel, b.m_BitsPerPixel);
    EXPECT_EQ(GetBytes(a.m_ImageBytes), GetBytes(b.m_ImageBytes));
}


}  // namespace

class MediaPackTest : public PackedFolderTest {};

TEST_F(MediaPackTest, ImageBodiesThroughThePackedFile)
{
    struct Case {
        const char* name;
        DWORD cx, cy;
        BYTE bpp;
        size_t size;
        PackBytesT count;  // the long block's count
    };
    // The sizes sit around the limit of the WORD count. 65534 still fits as FE FF, but 65535
    // equals the marker FF FF, so it is written as the marker followed by a DWORD, FF FF 00 00. An
    // empty block is a plain zero count.
    const Case cases[] = {
        {"Logo", 10, 10, 8, 100, {0x64, 0x00}},
        {"Big", 65535, 1, 8, 65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"Almost", 65534, 1, 8, 65534, {0xFE, 0xFF}},
        {"Empty", 0, 0, 0, 0, {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKSImageRec image = MakeImage(c.name, c.cx, c.cy, c.bpp, c.size);
        PackRecorder recorder;
        // With number 3 the single frame is not the first entry of the index, so the read by id
        // below also passes over two unused entries.
        recorder.recordId = 3;
        PackAll({&image}, recorder);

        // For "Logo" the body is 6 bytes of name, 4 + 4 + 1 of size and depth, 2 of count and 100
        // of pixels, 117 in all. The frame length counts its own 8-byte header too, so it is 125.
        const PackBytesT body = Concat({PackedName(c.name), Dword(c.cx), Dword(c.cy), {c.bpp}, c.count, Pattern(c.size)});
        const PackBytesT frame = Concat({Dword(3), Dword(static_cast<DWORD>(body.size() + 8)), body});
        EXPECT_EQ(ReadFile(Zdb()), frame);
        // The record announces itself as an image with its two keys.
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].type, SRecID::eImage);
        EXPECT_EQ(recorder.calls[0].keys, (std::vector<std::string>{c.name, "Panel1"}));

        CKSImageRec back;
        ASSERT_EQ(ReadById(3, back), 0u);
        ExpectSameImage(image, back);
    }
}

TEST_F(MediaPackTest, TranslationIsKeyedByItsStringIdAndPackedInTheOemCodePage)
{
    CKSTranslationRec text(CKSTranslationRec::eSecondLanguage);
    text.m_csText = "Caf\xE9 \x80 5\xB0";  // é, the euro sign (no OEM form), degree sign
    // Entries are 8 bytes and are placed by id, so entry 7 starts at byte 48, behind six zeroed
    // entries. Its offset is 0 because the frame is the first in the file.
    text.m_dwStringId = 7;
    PackRecorder recorder;
    recorder.recordId = 2;  // the frame header carries the callback's number ...
    PackAll({&text}, recorder);

    // The body opens with an empty packed name, two zero bytes, because the record has no tag
    // name. The text follows with 9 characters, which gives a body of 2 + 11 = 13 bytes and a
    // frame of 21.
    const PackBytesT body = Concat({PackedName(""), PackedName("Caf\x82 ? 5\xF8")});
    EXPECT_EQ(ReadFile(Zdb()), Concat({Dword(2), Dword(static_cast<DWORD>(body.size() + 8)), body}));
    // ... the index the text's number.
    EXPECT_EQ(ReadFile(Idx()), Concat({PackBytesT(6 * 8, 0), Dword(7), Dword(0)}));
    EXPECT_EQ(recorder.calls[0].type, SRecID::eTranslation);
    EXPECT_TRUE(recorder.calls[0].keys.empty());  // no table, so no keys
    EXPECT_EQ(text.m_csText, "Caf\xE9 \x80 5\xB0");  // the record keeps its own text

    CKSTranslationRec back;
    // The read asks for 7 although the frame header says 2, so the lookup goes by the index entry
    // and a different number in the header does not stop it.
    ASSERT_EQ(ReadById(7, back), 0u);
    // The way back is lossy just where the OEM page had no form: the euro sign stays a question
    // mark, while the accented letter and the degree sign are restored.
    EXPECT_EQ(back.m_csText, "Caf\xE9 ? 5\xB0");
}

TEST_F(MediaPackTest, FontBodiesThroughThePackedFile)
{
    CKSPanelFontRec fresh;
    fresh.m_dwFontId = 1;
    CKSPanelFontRec loaded;
    loaded.m_dwFontId = 2;
    loaded.m_bHasFont = 1;
    loaded.m_byBpp = 2;
    loaded.m_wChars = 0x0100;
    loaded.m_byWidth = 8;
    loaded.m_byHeight = 16;
    loaded.m_wCountry = 0x0031;
    // 70000 bytes exceed what a WORD count can hold, so this font goes through the long form of
    // the block count.
    SetBytes(loaded.m_FontData, Pattern(70000));
    CString file = "/lang/second.ini";
    loaded.AddFont(file);
    PackRecorder recorder;
    PackAll({&fresh, &loaded}, recorder);

    // After the empty name come ten bytes of settings and an empty data block. The single 1 is the
    // depth that a new font record starts with, which the read of record 1 at the end confirms.
    const PackBytesT freshBody = Concat({PackedName(""), {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
    const PackBytesT all = ReadFile(Zdb());
    // The size is asserted first because the next line forms iterators into the file's bytes, and
    // a shorter file would put them past the end. Both frames are in the file; the comparison
    // covers the first one, behind its 8-byte header.
    ASSERT_GE(all.size(), freshBody.size() + 8);
    EXPECT_EQ(PackBytesT(all.begin() + 8, all.begin() + 8 + static_cast<long>(freshBody.size())), freshBody);
    EXPECT_EQ(recorder.calls[0].type, SRecID::eFont);

    CKSPanelFontRec back;
    ASSERT_EQ(ReadById(2, back), 0u);
    EXPECT_EQ(back.m_bHasFont, 1);
    EXPECT_EQ(back.m_byBpp, 2);
    EXPECT_EQ(back.m_wChars, 0x0100);
    EXPECT_EQ(back.m_byWidth, 8);
    EXPECT_EQ(back.m_byHeight, 16);
    EXPECT_EQ(back.m_wCountry, 0x0031);
    EXPECT_EQ(GetBytes(back.m_FontData), Pattern(70000));
    EXPECT_TRUE(back.m_FontNames.IsEmpty());  // the file list is never packed
    CKSPanelFontRec first;
    ASSERT_EQ(ReadById(1, first), 0u);
    EXPECT_EQ(first.m_byBpp, 1);
    EXPECT_EQ(first.m_FontData.GetSize(), 0);
}

TEST(OemCodePageTest, ConvertsBothWaysAndMarksWhatHasNoForm)
{
    struct Case {
        const char* ansi;
        const char* oem;
    };
    const Case cases[] = {
        {"Pump 1", "Pump 1"},                  // ASCII is the same in both
        {"\xE9\xC4\xDF\xB5", "\x82\x8E\xE1\xE6"},  // é Ä ß µ
        {"\xB0\xB1\xB2\xF7\xA0", "\xF8\xF1\xFD\xF6\xFF"},
        {"\x83\xA3\xBF", "\x9F\x9C\xA8"},     // ƒ £ ¿
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToOem(c.ansi), c.oem) << c.ansi;
        EXPECT_EQ(OemToAnsi(c.oem), c.ansi) << c.oem;
    }
    // No OEM form: the euro sign, typographic quotes, À, Ø; no ANSI form: box drawing, Greek.
    EXPECT_EQ(AnsiToOem("\x80\x93\xC0\xD8"), "????");
    EXPECT_EQ(OemToAnsi("\xB3\xC4\xE0\xE3"), "????");

    // Every character with an OEM form comes back as itself, and no two share a form.
    int withForm = 0;
    std::set<BYTE> forms;
    // The loop covers the upper half of the code page. The question mark itself is 0x3F and lies
    // outside this range, so a result of "?" can mean only that the character has no OEM form.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const CString ansi(static_cast<char>(byte));
        const CString oem = AnsiToOem(ansi);
        if (oem == "?")
            continue;
        ++withForm;
        forms.insert(static_cast<BYTE>(oem[0]));
        EXPECT_EQ(OemToAnsi(oem), ansi) << byte;
    }
    // 54 of the 128 upper characters have a form. The set drops duplicates, so its size equals the
    // count only if no two characters were mapped to the same OEM byte.
    EXPECT_EQ(withForm, 54);
    EXPECT_EQ(forms.size(), 54u);
}

TEST(MediaRecordTest, ArchivesCarryTheirFields)
{
    CKSImageRec image = MakeImage("Logo", 3, 2, 24, 18);
    // The target starts with other values and a longer block of 500 bytes, so a field that loading
    // skips, or an array that is not shrunk to 18 bytes, shows up in the comparison.
    CKSImageRec imageBack = MakeImage("old", 9, 9, 1, 500);
    // The fixed tail is checked from the end because the names before it vary in length: 18 bytes
    // of pixels, 2 of count, and before them 4 + 4 + 1 bytes of cx, cy and depth.
    const PackBytesT archived = ArchiveRoundTrip(image, imageBack);
    ExpectSameImage(image, imageBack);
    // ... version, names, panel type, cx, cy, depth, then the byte array: WORD count, bytes.
    EXPECT_EQ(PackBytesT(archived.end() - 18 - 2 - 9, archived.end() - 18),
              Concat({Dword(3), Dword(2), {24}, {18, 0}}));

    CKSTranslationRec text;
    text.m_csText = "H\xE9llo";
    text.m_dwStringId = 9;
    CKSTranslationRec textBack;
    ArchiveRoundTrip(text, textBack);
    EXPECT_EQ(textBack.m_csText, "H\xE9llo");  // archives keep the Windows code page
    EXPECT_EQ(textBack.m_dwStringId, 0u);       // not archived

    CKSPanelFontRec font;
    font.m_bHasFont = 1;
    font.m_wChars = 300;
    font.m_wCountry = 44;
    SetBytes(font.m_FontData, Pattern(5));
    CKSPanelFontRec fontBack;
    const PackBytesT fontArchive = ArchiveRoundTrip(font, fontBack);
    // The font's archive counts its data with a DWORD, unlike the WORD count of the image's byte
    // array above, so the last 9 bytes are 4 of count and 5 of data.
    EXPECT_EQ(PackBytesT(fontArchive.end() - 9, fontArchive.end()), Concat({Dword(5), Pattern(5)}));
    EXPECT_EQ(fontBack.m_wChars, 300);
    EXPECT_EQ(fontBack.m_wCountry, 44);
    EXPECT_EQ(GetBytes(fontBack.m_FontData), Pattern(5));
}

TEST(MediaRecordTest, DumpLines)
{
    CKSImageRec image = MakeImage("Logo", 10, 10, 8, 100);
    EXPECT_EQ(DumpLines(image), (std::vector<std::string>{"TagName='Logo'", "PanelName='Panel1'", "Panel Type='8'",
                                                     "m_dwCx='10'", "m_dwCy='10'", "m_BitsPerPixel='8'",
                                                     "Number of Image bytes='100'"}));
    CKSTranslationRec text;
    text.m_csText = "hidden";
    CKSPanelFontRec font;
    font.m_wChars = 5;
    // Translation and font records add no lines of their own to the dump, so neither the text nor
    // the character count appears. What remains are the panel lines, with -1 as the type of a
    // record that has none set.
    const std::vector<std::string> panelLines{"TagName=''", "PanelName=''", "Panel Type='-1'"};
    EXPECT_EQ(DumpLines(text), panelLines);
    EXPECT_EQ(DumpLines(font), panelLines);
}

TEST(MediaRecordTest, ImageLayoutRule)
{
    struct Case {
        DWORD cx, cy;
        BYTE bpp;
        size_t size;
        bool valid;
    };
    // A row is rounded up to whole bytes: 9 pixels at 1 bit take 2 bytes, times 2 rows is 4; 3
    // pixels at 24 bits take 9, times 2 is 18. The 8-bit case has the matching size of 6 and is
    // still refused for its depth. Packing does not apply this rule, as the 8-bit images of the
    // pack test show.
    const Case cases[] = {
        {9, 2, 1, 4, true},     // 9 pixels take 2 bytes a row
        {3, 2, 24, 18, true},   {3, 2, 32, 24, true}, {3, 2, 24, 17, false},
        {3, 2, 8, 6, false},    // not a depth of the format
        {0, 0, 32, 0, true},
    };
    for (const auto& c : cases) {
        CKSImageRec image = MakeImage("x", c.cx, c.cy, c.bpp, c.size);
        EXPECT_EQ(image.HasValidLayout(), c.valid) << c.cx << "x" << c.cy << "@" << int(c.bpp);
    }
}

class MediaDbTest : public DbTest {};

TEST_F(MediaDbTest, ImagesAreStoredUnderLongNamesTranslationsAndFontsNever)
{
    // 255 characters is the full width of the TagName field, checked below, so a key cut anywhere
    // on the way would make the read miss the row.
    const std::string longName(255, 'i');
    CKSImageRec image = MakeImage(longName.c_str(), 300, 200, 24, 180000);
    ASSERT_EQ(KSDBWriteRecord(m_db, &image), KSDB_OK);
    CKSImageRec back;
    // The two keys have to be set before the read, since they select the row; the other fields are
    // filled from it.
    back.m_TagName = longName.c_str();
    back.m_PanelName = "Panel1";
    ASSERT_EQ(KSDBReadRecord(m_db, &back), KSDB_OK);
    ExpectSameImage(image, back);
    EXPECT_EQ(back.m_PanelType, 8);

    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSImageRec), "TagName"), 255);
    // Asked by class, these two kinds have no table at all and the result is null. Asked through
    // an object, they return a table description with no fields, so callers of the two forms have
    // to expect different answers.
    EXPECT_EQ(CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSTranslationRec)), nullptr);
    EXPECT_EQ(CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSPanelFontRec)), nullptr);
    CKSTranslationRec text;
    CKSPanelFontRec font;
    ASSERT_NE(text.GetTableInfo(), nullptr);
    EXPECT_EQ(text.GetTableInfo()->m_Fields.GetSize(), 0);
    EXPECT_EQ(font.GetTableInfo()->m_Fields.GetSize(), 0);
    UINT count = 0;
    EXPECT_NE(KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSTranslationRec), nullptr), KSDB_OK);
}

TEST_F(MediaPackTest, DamagedBodiesGiveAnErrorCode)
{
    CKSImageRec image = MakeImage("Pic", 4, 4, 32, 64);
    CKSTranslationRec text;
    text.m_csText = "Hello";
    text.m_dwStringId = 1;
    CKSPanelFontRec font;
    font.m_dwFontId = 1;
    SetBytes(font.m_FontData, Pattern(20));
    struct Kind {
        const char* name;
        CKSRecord* record;
        CKSRecord* reader;
    };
    CKSImageRec imageReader;
    CKSTranslationRec textReader;
    CKSPanelFontRec fontReader;
    const Kind kinds[] = {{"image", &image, &imageReader}, {"translation", &text, &textReader},
                          {"font", &font, &fontReader}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        PackRecorder recorder;
        PackAll({kind.record}, recorder);
        // This needs a file with exactly one frame, which is why each record is packed alone. The
        // same reader object is used for every cut, so it may carry values from earlier partial
        // reads; just the returned code is judged.
        ExpectEveryCutFails(*kind.reader);
    }
    // A block count far beyond the frame: refused before anything is allocated.
    PackRecorder recorder;
    // The image is packed again because the loop left the font's frame in the file.
    PackAll({&image}, recorder);
    PackBytesT bad = ReadFile(Zdb());
    const size_t countAt = 8 + 5 + 9;  // header, name "Pic", cx, cy, depth
    const PackBytesT huge = Concat({{0xFF, 0xFF}, Dword(0xFFFFFFF0)});
    // The 2-byte count at offset 22 gives way to the 6-byte long form, so the file grows from 88
    // to 92 bytes.
    bad.erase(bad.begin() + countAt, bad.begin() + countAt + 2);
    bad.insert(bad.begin() + countAt, huge.begin(), huge.end());
    // The frame length is brought into line with the new size. Otherwise the read could fail on
    // the length, and the test would say nothing about the block count.
    const PackBytesT length = Dword(static_cast<DWORD>(bad.size()));
    std::copy(length.begin(), length.end(), bad.begin() + 4);
    WriteFile(Zdb(), bad);
    EXPECT_EQ(ReadFirst(imageReader), KSDB_FILE_ERROR + CFileException::endOfFile);
}
