// Picture files into image records and out again through Qt's image readers and
// writers.
#include "ImageImport.h"

#include "ImageQt.h"
#include "toolmere/KSString.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

bool Fail(CString& error, const CString& text)
{
    error = text;
    return false;
}

CString Quoted(const char* path)
{
    CString text;
    text.Format("'%s'", path);
    return text;
}

CString SizeText(DWORD cx, DWORD cy)
{
    CString text;
    text.Format("%u x %u pixels", static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    return text;
}

bool IsAcceptedFormat(const QByteArray& format)
{
    return format == "bmp" || format == "png" || format == "jpeg";
}

// Qt's JPEG reader makes up the rest of a picture that is cut short and reports
// success, so a JPEG file must carry its end marker (FF D9) near its end.
bool JpegHasEndMarker(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kTail = 1024;
    in.seek(std::max<qint64>(0, in.size() - kTail));
    const QByteArray tail = in.readAll();
    return tail.lastIndexOf(QByteArray("\xFF\xD9", 2)) >= 0;
}

// The BMP header fields read below (the file header and an info header).
struct SBmpHeader {
    unsigned char bytes[54] = {};
    qint64 size = 0;

    template <class T>
    T At(int offset) const
    {
        T value{};
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
};

// Qt's BMP reader fills the rows of a file that is cut short and reports success,
// so a BMP file must hold every byte its header announces.
bool BmpIsComplete(const QString& file)
{
    QFile in(file);
    SBmpHeader header;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    header.size = in.read(reinterpret_cast<char*>(header.bytes), sizeof header.bytes);
    if (header.size < 26)
        return false;
    const auto pixelsAt = header.At<quint32>(10);
    const auto infoSize = header.At<quint32>(14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    quint32 announced = 0;
    if (infoSize == 12) {  // the old core header: WORD sizes
        width = header.At<quint16>(18);
        height = header.At<quint16>(20);
        bits = header.At<quint16>(24);
    } else {
        if (header.size < 38)
            return false;
        width = header.At<qint32>(18);
        height = std::abs(static_cast<qint64>(header.At<qint32>(22)));
        bits = header.At<quint16>(28);
        compression = header.At<quint32>(30);
        announced = header.At<quint32>(34);
    }
    // Uncompressed rows are padded to 4 bytes; run-length data has its size in the header.
    const bool plainRows = compression == 0 || compression == 3;
    const qint64 rows = plainRows ? (width * bits + 31) / 32 * 4 * height : announced;
    return in.size() >= static_cast<qint64>(pixelsAt) + rows;
}

// A picture with an alpha channel as a 32-bit BMP with its alpha mask (a version 4
// info header with bit fields): Qt's BMP writer keeps only the colours.
bool WriteBmpWithAlpha(const QImage& picture, QIODevice& out)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    constexpr quint32 kFileHeader = 14;
    constexpr quint32 kInfoHeader = 108;
    const auto width = static_cast<quint32>(argb.width());
    const auto height = static_cast<quint32>(argb.height());
    const quint64 pixelBytes = quint64(width) * height * 4;
    if (pixelBytes > 0x7FFFFFFFu - kFileHeader - kInfoHeader)
        return false;
    QByteArray bytes(static_cast<qsizetype>(kFileHeader + kInfoHeader), '\0');
    auto put = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<quint32>(kFileHeader + kInfoHeader + pixelBytes), 4);
    put(10, kFileHeader + kInfoHeader, 4);
    put(14, kInfoHeader, 4);
    put(18, width, 4);
    put(22, height, 4);  // positive: rows from the bottom up
    put(26, 1, 2);       // planes
    put(28, 32, 2);      // bits per pixel
    put(30, 3, 4);       // bit fields
    put(34, static_cast<quint32>(pixelBytes), 4);
    put(38, 2835, 4);  // 72 dots per inch, as metres
    put(42, 2835, 4);
    put(54, 0x00FF0000u, 4);  // red, green, blue and alpha masks
    put(58, 0x0000FF00u, 4);
    put(62, 0x000000FFu, 4);
    put(66, 0xFF000000u, 4);
    put(70, 0x73524742u, 4);  // "sRGB"
    if (out.write(bytes) != bytes.size())
        return false;
    QByteArray row(static_cast<qsizetype>(width) * 4, '\0');
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (quint32 x = 0; x < width; ++x) {
            const QRgb p = line[x];
            row[4 * x] = static_cast<char>(qBlue(p));
            row[4 * x + 1] = static_cast<char>(qGreen(p));
            row[4 * x + 2] = static_cast<char>(qRed(p));
            row[4 * x + 3] = static_cast<char>(qAlpha(p));
        }
        if (out.write(row) != row.size())
            return false;
    }
    return true;
}

