// Drawing attributes and texts on rendered pictures: fonts, pens, point-display
// texts and their formats, placeholder texts, static texts and point displays,
// and the error box over a broken point reference.
#include "RenderFixture.h"

#include <QFontInfo>

namespace {

using namespace rendertest;

// Texts take their colour from the fill property, so this is set as m_ColourA and then searched
// for in the picture. Its channels, 252 and 0, pass the reduction of fill colours unchanged. The
// expected sizes are measured with the font the renderer itself creates, so SelectFont has to run
// for the object before CreateObjectFont.
constexpr COLORREF kInk = RGB(252, 252, 0);

// Gives these tests their own suite name on top of the shared fixture, which supplies the
// renderer, the screen and the points.
class DrawText : public RenderFixture {};

TEST_F(DrawText, FontFromTheFontProperty)
{
    CWinObjStaticText text(0, 0);
    // An unused font property falls back to Arial, height 14, normal weight and upright.
    text.m_PropFont.m_bUsed = false;
    draw.SelectFont(&text);
    EXPECT_EQ(draw.GetLogFont().lfFaceName, "Arial");
    EXPECT_EQ(draw.GetLogFont().lfHeight, 14);
    EXPECT_EQ(draw.GetLogFont().lfWeight, 400);
    EXPECT_EQ(draw.GetLogFont().lfItalic, 0);

    Use(text.m_PropFont);
    // Longer than a Windows LOGFONT can hold: its face name has 32 characters including the
    // closing zero, so 31 remain.
    text.m_PropFont.m_strFaceName = "Times New Roman And A Very Long Family Name";
    text.m_PropFont.m_nHeight = 20;
    text.m_PropFont.m_bBold = text.m_PropFont.m_bItalic = true;
    draw.SelectFont(&text);
    EXPECT_EQ(draw.GetLogFont().lfWeight, 700);
    EXPECT_EQ(draw.GetLogFont().lfItalic, 1);
    EXPECT_EQ(draw.GetLogFont().lfFaceName.GetLength(), 31);

    // Every face is drawn in the bundled one, 20 points at 96 dots per inch.
    const QFont font = draw.CreateObjectFont();
    // QFontInfo tells which font was really found, whereas QFont would only repeat the one asked
    // for.
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
    // 20 points x 96 / 72 = 26.67, rounded to 27 pixels.
    EXPECT_EQ(font.pixelSize(), 27);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
}

TEST_F(DrawText, PenAndBrushFromTheProperties)
{
    struct Case {
        bool used;
        long style, thickness;
        EPenStyle expected;
        int width;
    };
    // An unused pen becomes a null pen of width 0 whatever its thickness, while style 7 gives a
    // null pen that keeps its width. Style 5 is drawn solid.
    const std::vector<Case> cases = {
        {false, 0, 3, EPenStyle::Null, 0},  {true, 0, 3, EPenStyle::Solid, 3}, {true, 2, 1, EPenStyle::Dot, 1},
        {true, 4, 1, EPenStyle::DashDotDot, 1}, {true, 5, 2, EPenStyle::Solid, 2}, {true, 7, 1, EPenStyle::Null, 1},
    };
    for (const Case& c : cases) {
        CWinObjRect rect(0, 0);
        rect.m_PropPen.m_bUsed = c.used;
        rect.m_PropPen.m_nStyle = c.style;
        rect.m_PropPen.m_nThickness = c.thickness;
        rect.m_PropPen.m_Colour = kInk;
        SCanvasPen pen;
        draw.SetUpPen(pen, &rect);
        EXPECT_EQ(pen.style, c.expected) << c.style;
        EXPECT_EQ(pen.width, c.width) << c.style;
    }
    CWinObjRect rect(0, 0);
    SCanvasBrush brush;
    draw.SetUpBrush(brush, &rect);
    // No fill is a null pointer, not a colour, so callers can tell it from black.
    EXPECT_EQ(brush.Fill(), nullptr);
    Use(rect.m_PropFill);
    rect.m_PropFill.m_ColourA = RGB(255, 255, 255);
    draw.SetUpBrush(brush, &rect);
    // ASSERT stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(brush.Fill(), nullptr);
    EXPECT_EQ(*brush.Fill(), RGB(252, 252, 252));
}

TEST_F(DrawText, PointInfoTexts)
{
    AddPoint("F", CKSPointRec::eFloat);
    AddPoint("W", CKSPointRec::e16Unsigned);
    AddPoint("D", CKSPointRec::e32Unsigned);
    AddPoint("B", CKSPointRec::eBit);
    struct Case {
        const char* what;
        const char* tag;
        // Chooses what is shown: 0 the value, 1 a placeholder of the message's width, 2 the tag
        // name. Other modes give an error text that ignores the width.
        long mode;
        WORD width, precision;
        bool zero, password;
        float floatValue;
        DWORD wordValue;
        const char* expected;
        unsigned short type;
    };
    // Width counts the whole text including the point: 3.14159 with one decimal is "3.1", padded
    // to four places by a space or a zero. 12345.6 would need seven places, so the field fills
    // with stars. The value 3000000000 lies above the signed 32-bit limit of 2147483647 and would
    // turn negative if read as signed.
    const std::vector<Case> cases = {
        {"float", "F", 0, 4, 1, false, false, 3.14159f, 0, " 3.1", CKSPointRec::eFloat},
        {"leading zero", "F", 0, 4, 1, true, false, 3.14159f, 0, "03.1", CKSPointRec::eFloat},
        {"overflow", "F", 0, 4, 1, false, false, 12345.6f, 0, "****", CKSPointRec::eFloat},
        {"word", "W", 0, 4, 1, false, false, 0, 42, "  42", CKSPointRec::e16Unsigned},
        {"password", "W", 0, 4, 1, false, true, 0, 42, "????", CKSPointRec::e16Unsigned},
        {"large unsigned", "D", 0, 10, 0, false, false, 0, 3000000000u, "3000000000", CKSPointRec::e32Unsigned},
        {"bit", "B", 0, 1, 0, false, false, 0, 1, "1", CKSPointRec::eBit},
        {"no record", "Nowhere", 0, 4, 1, false, false, 0, 0, "   0", 0xFFFF},
        {"tag name", "W", 2, 1, 0, false, false, 0, 0, "W", CKSPointRec::e16Unsigned},
        {"message placeholder", "W", 1, 5, 0, false, false, 0, 0, "MMMMM", CKSPointRec::e16Unsigned},
        {"unknown mode", "W", 7, 4, 0, false, false, 0, 0, "!Error!", CKSPointRec::e16Unsigned},
    };
    for (const Case& c : cases) {
        CWinObjPointInfo info(0, 0);
        CWinPropPointInfo& prop = info.m_PropPointInfo;
        prop.m_strPointTag = c.tag;
        prop.m_nDisplayKind = c.mode;
        prop.m_wWidth = c.width;
        prop.m_wPrecision = c.precision;
        prop.m_bLeadingZero = c.zero;
        prop.m_bPasswordField = c.password;
        // The case without a record finds no point here, so no value is set. It still has to give
        // the number 0, together with the type 0xFFFF.
        if (CRuntimePoint* point = draw.GetActivePoints()->Find(c.tag)) {
            // The value is stored as a float for float points and as a DWORD for the others,
            // including the bit and the 16-bit one.
            if (point->m_Record.m_DataType == CKSPointRec::eFloat)
                point->m_Value.Set<float>(c.floatValue);
            else
                point->m_Value.Set<DWORD>(c.wordValue);
        }
        CString text;
        // Starts at 0, a value different from 0xFFFF, so the call itself has to report a missing
        // record.
        unsigned short type = 0;
        draw.GetPointInfoText(&info, &text, type);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST_F(DrawText, PlaceholderAndFixedPointTexts)
{
    CString text;
    // Outside test mode the placeholder is simply one letter repeated to the length asked for.
    draw.GetDummyText(&text, 10);
    EXPECT_EQ(text, "TTTTTTTTTT");
    draw.m_bSimulate = 1;
    CString first, second;
    draw.GetDummyText(&first, 10);
    draw.GetDummyText(&second, 10);
    ASSERT_EQ(first.GetLength(), 10);
    // The position is kept in the renderer, so each call in test mode has a side effect: the
    // second text starts where the second character of the first one was.
    EXPECT_EQ(first.Mid(1), second.Left(9));  // the message moves on by one

    struct Case {
        float value;
        int decimals;
        const char* expected;
    };
    // The zero before the point is dropped, and without decimals the point goes too. As a float,
    // 12.345 is slightly above that value, so it rounds up to 12.35. The float nearest 1e20 has 21
    // digits before the point, more than a 64-bit integer can hold.
    for (const Case& c : std::vector<Case>{{-2.5f, 1, "-2.5"}, {0.5f, 1, ".5"}, {7.0f, 0, "7"}, {0.05f, 2, ".05"},
                                          {12.345f, 2, "12.35"},
                                          {1e20f, 1, "100000002004087734272.0"}}) {
        CDrawScreen::GetStringFromFloat(&text, c.value, c.decimals);
        EXPECT_EQ(text, c.expected) << c.value;
    }
}

TEST_F(DrawText, StaticTextFrameAllowsForItalics)
{
    CWinObjStaticText text(10, 10);
    text.m_PropStaticText.m_strText = "Pump";
    Use(text.m_PropFill);
    text.m_PropFill.m_ColourA = kInk;
    DrawAll(text);
    // Selected again so that the measurement uses this object's font.
    draw.SelectFont(&text);
    const QSize size = CPixelCanvas::MeasureText(draw.CreateObjectFont(), "Pump");
    EXPECT_EQ(text.m_WorkRect, CRect(90, 30, 90 + size.width(), 30 + size.height()));
    const CRect ink = InkBox(kInk);
    EXPECT_FALSE(ink.IsRectEmpty());
    EXPECT_TRUE(CRect(text.m_WorkRect).PtInRect(ink.TopLeft()));

    // Removes the upright text before the italic one is drawn in the same place.
    Clear();
    Use(text.m_PropFont);
    text.m_PropFont.m_strFaceName = "Arial";
    text.m_PropFont.m_nHeight = 14;
    text.m_PropFont.m_bItalic = true;
    DrawAll(text);
    draw.SelectFont(&text);
    const QSize italic = CPixelCanvas::MeasureText(draw.CreateObjectFont(), "Pump");
    // Slanted letters lean out of their measured width, so three quarters of the height are added,
    // in whole numbers: a height of 21 adds 63 / 4 = 15. The height itself stays as measured.
    EXPECT_EQ(text.m_WorkRect.Width(), italic.width() + italic.height() * 3 / 4);
    EXPECT_EQ(text.m_WorkRect.Height(), italic.height());
}

TEST_F(DrawText, NumbersSitInFixedCellsAndTextsAreMeasuredWhole)
{
    AddPoint("F", CKSPointRec::eFloat);
    // Shown as "12.5", exactly four characters, so no cell is left blank and each one must contain
    // ink.
    SetValue("F", 12.5f);
    CWinObjPointInfo info(10, 10);
    info.m_PropPointInfo.m_strPointTag = "F";
    info.m_PropPointInfo.m_wWidth = 4;
    info.m_PropPointInfo.m_wPrecision = 1;
    Use(info.m_PropFill);
    info.m_PropFill.m_ColourA = kInk;
    DrawAll(info);
    draw.SelectFont(&info);
    const QFont font = draw.CreateObjectFont();
    const QSize cell = CPixelCanvas::MeasureText(font, "0");
    // The bundled face at 14 points: a "0" is 11 x 21 pixels on every machine.
    EXPECT_EQ(cell, QSize(11, 21));
    EXPECT_EQ(info.m_WorkRect, CRect(90, 30, 90 + 4 * cell.width(), 30 + cell.height()));
    // Each character is centred in its own cell: the "." sits in the third.
    for (int i = 0; i < 4; ++i) {
        // With cells 11 pixels wide they start at 90, 101, 112 and 123. The font sets the "."
        // narrower than a digit, but here it takes a full cell.
        const CRect cellRect(90 + i * cell.width(), 30, 90 + (i + 1) * cell.width(), 30 + cell.height());
        bool inked = false;
        for (int y = cellRect.top; y < cellRect.bottom; ++y)
            for (int x = cellRect.left; x < cellRect.right; ++x)
                inked = inked || Pixel(x, y) == kInk;
        EXPECT_TRUE(inked) << "cell " << i;
    }
    // As a message text the same display is measured whole.
    info.m_PropPointInfo.m_nDisplayKind = 1;
    // Three placeholder letters are measured as one text instead of taking three cells of the
    // width of a "0".
    info.m_PropPointInfo.m_wWidth = 3;
    DrawAll(info);
    EXPECT_EQ(info.m_WorkRect.Width(), CPixelCanvas::MeasureText(font, "MMM").width());
}

TEST_F(DrawText, ErrorBoxMarksABrokenReferenceOnly)
{
    AddPoint("Good", CKSPointRec::e16Unsigned);
    for (const char* tag : {"Good", "Missing"}) {
        // The first object goes to (10, 10) and the second to (100, 100), far enough apart that
        // the error box of one cannot reach the other.
        const WORD at = screen.m_Objects.IsEmpty() ? 10 : 100;
        auto* info = new CWinObjPointInfo(at, at);
        info->m_PropPointInfo.m_strPointTag = tag;
        info->m_PropPointInfo.m_wWidth = 4;
        screen.m_Objects.AddTail(info);
    }
    draw.Redraw(&screen);
    auto* good = static_cast<CWinObjData*>(screen.m_Objects.GetHead());
    auto* missing = static_cast<CWinObjData*>(screen.m_Objects.GetTail());
    // The result is true when the reference is broken, not when it is valid.
    EXPECT_FALSE(draw.ValidateTags(good));
    EXPECT_TRUE(draw.ValidateTags(missing));
    // The box runs 8 pixels inside the frame, that is 2 inside the drawing.
    CRect box(missing->m_Rect);
    box.DeflateRect(8, 8);
    const COLORREF red = RGB(255, 0, 0), black = RGB(0, 0, 0);
    // Along the dotted line a pixel may fall on a red dot or on the black line in a gap, so both
    // colours are accepted.
    for (const POINT& p : std::vector<POINT>{{box.left, box.top}, {box.left + 1, box.top}, {box.left, box.top + 1}}) {
        const COLORREF c = Pixel(p.x, p.y);
        EXPECT_TRUE(c == red || c == black) << p.x << "," << p.y;
    }
    EXPECT_EQ(Pixel(box.left, box.top), red);  // the dotted red line on top
    EXPECT_EQ(Pixel(box.left - 1, box.top + 5), black);  // the wide black one beneath
    // A missing record shows the number 0.
    CString text;
    unsigned short type = 0;
    draw.GetPointInfoText(static_cast<CWinObjPointInfo*>(missing), &text, type);
    EXPECT_EQ(text, "   0");
}

}  // namespace
