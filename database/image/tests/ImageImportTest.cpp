// Pictures into image records and out again: the bytes of each depth, pixel-exact
// round trips through BMP, PNG and JPEG files, refused files, and vantrel image.
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "database/image/ImageImport.h"
#include "database/image/ImageQt.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// A vector copy lets EXPECT_EQ compare a record's bytes with a literal list and print both when
// they differ.
Bytes RecordBytes(const CKSImageRec& image)
{
    return Bytes(image.m_ImageBytes.GetData(), image.m_ImageBytes.GetData() + image.m_ImageBytes.GetSize());
}

// The format is ARGB32 even when every pixel is opaque, so an expected depth of 24 has to come
// from the pixels and not from the format. Pixel (1, 1) is red 37, green 53, blue 11, and with
// `translucent` its alpha is 1 * 40 + 1 * 7 = 47.
QImage Colourful(int width, int height, bool translucent)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = translucent ? (x * 40 + y * 7) % 256 : 255;
            picture.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256, alpha));
        }
    }
    return picture;
}

// Pixels are black where x + y is divisible by 3, which gives diagonals, so swapped bits or
// shifted rows show up. A width such as 33 leaves a single pixel in the last byte of each row.
QImage BlackAndWhite(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return picture;
}

// Every pixel of two pictures the same, alpha included.
void ExpectSamePixels(const QImage& expected, const QImage& actual)
{
    // The ASSERT leaves only this helper, before pixels outside the smaller picture could be asked
    // for; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    // Differences are counted and reported once, not as one failure for each pixel.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// Gives each test a fresh directory of its own, in which the helpers write sound and damaged
// picture files. PNG damage comes in two kinds: with a check value that no longer matches, and
// with one worked out again, so that the fault has to be found in the content.
class ImageImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ksimage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // A quality of -1 leaves the choice to Qt. The EXPECT does not stop the helper, so a failed
    // save still returns the path and is reported under the file's name.
    std::string Save(const QImage& picture, const char* name, const char* format, int quality = -1) const
    {
        const std::string path = Path(name);
        EXPECT_TRUE(picture.save(QString::fromStdString(path), format, quality)) << name;
        return path;
    }

    void WriteRaw(const std::string& path, const Bytes& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A file that cannot be opened gives an empty vector, not an error.
    Bytes ReadRaw(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // A copy of a PNG file with one byte of its picture data changed, as a bad disk
    // or transfer leaves it: every chunk is whole, one fails its check value.
    std::string DamagedPngCopy(const std::string& path, const std::string& copy) const
    {
        Bytes bytes = ReadRaw(path);
        const std::string text(bytes.begin(), bytes.end());
        // The first match is the chunk's type field. Its four letters are followed by the data, so
        // idat + 6 is the third data byte, and XOR with a value other than zero is sure to change
        // it. The check value behind the data stays as it was.
        const size_t idat = text.find("IDAT");
        if (idat != std::string::npos && idat + 6 < bytes.size())
            bytes[idat + 6] ^= 0x5A;
        WriteRaw(copy, bytes);
        return copy;
    }

    // A copy of a PNG file with one byte of a chunk's data changed and the chunk's
    // check value made right again: a file damaged where no check value tells.
    std::string PngCopyWithChunkByte(const std::string& path, const std::string& copy, const char* type,
                                     size_t offset, BYTE value) const
    {
        Bytes bytes = ReadRaw(path);
        const std::string text(bytes.begin(), bytes.end());
        // Finds the first occurrence of the type's letters; the chunk's length is in the four
        // bytes before them. On either early return below nothing is written, so `copy` names a
        // file this call did not make.
        const size_t at = text.find(type);
        if (at == std::string::npos || at < 4)
            return copy;
        // PNG stores lengths with the highest byte first, and the length counts the data alone,
        // without type and check value.
        const size_t length = (size_t(bytes[at - 4]) << 24) | (size_t(bytes[at - 3]) << 16) |
                              (size_t(bytes[at - 2]) << 8) | bytes[at - 1];
        // `offset` must fall inside the data, and type (4), data and check value (4) must all lie
        // within the file, before anything is changed.
        if (offset >= length || at + 4 + length + 4 > bytes.size())
            return copy;
        bytes[at + 4 + offset] = value;
        // A PNG check value covers type and data but not the length field, hence the start at `at`
        // and 4 + length bytes. It has to be worked out after the new byte is in place.
        const uLong crc = crc32(0L, bytes.data() + at, static_cast<uInt>(4 + length));
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + length + i] = static_cast<BYTE>(crc >> (24 - 8 * i));
        WriteRaw(copy, bytes);
        return copy;
    }

    // Set in SetUp and deleted with everything in it by TearDown, so tests need not clean up their
    // files.
    fs::path m_dir;
};

}  // namespace