// libpng reports a fault of a file's structure on standard error itself (its own
// "libpng error" lines, not through Qt) before it gives up. So a PNG file is
// checked here before the reader sees it, and refused where libpng would refuse
// it: every chunk whole, of a valid type, the picture's own chunks with their
// check values right, up to IEND; one header (IHDR) libpng accepts, within the
// panel's display; at most one palette, of whole colours, where the colours use
// one; no chunk that a reader must understand besides the picture's own; and
// picture data that inflates whole, with a known filter in front of every row, in
// chunks that follow one another.
//
// The reader then gets only what decides the pixels: the header, the palette, the
// transparency (tRNS) and the data. Every other chunk is an ancillary one (text,
// time, colour notes) that the image record has no place for; its data is passed
// over without being read, so a chunk of hundreds of megabytes costs neither
// memory nor time, here or in the reader.
class CPngCheck {
public:
    CPngCheck(const char* path, DWORD maxCx, DWORD maxCy) : m_path(path), m_maxCx(maxCx), m_maxCy(maxCy) {}

    // Empty when the file is sound, else the one-line reason.
    CString Check(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return CutShort();
        const QByteArray signature = in.read(8);
        if (signature.size() < 8)
            return CutShort();
        m_kept = signature;
        bool header = false;
        bool palette = false;
        bool data = false;
        for (;;) {
            const QByteArray head = in.read(8);
            if (head.size() < 8)
                return CutShort();
            const auto* raw = reinterpret_cast<const uchar*>(head.constData());
            const quint32 length = (quint32(raw[0]) << 24) | (quint32(raw[1]) << 16) | (quint32(raw[2]) << 8) | raw[3];
            if (length > kMaxChunkLength)
                return Damaged("a chunk is longer than PNG allows");
            if (in.pos() + qint64(length) + 4 > in.size())  // data and CRC
                return CutShort();
            const QByteArray type = head.mid(4);
            if (!std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(uchar(c)) && uchar(c) < 0x80; }))
                return Damaged("a chunk has no valid type");
            if (!header && type != "IHDR")
                return Damaged("it does not begin with its header");
            // The picture's data comes in chunks that follow one another up to its end.
            if (data && !m_ended && type != "IDAT")
                return Damaged("its picture data is broken up by another chunk");
            const bool critical = std::isupper(uchar(type[0])) != 0;
            const bool transparency = type == "tRNS" && length <= kMaxPaletteEntries && !data;
            if (!critical && !transparency) {
                // Passed over: libpng would only warn about anything wrong in it.
                if (!in.seek(in.pos() + qint64(length) + 4))
                    return CutShort();
                continue;
            }
            if (critical && type != "IHDR" && type != "PLTE" && type != "IDAT" && type != "IEND")
                return Quoted(m_path) + " is damaged: its " + CKSString::Visible(CString(type.constData())) +
                       " chunk must be understood to show the picture, and PNG has no such chunk";
            const qint64 chunkStart = m_kept.size();
            const ECopied copied = CopyChunk(in, head, length);
            if (copied == ECopied::eCutShort)
                return CutShort();
            if (copied == ECopied::eWrongCheckValue) {
                if (critical)
                    return Quoted(m_path) + " is damaged: its " + CKSString::Visible(CString(type.constData())) +
                           " chunk does not match its check value";
                m_kept.truncate(chunkStart);  // libpng drops an ancillary chunk whose check value is wrong
                continue;
            }
            if (type == "IHDR") {
                if (header)
                    return Damaged("its header comes twice");
                if (CString problem = ReadHeader(m_kept.mid(chunkStart + 8, length)); !problem.IsEmpty())
                    return problem;
                header = true;
                continue;
            }
            if (type == "PLTE") {
                if (palette)
                    return Damaged("it holds a second palette");
                if (CString problem = CheckPalette(length, data); !problem.IsEmpty())
                    return problem;
                const bool used = !data && UsesPalette(m_colourType) && length % 3 == 0 &&
                                  length <= 3 * kMaxPaletteEntries;
                palette = palette || !data;
                if (!used)
                    m_kept.truncate(chunkStart);  // libpng passes it over (and only warns)
                continue;
            }
            if (type == "IDAT") {
                if (m_colourType == 3 && !palette)
                    return Damaged("its colours need a palette that is not there");
                if (!m_inflates)
                    return Damaged("its picture data cannot be decoded");
                data = true;
            }
            if (type == "IEND")
                return Finish();
        }
    }

    // The file as the reader gets it once Check found it sound.
    const QByteArray& Kept() const { return m_kept; }

