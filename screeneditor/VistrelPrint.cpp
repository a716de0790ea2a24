// The printed page of a graphic screen (VistrelPrint.h).
#include "VistrelPrint.h"

#include "DrawScreen.h"
#include "VistrelModel.h"
#include "records/KSScreenRec.h"
#include "qtui/QtText.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Builds one page in layers: a painter-level function places the text and the picture, a
// printer-level one wraps it with a painter and a font, and a windowless entry point renders the
// screen first and sends it to a PDF. The picture is cropped from a rendering of the whole face
// and enlarged by a whole number, so each source pixel becomes a square block. The two outer
// functions report failure as false with a reason in error.
CString PadText(const CString& text, int n)
{
    if (text.GetLength() > n)
        return text.Left(n);
    CString padded = text;
    while (padded.GetLength() < n)
        padded += ' ';
    return padded;
}

// Replacement keeps the length, so "Plant/Main" becomes "Plant_Main" and only an empty input
// reaches the empty test.
QString PrintFileName(const CString& screenName)
{
    QString name = ToQString(screenName);
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("screen");
    return name;
}

// With a 1000 x 1400 page, top 60 and a 320 x 240 picture, the width allows 3 and the height 1340
// / 240 = 5, so the result is 3.
int VistrelPrintFactor(QSize page, int top, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 1;
    // A factor by the width alone pushes a tall picture off the page.
    const int byWidth = page.width() / picture.width();
    const int byHeight = std::max(0, page.height() - top) / picture.height();
    // A picture larger than the space left gives 0 here; it is then drawn at its own size and may
    // run off the page.
    return std::max(1, std::min(byWidth, byHeight));
}

int PrintVistrelPage(QPainter& painter, int h, const CKSScreenRec& screen, const SPanelInfo& info, const QImage& face)
{
    int y = 0;
    // Captures y by reference, so each call draws at the current height; drawText expects a
    // baseline, hence the added ascent.
    const auto line = [&](const CString& text) {
        painter.drawText(QPoint(0, y + painter.fontMetrics().ascent()), ToQString(text));
    };
    line(PadText("Panel:", 15) + PadText(screen.m_PanelName, 50));
    y += h;
    line(PadText("Screen:", 15) + PadText(screen.m_TagName, 50));
    y += 2 * h;

    const QSize picture(info.m_nColumns * kCellSize, info.m_nRows * kCellSize);
    const QSize page(painter.device()->width(), painter.device()->height());
    const int k = VistrelPrintFactor(page, y, picture);
    // The display's own rectangle of the face: its corner is not the face's.
    const CRect display(info.m_rcDisplay);
    // Opaque, so a PDF holds one picture and no mask beside it.
    const QImage shown =
        face.copy(display.left, display.top, picture.width(), picture.height()).convertToFormat(QImage::Format_RGB32);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The renderer's pixels as they are: a PDF would otherwise store them as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(QRect(0, y, picture.width() * k, picture.height() * k), shown);
    painter.restore();
    return k;
}

bool PrintVistrelPage(QPrinter& printer, const CKSScreenRec& screen, const SPanelInfo& info, const QImage& face,
                      CString& error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot write '" + CString(printer.outputFileName().toLocal8Bit().constData()) + "'";
        return false;
    }
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    painter.setFont(font);
    // The line height is measured after the font is set on the printer's painter, so it is in the
    // printer's own pixels.
    PrintVistrelPage(painter, painter.fontMetrics().height(), screen, info, face);
    painter.end();
    return true;
}

bool PrintGraphicScreenToPdf(CDaoDatabase* database, CKSScreenRec& screen, EScreenType type, int width, int height,
                             const CString& path, CString& error)
{
    if (!IsGraphicScreenType(type)) {
        error = "the panel type is not a graphic one";
        return false;
    }
    SPanelInfo info;
    info.SetPanelType(type);
    // The display rectangle is read only after this call, since the geometry depends on type,
    // width and height.
    ApplyVistrelGeometry(info, type, width, height);
    const CRect display(info.m_rcDisplay);
    if (!CheckGraphicDisplay(type, display.Width(), display.Height(), error))
        return false;
    // Declared before draw, so it outlives the renderer that is given its address.
    SDrawScreenHost host{database, &screen, display.Width(), display.Height()};
    CDrawScreen draw;
    draw.Init(type, &host);
    draw.SetBackgroundColour(screen.m_BackgroundColour);
    draw.EraseBackground();
    draw.GetPointList(&screen);
    draw.Redraw(&screen);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(ToQString(screen.m_TagName));
    return PrintVistrelPage(printer, screen, info, draw.PaintWindow(), error);
}
