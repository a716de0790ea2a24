// The grid data source base: column layout on the grid and the numbered names.
#include "GridDataSource.h"

#include "GridellaStrings.h"

#include <cstdlib>
#include <utility>

// Lays a model's column descriptors out on a grid control and holds helpers for names that end in
// a number. m_columns has to be filled before SetupColumns, which sets widths, header colours and
// titles and notes the key column that CopyKeyToRowHeader later reads. Grid column 0 is the row
// header, so grid column c is described by m_columns[c - 1], and a key column of 0 means there is
// none.
CGridDataSource::CGridDataSource(CGridControl* grid, CFWGridDoc* document) : m_pGrid(grid), m_pDocument(document) {}

CGridDataSource::~CGridDataSource() = default;

BOOL CGridDataSource::IsComboColumn(long column)
{
    if (column < 1 || column > static_cast<long>(m_columns.size()))
        return FALSE;
    return m_columns[static_cast<size_t>(column - 1)]->freeText ? FALSE : TRUE;
}

void CGridDataSource::InsertGridRow()
{
    if (m_pGrid)
        m_pGrid->AddItem(CString(), m_pGrid->GetRow());
}

void CGridDataSource::SetupColumns()
{
    m_nKeyColumn = 0;
    if (!m_pGrid)
        return;
    m_pGrid->SetAllowUserResizing(1);
    const int pixelsPerInch = m_pGrid->GetLogPixelsX();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CGridColumn& column = *m_columns[i];
        const long c = static_cast<long>(i + 1);
        // The grid takes twips: the width in characters times the screen's pixels
        // per inch, as the sheet has always sized its columns.
        m_pGrid->SetColWidth(c, column.width * pixelsPerInch);
        // The colour call takes no row or column and paints the current cell, so the header cell
        // is made current first. The grid's current cell is not put back afterwards.
        if (column.highlightHeader) {
            m_pGrid->SetRow(0);
            m_pGrid->SetCol(c);
            m_pGrid->SetCellBackColor(kHighlightHeaderColour);
        }
        CString title = GridellaString(column.titleId);
        if (!title.IsEmpty())
            m_pGrid->SetTextMatrix(0, c, title);
        if (column.isKey)
            m_nKeyColumn = c;
    }
    m_pGrid->SetCols(static_cast<long>(m_columns.size()) + 1);
}

BOOL CGridDataSource::CopyKeyToRowHeader(long row)
{
    if (m_nKeyColumn == 0 || !m_pGrid)
        return FALSE;
    m_pGrid->SetTextMatrix(row, 0, m_pGrid->GetTextMatrix(row, m_nKeyColumn));
    return TRUE;
}

void CGridDataSource::FormatNumber(CString* out, long value, int width)
{
    if (!out)
        return;
    out->Format("%ld", value);
    while (out->GetLength() < width)
        *out = "0" + *out;
}

// Walks back from the end and stops at the first character that is not a digit. "Tank007" gives
// "Tank", 7 and 3, and FormatNumber with that count as width restores "007". "Tank7a" gives FALSE
// with the whole name as text, number 0 and digitCount untouched; an empty name changes no output.
BOOL CGridDataSource::SplitName(const CString& name, CString& textPart, long& number, int& digitCount)
{
    if (name.IsEmpty())
        return FALSE;
    CString suffix;
    CString digits;
    int i = name.GetLength() - 1;
    for (; i >= 0; --i) {
        const char ch = name[i];
        const bool isDigit = ch >= '0' && ch <= '9';
        if (!isDigit && digits.IsEmpty()) {
            suffix = ch + suffix;
            continue;
        }
        if (isDigit && suffix.IsEmpty()) {
            digits = ch + digits;
            continue;
        }
        break;
    }
    if (digits.IsEmpty()) {
        textPart = name;
        number = 0;
        return FALSE;
    }
    textPart = name.Left(i + 1);
    number = std::atol(digits);
    digitCount = digits.GetLength();
    return TRUE;
}

void CGridDataSource::OrderPairs(long& a, long& b, long& c, long& d)
{
    if (a > c)
        std::swap(a, c);
    if (b > d)
        std::swap(b, d);
}