private:
    static constexpr quint32 kMaxChunkLength = 0x7FFFFFFFu;
    enum class ECopied { eWhole, eWrongCheckValue, eCutShort };

    // Copies one chunk (its length and type in `head`, then its data and check
    // value) from `in` into the kept file a piece at a time, inflating picture data
    // on the way.
    ECopied CopyChunk(QFile& in, const QByteArray& head, quint32 length)
    {
        const QByteArray type = head.mid(4);
        const bool pictureData = type == "IDAT";
        m_kept += head;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.constData()), 4);
        m_inflates = true;
        m_endedBefore = m_ended;
        for (quint32 left = length; left > 0;) {
            const QByteArray part = in.read(std::min<quint32>(left, kPiece));
            if (part.isEmpty())
                return ECopied::eCutShort;
            left -= static_cast<quint32>(part.size());
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(part.constData()), static_cast<z_size_t>(part.size()));
            m_kept += part;
            if (pictureData && m_inflates)
                m_inflates = Inflate(part);
        }
        const QByteArray stored = in.read(4);
        if (stored.size() < 4)
            return ECopied::eCutShort;
        m_kept += stored;
        const auto* c = reinterpret_cast<const uchar*>(stored.constData());
        const uLong expected = (uLong(c[0]) << 24) | (uLong(c[1]) << 16) | (uLong(c[2]) << 8) | uLong(c[3]);
        return crc == expected ? ECopied::eWhole : ECopied::eWrongCheckValue;
    }

    static constexpr quint32 kMaxPaletteEntries = 256;
    static constexpr quint32 kPiece = 1u << 16;

    static bool UsesPalette(int colourType) { return colourType == 2 || colourType == 3 || colourType == 6; }

    // libpng refuses a palette that is empty, and for an indexed picture one that is
    // not a whole number of colours or holds more than 256; a palette in an indexed
    // picture after the data, or in a grey one, it passes over.
    CString CheckPalette(quint32 length, bool afterData) const
    {
        if (afterData || !UsesPalette(m_colourType))
            return {};
        if (length == 0)
            return Damaged("its palette is empty");
        if (m_colourType != 3)
            return {};
        if (length % 3 != 0)
            return Damaged("its palette does not hold whole colours");
        if (length > 3 * kMaxPaletteEntries)
            return Damaged("its palette holds more than 256 colours");
        return {};
    }

    CString CutShort() const { return Quoted(m_path) + " is cut short: the picture ends before its last chunk"; }
    CString Damaged(const char* what) const { return Quoted(m_path) + " is damaged: " + what; }

    CString ReadHeader(const QByteArray& data)
    {
        if (data.size() != 13)
            return Damaged("its header is not a picture's header");
        const auto* d = reinterpret_cast<const uchar*>(data.constData());
        const quint32 cx = (quint32(d[0]) << 24) | (quint32(d[1]) << 16) | (quint32(d[2]) << 8) | d[3];
        const quint32 cy = (quint32(d[4]) << 24) | (quint32(d[5]) << 16) | (quint32(d[6]) << 8) | d[7];
        const int depth = d[8];
        m_colourType = d[9];
        static const std::pair<int, std::vector<int>> kDepths[] = {
            {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
        int channels = 0;
        for (const auto& [colour, depths] : kDepths)
            if (colour == m_colourType && std::find(depths.begin(), depths.end(), depth) != depths.end())
                channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
        if (cx == 0 || cy == 0)
            return Quoted(m_path) + " is damaged: its header gives it no width or no height";
        if (channels == 0 || d[10] != 0 || d[11] != 0 || d[12] > 1)
            return Damaged("its header names a colour depth or coding that PNG does not have");
        if (cx > m_maxCx || cy > m_maxCy)
            return Quoted(m_path) + " is " + SizeText(cx, cy) + ", larger than the panel's display of " +
                   SizeText(m_maxCx, m_maxCy);
        // The rows the data holds: one, or seven interlaced passes, each row a filter
        // byte and its pixels.
        static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        const int bits = depth * channels;
        auto addPass = [&](quint64 columns, quint64 rows) {
            if (columns && rows)
                m_rows.push_back({rows, 1 + (columns * static_cast<quint64>(bits) + 7) / 8});
        };
        if (d[12] == 0)
            addPass(cx, cy);
        else
            for (const auto& p : kPasses)
                addPass(cx > quint32(p[0]) ? (cx - p[0] + p[2] - 1) / p[2] : 0,
                        cy > quint32(p[1]) ? (cy - p[1] + p[3] - 1) / p[3] : 0);
        if (inflateInit(&m_stream) != Z_OK)
            return Damaged("its picture data cannot be decoded");
        m_inflating = true;
        return {};
    }

    // Inflates one chunk's part of the data, checking the filter byte of each row.
    bool Inflate(const QByteArray& data)
    {
        if (!m_inflating)
            return false;
        if (m_ended)  // nothing may follow the end of the data in a later chunk
            return m_endedBefore ? data.isEmpty() : true;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        m_stream.avail_in = static_cast<uInt>(data.size());
        std::vector<Bytef> out(1 << 16);
        while (m_stream.avail_in > 0 && !m_ended) {
            m_stream.next_out = out.data();
            m_stream.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return false;
            if (!Walk(out.data(), out.size() - m_stream.avail_out))
                return false;
            m_ended = result == Z_STREAM_END;
        }
        return true;
    }

    bool Walk(const Bytef* bytes, size_t count)
    {
        for (size_t i = 0; i < count;) {
            if (m_pass >= m_rows.size())
                return false;  // more data than the rows hold
            const Row& row = m_rows[m_pass];
            if (m_inRow == 0 && bytes[i] > 4)
                return false;
            const size_t take = static_cast<size_t>(std::min<quint64>(row.bytes - m_inRow, count - i));
            i += take;
            m_inRow += take;
            if (m_inRow == row.bytes) {
                m_inRow = 0;
                if (++m_row == row.count) {
                    m_row = 0;
                    ++m_pass;
                }
            }
        }
        return true;
    }

    CString Finish()
    {
        const bool whole = m_inflating && m_ended && m_pass == m_rows.size();
        if (m_inflating)
            inflateEnd(&m_stream);
        m_inflating = false;
        return whole ? CString() : Damaged("its picture data cannot be decoded");
    }

    struct Row {
        quint64 count;
        quint64 bytes;
    };
    const char* m_path;
    DWORD m_maxCx;
    DWORD m_maxCy;
    QByteArray m_kept;
    int m_colourType = -1;
    std::vector<Row> m_rows;
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_ended = false;
    bool m_endedBefore = false;  // the data had ended before the chunk being copied
    bool m_inflates = true;      // the picture data copied so far inflates
    size_t m_pass = 0;
    quint64 m_row = 0;
    quint64 m_inRow = 0;

public:
    ~CPngCheck()
    {
        if (m_inflating)
            inflateEnd(&m_stream);
    }
    CPngCheck(const CPngCheck&) = delete;
    CPngCheck& operator=(const CPngCheck&) = delete;
};

// Holds back what Qt's image readers print (libpng warnings, libjpeg complaints)
// while a picture is read, so that a failure is reported once, in our own words.
class CReaderMessages {
public:
    CReaderMessages()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        m_previous = qInstallMessageHandler(&Swallow);
    }
    ~CReaderMessages()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        qInstallMessageHandler(m_previous);
    }
    CReaderMessages(const CReaderMessages&) = delete;
    CReaderMessages& operator=(const CReaderMessages&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static void Swallow(QtMsgType, const QMessageLogContext&, const QString&) {}

    QtMessageHandler m_previous = nullptr;
};

