// Static texts and point displays: measured in the object's font, recorded as
// the object's frame, drawn in the fill colour.
#include "DrawScreen.h"

#include "records/KSPointRec.h"
#include "qtui/QtText.h"
#include "screenobjects/WinObjData.h"

namespace {

// An italic text leans out of its measured box by about three quarters of its height.
int ItalicAllowance(const LOGFONT& font, int height) { return font.lfItalic ? height * 3 / 4 : 0; }


}  // namespace

void CDrawScreen::DrawStaticText(CWinObjStaticText* object)
{
    if (!m_pCanvas || !TextAvailable())
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    SelectFont(object);
    const QFont font = CreateObjectFont();
    if (m_Pass == ePassEraseOld)
        return;
    // The text is measured whole (its frame is the whole text's) but only as much of
    // it as reaches the canvas's right edge is converted and drawn: a text of
    // megabytes costs one pass over its bytes.
    const CString& stored = object->m_PropStaticText.m_strText;
    int shown = 0;
    const QSize size =
        CPixelCanvas::MeasureBytes(font, stored, static_cast<long long>(m_pCanvas->Clip().right) - x, &shown);
    const int width = size.width() + ItalicAllowance(m_LogFont, size.height());
    const int height = size.height();
    SetBandingBox(object, x, y, width, height);
    if (m_Pass != ePassDrawAll)
        return;
    const QString text = ToQString(shown < stored.GetLength() ? stored.Left(shown) : stored);
    m_pCanvas->DrawText(RECT{x, y, x + width, y + height}, text, font, GetFillColour(object), eTextInternal);
}

void CDrawScreen::DrawPointInfo(CWinObjPointInfo* object)
{
    if (!m_pCanvas || !TextAvailable())
        return;
    int x = 0, y = 0;
    PlaceObject(object, x, y);
    CString value;
    unsigned short dataType = 0xFFFF;
    GetPointInfoText(object, &value, dataType);
    SelectFont(object);
    const QFont font = CreateObjectFont();
    const QString text = ToQString(value);
    // Texts are measured whole; numbers sit in fixed cells the width of a "0",
    // so that a changing value does not make the display jump.
    const long mode = object->m_PropPointInfo.m_nDisplayKind;
    const bool whole = mode == 1 || mode == 2 || CKSPointRec::IsTextType(dataType);
    const QSize cell = CPixelCanvas::MeasureText(font, QStringLiteral("0"));
    QSize size = whole ? CPixelCanvas::MeasureText(font, text) : QSize(cell.width() * int(text.size()), cell.height());
    const int width = size.width() + ItalicAllowance(m_LogFont, size.height());
    const int height = size.height();
    if (m_Pass == ePassEraseOld)
        return;
    SetBandingBox(object, x, y, width, height);
    if (m_Pass != ePassDrawAll)
        return;
    const COLORREF colour = GetFillColour(object);
    const RuntimeQuality quality = object->GetQuality();
    if (quality == RuntimeQuality::Bad || quality == RuntimeQuality::OutOfService)
        return;
    if (whole) {
        m_pCanvas->DrawText(RECT{x, y, x + width, y + height}, text, font, colour, eTextInternal);
        return;
    }
    RECT box{x, y, x + cell.width() + ItalicAllowance(m_LogFont, cell.height()), y + height};
    for (const QChar ch : text) {
        if (box.left >= m_DisplayRect.right)
            break;  // cells past the display cannot show
        m_pCanvas->DrawText(box, QString(ch), font, colour, eTextInternal | eTextCenter);
        box.left += cell.width();
        box.right += cell.width();
    }
}
