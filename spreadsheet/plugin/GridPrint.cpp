// The point sheet through Qt's printer (GridPrint.h).
#include "GridPrint.h"

#include "../FWGridDoc.h"
#include "../PointSheet.h"
#include "qtui/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Prints points as one long listing cut into page bands. PrintGridPages sets the fixed-width font
// first, takes the layout from it, stores the print range and line width in the document, and then
// has the sheet draw through a CQtPrintDC once per page, shifted and clipped so that just that
// page's band lands on the paper. PrintGridToPdf sets up an A4 PDF printer and hands it the whole
// store.
long GridPrintPageCount(long rows, int linesPerPage)
{
    if (linesPerPage < 1)
        linesPerPage = 1;
    // Rounds up over the rows and the 5 header lines: 100 rows at 60 lines give (105 + 59) / 60 =
    // 2 pages, and no rows still give 1.
    return (std::max(0L, rows) + 5 + linesPerPage - 1) / linesPerPage;
}

QFont GridPrintFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

SGridPrintLayout GridPrintLayout(QPainter& painter, long rows)
{
    SGridPrintLayout layout;
    const QFontMetrics metrics = painter.fontMetrics();
    layout.lineHeight = std::max(1, metrics.height());
    const int width = painter.device()->width();
    const int height = painter.device()->height();
    layout.charsPerLine = width / std::max(1, metrics.averageCharWidth());
    layout.linesPerPage = std::max(1, height / layout.lineHeight);
    layout.pages = GridPrintPageCount(rows, layout.linesPerPage);
    return layout;
}

CQtPrintDC::CQtPrintDC(QPainter& painter, int bandTop, int bandBottom)
    : m_painter(painter), m_nTop(bandTop), m_nBottom(bandBottom)
{
}

void CQtPrintDC::TabbedTextOut(int x, int y, const CString& text)
{
    const QFontMetrics metrics = m_painter.fontMetrics();
    const int tab = 8 * std::max(1, metrics.averageCharWidth());
    // drawText takes the baseline, so the ascent is added to make y the top of the line.
    const int baseline = y + metrics.ascent();
    const QStringList parts = ToQString(text).split(QLatin1Char('\t'));
    int at = x;
    for (int i = 0; i < parts.size(); ++i) {
        // Moves to the next stop strictly beyond the current place: with stops every 80 units, 75
        // goes to 80 and 80 goes to 160.
        if (i > 0)
            at = (at / tab + 1) * tab;
        if (!parts[i].isEmpty())
            m_painter.drawText(QPoint(at, baseline), parts[i]);
        at += metrics.horizontalAdvance(parts[i]);
    }
}

void CQtPrintDC::GetClipBand(int& top, int& bottom) const
{
    top = m_nTop;
    bottom = m_nBottom;
}

bool PrintGridPages(QPrinter& printer, CPointSheet& sheet, CFWGridDoc& document, long first, long rows,
                    CString& error, long* pages)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot write '" + CString(printer.outputFileName().toLocal8Bit().constData()) + "'";
        return false;
    }
    painter.setFont(GridPrintFont());
    const SGridPrintLayout layout = GridPrintLayout(painter, rows);
    // PrintPage is passed just the line height and the device context, so the range and line width
    // are put in the document beforehand.
    document.m_nCharsPerPrintLine = layout.charsPerLine;
    document.m_nPrintFirst = first;
    document.m_nPrintCount = rows;
    const int band = layout.linesPerPage * layout.lineHeight;
    for (long page = 1; page <= layout.pages; ++page) {
        if (page > 1)
            printer.newPage();
        const int top = static_cast<int>((page - 1) * band);
        painter.save();
        // With 60 lines of 20 units, page 2 starts at 1200 in the listing; the shift brings that
        // to the paper's top edge. save and restore keep the shifts from adding up.
        painter.translate(0, -top);
        painter.setClipRect(QRect(0, top, painter.device()->width(), band));
        CQtPrintDC dc(painter, top, top + band);
        sheet.PrintPage(layout.lineHeight, &dc);
        painter.restore();
    }
    painter.end();
    if (pages)
        *pages = layout.pages;
    return true;
}

bool PrintGridToPdf(CPointSheet& sheet, CFWGridDoc& document, const CString& path, CString& error, long* pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Points"));
    CPointStore* store = document.GetPointStore();
    return PrintGridPages(printer, sheet, document, 0, store ? store->GetCount() : 0, error, pages);
}