// An empty or oversized picture; nothing when it fits.
CString SizeProblem(const char* path, QSize size, DWORD maxCx, DWORD maxCy)
{
    if (size.width() <= 0 || size.height() <= 0)
        return Quoted(path) + " is an empty picture (0 x 0 pixels)";
    const auto cx = static_cast<DWORD>(size.width());
    const auto cy = static_cast<DWORD>(size.height());
    if (cx <= maxCx && cy <= maxCy)
        return {};
    return Quoted(path) + " is " + SizeText(cx, cy) + ", larger than the panel's display of " + SizeText(maxCx, maxCy);
}

}  // namespace

void KSPanelDisplaySize(EScreenType type, DWORD& cx, DWORD& cy)
{
    const auto index = static_cast<LONG>(type);
    if (index >= 0 && index < static_cast<LONG>(ks_panel_model::kModels.size())) {
        SPanelInfo info;
        info.SetPanelType(type);
        cx = static_cast<DWORD>(info.m_rcDisplay.right - info.m_rcDisplay.left);
        cy = static_cast<DWORD>(info.m_rcDisplay.bottom - info.m_rcDisplay.top);
        return;
    }
    cx = cy = 0;
    for (const auto& model : ks_panel_model::kModels) {
        cx = std::max(cx, static_cast<DWORD>(model.display.right - model.display.left));
        cy = std::max(cy, static_cast<DWORD>(model.display.bottom - model.display.top));
    }
}

