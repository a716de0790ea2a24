// Picture files into image records and out again through Qt's image readers and
// writers.
#include "ImageImport.h"

#include "ImageQt.h"
#include "toolmere/KSString.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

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

enum class PngCheck { Sound, CutShort, Damaged };

// A PNG file must reach its closing IEND chunk with every chunk whole and every
// chunk's check value right: libpng reports either fault on standard error
// itself (its own lines, not through Qt) before it gives up.
PngCheck CheckPngChunks(const QString& file, QByteArray& badChunk)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(8))
        return PngCheck::CutShort;
    for (;;) {
        const QByteArray head = in.read(8);
        if (head.size() < 8)
            return PngCheck::CutShort;
        const auto* raw = reinterpret_cast<const uchar*>(head.constData());
        const qint64 length = (qint64(raw[0]) << 24) | (raw[1] << 16) | (raw[2] << 8) | raw[3];
        if (in.pos() + length + 4 > in.size())  // data and CRC
            return PngCheck::CutShort;
        // The check value covers the type and the data, read in steps.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(head.constData() + 4), 4);
        for (qint64 left = length; left > 0;) {
            const QByteArray part = in.read(std::min<qint64>(left, 1 << 16));
            if (part.isEmpty())
                return PngCheck::CutShort;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(part.constData()), static_cast<uInt>(part.size()));
            left -= part.size();
        }
        const QByteArray stored = in.read(4);
        if (stored.size() < 4)
            return PngCheck::CutShort;
        const auto* s = reinterpret_cast<const uchar*>(stored.constData());
        const uLong expected = (uLong(s[0]) << 24) | (uLong(s[1]) << 16) | (uLong(s[2]) << 8) | uLong(s[3]);
        if (crc != expected) {
            badChunk = head.mid(4);
            return PngCheck::Damaged;
        }
        if (head.mid(4) == "IEND")
            return PngCheck::Sound;
    }
}

// Holds back what Qt's image readers print (libpng and libjpeg complaints) while
// a picture is read, so a failure is reported once, in our own words, with the
// reader's first complaint as its reason.
class CReaderMessages {
public:
    CReaderMessages()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        m_previous = qInstallMessageHandler(&Collect);
    }
    ~CReaderMessages()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        qInstallMessageHandler(m_previous);
        First().clear();
    }
    CReaderMessages(const CReaderMessages&) = delete;
    CReaderMessages& operator=(const CReaderMessages&) = delete;

    QString FirstMessage() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return First();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static QString& First()
    {
        static QString first;
        return first;
    }
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (First().isEmpty())
            First() = text;
    }

    QtMessageHandler m_previous = nullptr;
};

CString SizeText(DWORD cx, DWORD cy)
{
    CString text;
    text.Format("%u x %u pixels", static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    return text;
}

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
    QImageReader reader(&in);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!IsAcceptedFormat(format))
        return Fail(error, Quoted(path) + " is not a BMP, PNG or JPEG picture");
    // The size from the header is checked before anything is decoded, so an
    // oversized picture never costs its memory.
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (CString problem = SizeProblem(path, announced, maxCx, maxCy); !problem.IsEmpty())
            return Fail(error, problem);
    }
    if (format == "jpeg" && !JpegHasEndMarker(file))
        return Fail(error, Quoted(path) + " is cut short: the picture ends before its end marker");
    if (format == "png") {
        QByteArray chunk;
        const PngCheck check = CheckPngChunks(file, chunk);
        if (check == PngCheck::CutShort)
            return Fail(error, Quoted(path) + " is cut short: the picture ends before its last chunk");
        if (check == PngCheck::Damaged)
            return Fail(error, Quoted(path) + " is damaged: its " + CKSString::Visible(CString(chunk.constData())) +
                                   " chunk does not match its check value");
    }
    if (format == "bmp" && !BmpIsComplete(file))
        return Fail(error, Quoted(path) + " is cut short: it holds fewer bytes than its header announces");
    QImage picture;
    if (!reader.read(&picture)) {
        const QString reason = messages.FirstMessage().isEmpty() ? reader.errorString() : messages.FirstMessage();
        return Fail(error, Quoted(path) + " is damaged or cut short: " + reason.toLocal8Bit().constData());
    }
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
