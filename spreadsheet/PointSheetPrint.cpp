// The printed page of the point sheet: a header naming the panel and device of the
// page's first point, the column titles, then one fixed-width line per point.
#include "GridellaStrings.h"
#include "GridellaViewStrings.h"
#include "PointSheet.h"
#include "PrintDC.h"
#include "records/KSPointRec.h"
#include "database/KSRecord.h"

// Lays out the sheet's printout as plain text whose columns are held by character counts, each
// cell being padded or cut to its width. PrintPage takes the range of rows from the document,
// looks each point up by index and sends the text that PrintLine builds to the device context.
// PrintLine needs no sheet or device, only the point. The column titles repeat widths that
// PrintLine also uses, so a change of a column's width has to be made in both.
CString PadOrTruncate(const CString& text, int width)
{
    if (width < 0)
        width = 0;
    if (text.GetLength() > width)
        return text.Left(width);
    CString padded = text;
    while (padded.GetLength() < width)
        padded += ' ';
    return padded;
}

const char* PrintedTypeCode(long dataType)
{
    static const char* const kCodes[] = {"BIT", "U16", "S16", "U32", "S32", "FLT", "TXT", "PTX", "U8"};
    return dataType >= 0 && dataType < 9 ? kCodes[dataType] : "???";
}

namespace {

// Both answers are three characters wide, which centres the dash under Yes.
CString YesOrDash(bool yes) { return yes ? "Yes" : " - "; }

CString BitLenText(const CKSPointRec& point)
{
    CString text;
    switch (point.m_DataType) {
    case CKSPointRec::eBit:
        // The stored offset counts from one and the printed one from zero: 1 prints as 0, and 0
        // prints as a blank cell.
        if (point.m_BitOffset > 0)
            text.Format("%d", point.m_BitOffset - 1);
        return text;
    case CKSPointRec::eText:
    case CKSPointRec::ePackedText:
        text.Format("%d", static_cast<int>(point.m_StringLength));
        return text;
    default:
        return "-";
    }
}

}  // namespace

CString CPointSheet::PrintLine(const CKSPointRec& point)
{
    const int tagWidth = static_cast<int>(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0));
    // From the bit length on, no separator is added: the gap is part of the width, so R/W in 5
    // leaves two blanks.
    return PadOrTruncate(point.m_TagName, tagWidth) + "  " +
           PadOrTruncate(PrintedTypeCode(static_cast<long>(point.m_DataType)), 4) + "  " +
           PadOrTruncate(point.GetAddress(), 20) + "  " + PadOrTruncate(BitLenText(point), 5) +
           PadOrTruncate(point.m_ReadWriteStatus ? " R " : "R/W", 5) +
           PadOrTruncate(YesOrDash(point.m_Scaling.m_bUsed != 0), 6) +
           PadOrTruncate(YesOrDash(point.m_Ordering != 0), 6) +
           PadOrTruncate(YesOrDash(point.m_Messages.GetSize() > 0), 8) +
           PadOrTruncate(YesOrDash(point.m_Events.GetSize() > 0), 8);
}

void CPointSheet::PrintPage(int lineHeight, CDC* dc)
{
    if (!dc || !m_pDocument)
        return;
    const int tagWidth = static_cast<int>(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0));
    const long first = m_pDocument->m_nPrintFirst;
    const long count = m_pDocument->m_nPrintCount;

    // The question marks stay when the first print index has no point.
    CString panel = "???", device = "???";
    if (const CKSPointRec* point = PointAt(first)) {
        panel = point->m_PanelName;
        device = point->IsInternal() ? GridellaString(IDS_INTERNAL) : CString(point->m_DeviceName);
    }
    int top = 0, bottom = 0;
    dc->GetClipBand(top, bottom);
    const auto out = [&](int y, const CString& text) {
        // Lines wholly outside the page's band are not drawn at all.
        if (y + lineHeight > top && y < bottom)
            dc->TabbedTextOut(0, y, text);
    };
    out(0, PadOrTruncate(GridellaString(IDS_PRINT_PANEL), tagWidth) + "\t" + PadOrTruncate(panel, 50));
    out(lineHeight, PadOrTruncate(GridellaString(IDS_PRINT_DEVICE), 20) + "\t" + PadOrTruncate(device, 50));
    out(3 * lineHeight, PadOrTruncate(GridellaString(IDS_PRINT_POINT), 20) + "  " +
                            PadOrTruncate(GridellaString(IDS_PRINT_TYPE), 4) + "  " +
                            PadOrTruncate(GridellaString(IDS_PRINT_ADDRESS), 20) + "  " +
                            PadOrTruncate(GridellaString(IDS_PRINT_BITLEN), 5) +
                            PadOrTruncate(GridellaString(IDS_PRINT_RW), 5) +
                            PadOrTruncate(GridellaString(IDS_PRINT_SCALE), 6) +
                            PadOrTruncate(GridellaString(IDS_PRINT_ORDER), 6) +
                            PadOrTruncate(GridellaString(IDS_PRINT_MSGTXT), 8) +
                            PadOrTruncate(GridellaString(IDS_PRINT_ACTION), 8));
    int y = 5 * lineHeight;
    for (long index = first; index < first + count; ++index) {
        const CKSPointRec* point = PointAt(index);
        // An index without a point leaves no blank line, since y moves only after a printed one.
        if (!point)
            continue;
        if (y >= bottom)
            break;
        out(y, PrintLine(*point));
        y += lineHeight;
    }
}