void KSPanelDisplaySize(int panelType, WORD xSize, WORD ySize, DWORD& cx, DWORD& cy)
{
    constexpr WORD kMinCustomSide = 32;
    const auto type = static_cast<EScreenType>(panelType);
    if (type == EScreenType::eGraphicCustom && xSize >= kMinCustomSide && ySize >= kMinCustomSide) {
        cx = xSize;
        cy = ySize;
        return;
    }
    KSPanelDisplaySize(type, cx, cy);
}

bool KSImportImage(const char* path, DWORD maxCx, DWORD maxCy, CKSImageRec& image, CString& error)
{
    const QString file = QString::fromLocal8Bit(path);
    if (!QFileInfo(file).isFile())
        return Fail(error, Quoted(path) + " cannot be opened: there is no such file");
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(error, Quoted(path) + " cannot be opened: " + in.errorString().toLocal8Bit().constData());
    CReaderMessages messages;
    // A sound PNG file is read from what its check kept of it (declared before the
    // reader, which may still hold it when it goes).
    QByteArray kept;
    QBuffer keptFile(&kept);
    QImageReader reader(&in);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!IsAcceptedFormat(format))
        return Fail(error, Quoted(path) + " is not a BMP, PNG or JPEG picture");
    // Before the reader looks at the header: libpng would print its own complaint.
    if (format == "png") {
        CPngCheck check(path, maxCx, maxCy);
        if (CString problem = check.Check(file); !problem.IsEmpty())
            return Fail(error, problem);
        kept = check.Kept();
        if (!keptFile.open(QIODevice::ReadOnly))
            return Fail(error, Quoted(path) + " is damaged or cut short: its picture data cannot be decoded");
        reader.setDevice(&keptFile);
        reader.setFormat(format);
    }
    // The size from the header is checked before anything is decoded, so an
    // oversized picture never costs its memory.
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (CString problem = SizeProblem(path, announced, maxCx, maxCy); !problem.IsEmpty())
            return Fail(error, problem);
    }
    if (format == "jpeg" && !JpegHasEndMarker(file))
        return Fail(error, Quoted(path) + " is cut short: the picture ends before its end marker");
    if (format == "bmp" && !BmpIsComplete(file))
        return Fail(error, Quoted(path) + " is cut short: it holds fewer bytes than its header announces");
    QImage picture;
    // The reader's own complaints stay held back: the line says what is wrong in
    // this suite's words.
    if (!reader.read(&picture))
        return Fail(error, Quoted(path) + " is damaged or cut short: its picture data cannot be decoded");
    if (CString problem = SizeProblem(path, picture.size(), maxCx, maxCy); !problem.IsEmpty())
        return Fail(error, problem);
    KSImageFromQImage(picture, image);
    return true;
}

bool KSExportImage(const CKSImageRec& image, const char* path, CString& error)
{
    const QImage picture = KSImageToQImage(image);
    if (picture.isNull()) {
        CString text;
        text.Format("the image '%s' holds no picture: %d bytes for %s at %d bits per pixel",
                    image.m_TagName.GetString(), static_cast<int>(image.m_ImageBytes.GetSize()),
                    SizeText(image.m_dwCx, image.m_dwCy).GetString(), image.m_BitsPerPixel);
        return Fail(error, text);
    }
    const QString file = QString::fromLocal8Bit(path);
    QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    if (format != "png" && format != "bmp" && format != "jpg" && format != "jpeg")
        return Fail(error, Quoted(path) + ": the file name must end with .png, .bmp or .jpg");
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(error, Quoted(path) + " cannot be written: " + out.errorString().toLocal8Bit().constData());
    if (format == "bmp" && picture.hasAlphaChannel()) {
        if (!WriteBmpWithAlpha(picture, out)) {
            out.cancelWriting();
            return Fail(error, Quoted(path) + " cannot be written: " + out.errorString().toLocal8Bit().constData());
        }
    } else {
        QImageWriter writer(&out, format);
        if (!writer.write(picture)) {
            out.cancelWriting();
            return Fail(error, Quoted(path) + " cannot be written: " + writer.errorString().toLocal8Bit().constData());
        }
    }
    if (!out.commit())
        return Fail(error, Quoted(path) + " cannot be written: " + out.errorString().toLocal8Bit().constData());
    return true;
}
