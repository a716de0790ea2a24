// Printing the point sheet through Qt's printer (a PDF file, a printer or a
// preview's pages): the page layout of the print job and the device context the
// sheet model draws each page on; shared by the view and `vantrel points print`.
#pragma once

#include "../PrintDC.h"

#include <QFont>

class CFWGridDoc;
class CPointSheet;
class QPainter;
class QPrinter;

// The job's figures: the printer font's text height, the lines a page holds, the
// characters of a line, and the pages for the rows and the five header lines.
struct SGridPrintLayout {
    int lineHeight = 1;
    int linesPerPage = 1;
    int charsPerLine = 0;
    long pages = 1;
};

// Pages for `rows` points when a page holds linesPerPage lines.
long GridPrintPageCount(long rows, int linesPerPage);

// The fixed-width font of the printed page.
QFont GridPrintFont();

// The layout on the painter's device with its font.
SGridPrintLayout GridPrintLayout(QPainter& painter, long rows);

// A device context over a painter: lines drawn with their top at y, tabs at every
// eight average character widths, and the band of one page.
class CQtPrintDC : public CDC {
public:
    CQtPrintDC(QPainter& painter, int bandTop, int bandBottom);
    void TabbedTextOut(int x, int y, const CString& text) override;
    void GetClipBand(int& top, int& bottom) const override;

private:
    QPainter& m_painter;
    int m_nTop;
    int m_nBottom;
};

// Prints `rows` points from the store index `first`: every page shows its band of
// the one long listing the sheet draws. False with the reason when the printer
// cannot be painted on. The document keeps the characters per line.
bool PrintGridPages(QPrinter& printer, CPointSheet& sheet, CFWGridDoc& document, long first, long rows,
                    CString& error, long* pages = nullptr);

// Every point of the sheet's store into an A4 PDF file at path.
bool PrintGridToPdf(CPointSheet& sheet, CFWGridDoc& document, const CString& path, CString& error,
                    long* pages = nullptr);