// Pins the stored bytes to values worked out by hand. A round trip alone would not notice if
// writing and reading shared the same mistake.
TEST_F(ImageImportTest, BytesOfEachDepth)
{
    struct Case {
        const char* name;
        QImage picture;
        BYTE depth;
        Bytes bytes;
    };
    // Each pixel is stored blue, green, red: (FF, 00, 10) becomes 10 00 FF. Two pixels take
    // exactly 6 bytes, so rows are not padded to a multiple of four as they are in a BMP file.
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(0xFF, 0x00, 0x10));
    rgb.setPixel(1, 0, qRgb(0x01, 0x02, 0x03));
    // Only the first pixel is translucent, yet the opaque one below it is stored with its alpha
    // byte too: a record has one depth for all its pixels.
    QImage argb(1, 2, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 0x80));
    argb.setPixel(0, 1, qRgba(0x40, 0x50, 0x60, 0xFF));
    // Nine pixels need two bytes a row. Pixel 0 is bit 0x80 of the first byte and pixel 8 is bit
    // 0x80 of the second, so row 0 is 80 80; row 1 has only pixel 1 black, which is 40 00. The
    // seven unused bits stay zero.
    QImage mono(9, 2, QImage::Format_RGB32);
    mono.fill(qRgb(255, 255, 255));
    mono.setPixel(0, 0, qRgb(0, 0, 0));
    mono.setPixel(8, 0, qRgb(0, 0, 0));
    mono.setPixel(1, 1, qRgb(0, 0, 0));
    const Case cases[] = {
        {"rgb", rgb, 24, {0x10, 0x00, 0xFF, 0x03, 0x02, 0x01}},
        {"argb", argb, 32, {0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF}},
        {"mono", mono, 1, {0x80, 0x80, 0x40, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKSImageRec image;
        KSImageFromQImage(c.picture, image);
        EXPECT_EQ(image.m_dwCx, static_cast<DWORD>(c.picture.width()));
        EXPECT_EQ(image.m_dwCy, static_cast<DWORD>(c.picture.height()));
        EXPECT_EQ(image.m_BitsPerPixel, c.depth);
        EXPECT_EQ(RecordBytes(image), c.bytes);
        EXPECT_TRUE(image.HasValidLayout());
        // The same record is turned back, so both directions are held to the same bytes.
        ExpectSamePixels(c.picture, KSImageToQImage(image));
    }
}

// Takes each picture from a file into a record, out to a second file and into a second record.
// Comparing files shows that export loses nothing, and comparing records shows that importing
// again picks the same depth and bytes.
TEST_F(ImageImportTest, ExportedPicturesArePixelIdenticalToTheImportedOnes)
{
    struct Case {
        const char* file;
        QImage picture;
        const char* format;
        BYTE depth;
    };
    const Case cases[] = {
        {"colour.png", Colourful(37, 21, false), "PNG", 24},
        {"colour.bmp", Colourful(37, 21, false), "BMP", 24},
        {"translucent.png", Colourful(30, 17, true), "PNG", 32},
        {"mono.png", BlackAndWhite(33, 9), "PNG", 1},
        {"mono.bmp", BlackAndWhite(33, 9), "BMP", 1},
        {"photo.jpg", Colourful(40, 24, false), "JPEG", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // One quality serves all formats: it decides the loss of the JPEG, while PNG and BMP keep
        // every pixel at any value.
        const std::string source = Save(c.picture, c.file, c.format, 90);
        CKSImageRec image;
        CString error;
        ASSERT_TRUE(KSImportImage(source.c_str(), 640, 480, image, error)) << error.GetString();
        // The depth follows from the pixels and not from the file format: both mono pictures come
        // in at 1 bit, and the translucent one needs 32.
        EXPECT_EQ(image.m_BitsPerPixel, c.depth);
        // Both lossless forms keep every pixel, alpha included. What was imported
        // is what Qt reads from the source file (a JPEG is lossy already on the way in).
        for (const char* name : {"out.png", "out.bmp"}) {
            SCOPED_TRACE(name);
            const std::string exported = Path(name);
            ASSERT_TRUE(KSExportImage(image, exported.c_str(), error)) << error.GetString();
            ExpectSamePixels(QImage(QString::fromStdString(source)), QImage(QString::fromStdString(exported)));
            // And it comes back in as the same record.
            CKSImageRec again;
            ASSERT_TRUE(KSImportImage(exported.c_str(), 640, 480, again, error)) << error.GetString();
            EXPECT_EQ(again.m_BitsPerPixel, image.m_BitsPerPixel);
            // The sizes are compared first, so std::equal never runs past the end of the shorter
            // array.
            EXPECT_TRUE(again.m_ImageBytes.GetSize() == image.m_ImageBytes.GetSize() &&
                        std::equal(again.m_ImageBytes.begin(), again.m_ImageBytes.end(), image.m_ImageBytes.begin()));
        }
    }
}

// Each file here must be refused for its own reason, so the test looks for a piece of the message
// and not just for false. A file refused by the wrong check would otherwise pass unnoticed.
TEST_F(ImageImportTest, RefusedFilesLeaveTheRecordAlone)
{
    const std::string png = Save(Colourful(20, 20, false), "good.png", "PNG");
    const std::string jpg = Save(Colourful(20, 20, false), "good.jpg", "JPEG");
    const std::string bmp = Save(Colourful(20, 20, false), "good.bmp", "BMP");
    // Keeping the first two thirds leaves the signature in place, so the file is still recognised
    // and fails for its missing end.
    const auto cutCopy = [&](const std::string& path, const char* name) {
        Bytes bytes = ReadRaw(path);
        bytes.resize(bytes.size() * 2 / 3);
        WriteRaw(Path(name), bytes);
        return Path(name);
    };
    // A BMP header announcing 0 x 0 pixels.
    Bytes empty = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    empty.resize(54, 0);
    empty[26] = 1;   // planes
    empty[28] = 24;  // bits per pixel
    WriteRaw(Path("empty.bmp"), empty);
    // A BMP header with a depth no reader knows.
    Bytes odd = empty;
    // The size becomes 2 x 2, so this file cannot be refused as empty. The 16 bytes added behind
    // the header are more than two rows at 7 bits per pixel need, so it is not short of data
    // either, and only the depth is left to object to.
    odd[18] = 2;
    odd[22] = 2;
    odd[28] = 7;
    odd.resize(54 + 16, 0);
    WriteRaw(Path("odd.bmp"), odd);
    WriteRaw(Path("notes.png"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    // A GIF of one pixel: Qt reads GIFs, but panels get only the three formats.
    const std::string gif = Path("dot.gif");
    WriteRaw(gif, {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                   0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                   0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});

    struct Case {
        std::string path;
        DWORD maxCx, maxCy;
        const char* says;
    };
    // The files are written while this array is built, before the loop starts. IHDR data holds the
    // width in bytes 0 to 3, the height in 4 to 7 and the bit depth in 8. Zero in byte 3 turns the
    // width 20 into 0, and 0x7F in byte 0 turns it into 0x7F000014, far beyond the display. Byte 0
    // of the IDAT data belongs to the header of the compressed stream, so nothing after it can be
    // unpacked.
    const Case cases[] = {
        {Path("empty.bmp"), 640, 480, "empty"},
        {png, 19, 480, "is 20 x 20 pixels, larger than the panel's display of 19 x 480 pixels"},
        {png, 640, 19, "larger than the panel's display"},
        {cutCopy(png, "cut.png"), 640, 480, "cut short"},
        {DamagedPngCopy(png, Path("damaged.png")), 640, 480, "is damaged: its IDAT chunk does not match its check value"},
        // Damage that every check value still covers: the image library would say
        // so itself, on standard error, before the reader fails.
        {PngCopyWithChunkByte(png, Path("nowidth.png"), "IHDR", 3, 0), 640, 480,
         "is damaged: its header gives it no width or no height"},
        {PngCopyWithChunkByte(png, Path("nodepth.png"), "IHDR", 8, 3), 640, 480,
         "is damaged: its header names a colour depth or coding that PNG does not have"},
        {PngCopyWithChunkByte(png, Path("wide.png"), "IHDR", 0, 0x7F), 640, 480,
         "larger than the panel's display of 640 x 480 pixels"},
        {PngCopyWithChunkByte(png, Path("baddata.png"), "IDAT", 0, 0xFF), 640, 480,
         "is damaged: its picture data cannot be decoded"},
        {cutCopy(jpg, "cut.jpg"), 640, 480, "cut short"},
        {cutCopy(bmp, "cut.bmp"), 640, 480, "fewer bytes than its header announces"},
        {Path("odd.bmp"), 640, 480, "damaged"},
        {Path("notes.png"), 640, 480, "not a BMP, PNG or JPEG picture"},
        {Path("missing.png"), 640, 480, "no such file"},
        {m_dir.string(), 640, 480, "no such file"},
        {gif, 640, 480, "not a BMP, PNG or JPEG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CKSImageRec image;
        // Marker values that an import of these files would overwrite. They show below that a
        // refusal leaves the record as it was, and not merely empty.
        image.m_dwCx = 3;
        image.m_BitsPerPixel = 24;
        CString error;
        EXPECT_FALSE(KSImportImage(c.path.c_str(), c.maxCx, c.maxCy, image, error));
        EXPECT_NE(std::string(error.GetString()).find(c.says), std::string::npos) << error.GetString();
        // The reason must stay on one line, whatever the fault.
        EXPECT_EQ(std::string(error.GetString()).find('\n'), std::string::npos);
        EXPECT_EQ(image.m_dwCx, 3u);
        EXPECT_EQ(image.m_ImageBytes.GetSize(), 0);
    }
    // Exactly the display's size fits.
    CKSImageRec image;
    CString error;
    // The limits are inclusive: the same 20 x 20 file was refused above at 19 in either direction.
    EXPECT_TRUE(KSImportImage(png.c_str(), 20, 20, image, error)) << error.GetString();
}

namespace {

// One PNG chunk: length, type, data and its check value.
Bytes PngChunk(const char* type, const Bytes& data)
{
    // Computes a right check value for any type and data, so a test can build a chunk that breaks
    // a PNG rule and still passes the check. The length written first counts only `data`.
    Bytes chunk;
    const auto length = static_cast<uLong>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<BYTE>(length >> shift));
    // Exactly four characters are taken, so `type` must have at least four; its terminating zero
    // is not copied.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // Starts behind the four length bytes, which the check value does not cover.
    const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<BYTE>(crc >> shift));
    return chunk;
}

// The chunks of a 4 x 4 picture in four palette colours, the last one see-through:
// header, palette, transparency, data (as `dataParts` chunks) and end.
struct SPalettePng {
    // The chunks are kept apart so that each test can leave one out, repeat one or put another
    // between them, and then join them with PngFile.
    Bytes header, palette, transparency, end;
    std::vector<Bytes> data;

    explicit SPalettePng(int dataParts = 1)
    {
        // Width 4, height 4, 8 bits per pixel and colour type 3, which means palette indices; the
        // last three bytes choose the standard compression and filtering and no interlacing.
        header = PngChunk("IHDR", {0, 0, 0, 4, 0, 0, 0, 4, 8, 3, 0, 0, 0});
        palette = PngChunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
        // One alpha value for each palette entry, in order: entry 3 is fully transparent. That is
        // why a picture with this chunk must come in at 32 bits, although its palette holds plain
        // RGB.
        transparency = PngChunk("tRNS", {255, 255, 255, 0});
        Bytes rows;
        // Each row is a filter byte of 0 (no filter) and four palette indices, shifted by one from
        // row to row: row 1 is 1, 2, 3, 0. Every row and every column so has one see-through
        // pixel.
        for (BYTE y = 0; y < 4; ++y)
            rows.insert(rows.end(), {0, y, BYTE((y + 1) % 4), BYTE((y + 2) % 4), BYTE((y + 3) % 4)});
        // compressBound gives the largest size the result can have. compress() then puts the real
        // size into `size`, and the vector is cut to it so that no spare bytes get into the chunk.
        Bytes packed(compressBound(static_cast<uLong>(rows.size())));
        uLongf size = static_cast<uLongf>(packed.size());
        compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
        packed.resize(size);
        // Rounded up so that no more than `dataParts` pieces result: 31 bytes in 2 parts would
        // give a step of 16 and pieces of 16 and 15. The pieces are one compressed stream cut up,
        // so they only unpack together and in order.
        const size_t step = (packed.size() + dataParts - 1) / dataParts;
        for (size_t at = 0; at < packed.size(); at += step)
            data.push_back(PngChunk("IDAT", Bytes(packed.begin() + static_cast<std::ptrdiff_t>(at),
                                                  packed.begin() + static_cast<std::ptrdiff_t>(std::min(at + step, packed.size())))));
        end = PngChunk("IEND", {});
    }
};

// Puts the PNG signature before the chunks and joins them as given. Order and completeness are not
// checked, which lets the tests build faulty files.
Bytes PngFile(std::initializer_list<Bytes> chunks)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& chunk : chunks)
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// On Linux ru_maxrss is in KiB and is the highest value the process has reached so far. It never
// goes down, so a difference of two calls shows only growth beyond the earlier peak.
long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// What libpng itself would refuse, printing its own line on standard error before
// the suite's, is refused by the check first, in the suite's words alone; the same
// picture without the fault reads.
TEST_F(ImageImportTest, PngFaultsLibpngRefusesAreRefusedFirst)
{
    const SPalettePng png;
    // The same picture data in two IDAT chunks: allowed when they follow each other directly, a
    // fault once another chunk stands between them.
    const SPalettePng split(2);
    // 257 colours of three bytes, one more than a palette may hold. The length, 771, is still
    // divisible by 3, so the check for whole colours passes and the count is what fails.
    Bytes many(3 * 257);
    // The first three entries are sound files, so the check is also held to letting through what
    // PNG allows: ancillary chunks before and after the picture data, and data in several chunks.
    const struct {
        const char* name;
        Bytes file;
        const char* says;  // null: the picture reads
    } cases[] = {
        {"sound", PngFile({png.header, png.palette, png.transparency, png.data[0], png.end}), nullptr},
        {"text and time", PngFile({png.header, PngChunk("tEXt", {'a', 0, 'b'}), png.palette, png.transparency, png.data[0],
                                   PngChunk("tIME", {7, 0xEA, 1, 1, 0, 0, 0}), png.end}),
         nullptr},
        {"data in two chunks", PngFile({png.header, png.palette, png.transparency, split.data[0], split.data[1], png.end}),
         nullptr},
        {"palette of bad length", PngFile({png.header, PngChunk("PLTE", {1, 2, 3, 4}), png.data[0], png.end}),
         "is damaged: its palette does not hold whole colours"},
        {"palette of 257 colours", PngFile({png.header, PngChunk("PLTE", many), png.data[0], png.end}),
         "is damaged: its palette holds more than 256 colours"},
        {"empty palette", PngFile({png.header, PngChunk("PLTE", {}), png.data[0], png.end}),
         "is damaged: its palette is empty"},
        {"second palette", PngFile({png.header, png.palette, png.palette, png.data[0], png.end}),
         "is damaged: it holds a second palette"},
        {"second header", PngFile({png.header, png.palette, png.header, png.data[0], png.end}),
         "is damaged: its header comes twice"},
        {"unknown critical chunk", PngFile({png.header, png.palette, PngChunk("DRAW", {1}), png.data[0], png.end}),
         "is damaged: its DRAW chunk must be understood to show the picture, and PNG has no such chunk"},
        {"data broken up", PngFile({png.header, png.palette, split.data[0], PngChunk("tEXt", {'a', 0}), split.data[1],
                                    png.end}),
         "is damaged: its picture data is broken up by another chunk"},
        {"chunk type of no letters", PngFile({png.header, png.palette, PngChunk("t3Xt", {}), png.data[0], png.end}),
         "is damaged: a chunk has no valid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("case.png");
        WriteRaw(path, c.file);
        CKSImageRec image;
        CString error;
        // Standard error is captured around the import alone, and fetching the text ends the
        // capture, so a failed expectation below can still print.
        testing::internal::CaptureStderr();
        const bool read = KSImportImage(path.c_str(), 640, 480, image, error);
        const std::string printed = testing::internal::GetCapturedStderr();
        // Holds for the sound files as well: the library must have nothing to say about them
        // either.
        EXPECT_EQ(printed.find("libpng"), std::string::npos) << printed;
        if (!c.says) {
            ASSERT_TRUE(read) << error.GetString();
            // Qt's own reading of the file is the yardstick, so the transparent palette colour has
            // to arrive with its alpha in the record.
            ExpectSamePixels(QImage(QString::fromStdString(path)), KSImageToQImage(image));
            EXPECT_EQ(image.m_BitsPerPixel, 32) << "the see-through colour came through";
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(std::string(error.GetString()).find(c.says), std::string::npos) << error.GetString();
        EXPECT_EQ(image.m_ImageBytes.GetSize(), 0);
    }
}

// An ancillary chunk of hundreds of megabytes (a text, here a hole in a sparse
// file) is passed over: the picture reads without the chunk's size in memory.
TEST_F(ImageImportTest, HugeAncillaryChunkCostsNoMemory)
{
    const SPalettePng png;
    // 256 MiB. The file has this length, but the hole takes up hardly any disk space where the
    // file system supports one.
    constexpr uLong kTextLength = 256u << 20;
    const std::string path = Path("huge-text.png");
    {
        const Bytes head = PngFile({png.header, png.palette});
        const Bytes keyword = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
        // This chunk is put together by hand because PngChunk would hold all 256 MiB in memory,
        // which would raise the very peak that is measured below.
        Bytes chunk = {BYTE(kTextLength >> 24), BYTE(kTextLength >> 16), BYTE(kTextLength >> 8), BYTE(kTextLength),
                       't', 'E', 'X', 't'};
        chunk.insert(chunk.end(), keyword.begin(), keyword.end());
        // The check value is carried on from piece to piece: type and keyword first, then the
        // zeros in blocks of 1 MiB. With 8 bytes used by the keyword, the last of the 256 blocks
        // is 8 bytes short. The result must be right, or the file would be refused as damaged.
        uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(4 + keyword.size()));
        const Bytes zeros(1 << 20, 0);
        uLong left = kTextLength - static_cast<uLong>(keyword.size());
        for (; left > 0; left -= std::min<uLong>(left, zeros.size()))
            crc = crc32(crc, zeros.data(), static_cast<uInt>(std::min<uLong>(left, zeros.size())));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        // The text's zeros stay a hole in the file.
        out.seekp(static_cast<std::streamoff>(kTextLength - keyword.size()), std::ios::cur);
        // Begins with the check value of the text chunk, which belongs directly behind its data,
        // followed by the chunks still needed for a complete picture. Writing this after the seek
        // is what gives the file its full length; the skipped range reads back as zeros, as the
        // check value assumes.
        const Bytes tail = [&] {
            Bytes bytes;
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<BYTE>(crc >> shift));
            for (const Bytes& more : {png.transparency, png.data[0], png.end})
                bytes.insert(bytes.end(), more.begin(), more.end());
            return bytes;
        }();
        out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        ASSERT_TRUE(out.good());
    }
    // Taken once the file is written, so the buffers used to build it already count in the earlier
    // peak.
    const long before = PeakMemoryKiB();
    CKSImageRec image;
    CString error;
    ASSERT_TRUE(KSImportImage(path.c_str(), 640, 480, image, error)) << error.GetString();
    // 64 << 10 KiB are 64 MiB, a quarter of the chunk: room for the reader's own needs, but not
    // for holding the text.
    EXPECT_LT(PeakMemoryKiB() - before, 64L << 10) << "KiB more at the peak than before the read";
    // Width and depth show that the chunks behind the text were reached, the transparency among
    // them.
    EXPECT_EQ(image.m_dwCx, 4u);
    EXPECT_EQ(image.m_BitsPerPixel, 32);
}

// The record is mended halfway through, so each refusal has a single cause: first the byte count,
// then the file name's ending, and at last a folder that does not exist.
TEST_F(ImageImportTest, ExportRefusesDamagedRecordsAndUnknownFormats)
{
    CKSImageRec image;
    image.m_TagName = "Logo";
    image.m_dwCx = 4;
    image.m_dwCy = 4;
    image.m_BitsPerPixel = 24;
    image.m_ImageBytes.SetSize(47);  // one byte short
    CString error;
    const std::string target = Path("logo.png");
    EXPECT_FALSE(KSExportImage(image, target.c_str(), error));
    EXPECT_NE(std::string(error.GetString()).find("holds no picture"), std::string::npos) << error.GetString();
    // The refusal must come before anything is created, so not even an empty file may be left
    // under the target's name.
    EXPECT_FALSE(fs::exists(target));

    // 4 x 4 pixels of 3 bytes are 48, so from here on the record itself is in order.
    image.m_ImageBytes.SetSize(48);
    EXPECT_FALSE(KSExportImage(image, Path("logo.tiff").c_str(), error));
    EXPECT_NE(std::string(error.GetString()).find(".png"), std::string::npos);
    // The same record and target now succeed, which shows that the missing byte was the reason for
    // the first refusal.
    EXPECT_TRUE(KSExportImage(image, target.c_str(), error)) << error.GetString();
    EXPECT_FALSE(KSExportImage(image, (m_dir / "no" / "such.png").string().c_str(), error));
}

// A plain TEST, as no files are needed. The text panel's expected size is in pixels too, 230 x 43,
// although its type is named for 20 x 2 characters.
TEST(PanelDisplayTest, DisplaySizeComesFromThePanelModel)
{
    struct Case {
        EScreenType type;
        DWORD cx, cy;
    };
    const Case cases[] = {
        {EScreenType::eText20x2, 230, 43},
        {EScreenType::eGraphic320, 320, 240},
        {EScreenType::eGraphic640, 640, 480},
        {EScreenType::eNone, 640, 480},  // the largest of all models
    };
    for (const auto& c : cases) {
        // Zero is not an expected size, so a call that left either value unset would fail.
        DWORD cx = 0;
        DWORD cy = 0;
        KSPanelDisplaySize(c.type, cx, cy);
        EXPECT_EQ(cx, c.cx) << static_cast<int>(c.type);
        EXPECT_EQ(cy, c.cy) << static_cast<int>(c.type);
    }
}

// vantrel image, when the program is built.
TEST_F(ImageImportTest, VantrelImageImportAndExport)
{
    const std::string vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    // Skipped rather than failed, so the tests can run in a build without the program.
    if (!fs::exists(vantrel))
        GTEST_SKIP() << "vantrel is not built";
    const std::string project = Path("plant.mdb");
    const std::string picture = Save(Colourful(50, 50, true), "in.png", "PNG");
    const std::string out = Path("out.png");
    const std::string err = Path("err.txt");
    // Runs the program through the shell, which is why one name with brackets is quoted in the
    // cases below. Standard error goes to a file that each run overwrites, so errorText() gives
    // the words of the latest run only. A program ended by a signal returns -1, which no case
    // expects.
    const auto run = [&](const std::string& args) {
        const std::string command = vantrel + " " + args + " >/dev/null 2>" + err;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto errorText = [&]() {
        const Bytes bytes = ReadRaw(err);
        return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    {
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, project.c_str()), KSDB_OK);
        // A 640 x 480 panel, a 230 x 43 one, and custom panels of 40 x 40 pixels
        // and of a text panel's size in characters (the default display then).
        const struct {
            const char* name;
            EScreenType type;
            WORD x, y;
        } panels[] = {{"P1", EScreenType::eGraphic640, 20, 2},
                      {"P0", EScreenType::eText20x2, 20, 2},
                      {"Small", EScreenType::eGraphicCustom, 40, 40},
                      {"Chars", EScreenType::eGraphicCustom, 20, 2}};
        // The panels are stored first because the imports below look them up by name to learn the
        // display size.
        for (const auto& p : panels) {
            CKSPanelRec panel;
            panel.m_TagName = p.name;
            panel.m_PanelType = static_cast<int>(p.type);
            panel.m_XSize = p.x;
            panel.m_YSize = p.y;
            ASSERT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
        }
        // The test lets go of the database before the program opens the same file from its own
        // process.
        KSDBDisconnectFromDatabase(db);
    }
    // A type given beside the panel is accepted when it is the panel's own; the case with type 0
    // further down is refused for that reason.
    ASSERT_EQ(run("image import " + project + " Logo " + picture + " --panel P1 --type 8"), 0) << errorText();
    // The 20 x 2 of this custom panel is below 32, so it counts as characters and the 640 x 480
    // default applies. The 50 x 50 picture fits that, but not the 40 x 40 pixels of the panel
    // Small.
    ASSERT_EQ(run("image import " + project + " Logo " + picture + " --panel Chars"), 0) << errorText();
    ASSERT_EQ(run("image export " + project + " Logo " + out + " --panel P1"), 0) << errorText();
    // The picture is translucent, so this also shows that alpha survives the way through the
    // database.
    ExpectSamePixels(QImage(QString::fromStdString(picture)), QImage(QString::fromStdString(out)));

    struct Case {
        std::string args;
        int exit;
        const char* says;
    };
    // Exit code 2 goes with arguments that are incomplete or out of range, and 1 with a
    // well-formed request that is turned down. On P0 the picture fails by its height alone: 50 is
    // within 230 but above 43.
    const Case cases[] = {
        {"image import " + project + " Logo " + picture + " --panel P0", 1, "larger than the panel's display"},
        {"image import " + project + " Logo " + picture + " --panel Small", 1, "larger than the panel's display"},
        {"image import " + project + " Logo " + picture + " --panel Nobody", 1, "there is no panel 'Nobody'"},
        {"image import " + project + " Logo " + picture + " --panel P1 --type 0", 1, "is of type 8, not 0"},
        {"image import " + project + " Logo " + picture, 2, "name it with --panel"},
        {"image import " + project + " 'Bad(1)' " + picture + " --panel P1", 1, "invalid character"},
        {"image import " + project + " Logo " + DamagedPngCopy(picture, Path("damaged.png")) + " --panel P1", 1,
         "is damaged"},
        {"image import " + project + " Logo " + PngCopyWithChunkByte(picture, Path("nowidth.png"), "IHDR", 3, 0) +
             " --panel P1",
         1, "nowidth.png' is damaged: its header gives it no width or no height\n"},
        {"image export " + project + " Nothing " + out, 1, "no image 'Nothing'"},
        {"image import " + project + " Logo " + picture + " --type 11", 2, "panel type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), c.exit);
        const std::string text = errorText();
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // With exit code 1 the whole output must be one line of the program's own. Only the
        // expected words are checked for code 2.
        if (c.exit == 1) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_EQ(text.find("libpng"), std::string::npos) << "the image library's own words stay held back";
        }
    }
}
