// The control's properties and their persistence, the faces, the character
// grid and the painting of items, legends and key states.
#include "LcdFace.h"
#include "LcdPropPage.h"
#include "LcdTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Tests the control from outside: it sets properties or adds items, then reads values back or
// compares single pixels of Picture() with colours expected at known places. A global environment
// creates the application before the first test, as a widget cannot exist without it. The face
// tests get their control from MakeLcd with a panel type. CellShows takes the expected dots from
// the control's own font, so no letter shapes are written out here.
struct LcdApp : ::testing::Environment {
    void SetUp() override { kstest::App(); }
};
// The variable exists so that the call runs before main; GoogleTest owns and deletes the
// environment.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new LcdApp);

// The colours of a control that allows editing, the same values as in the defaults test below.
constexpr COLORREF kBack = RGB(123, 141, 117);
constexpr COLORREF kFore = RGB(97, 122, 92);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(LcdProperties, NewControlHasTheDefaults)
{
    CLcdCtrl ctrl;
    EXPECT_EQ(ctrl.GetCol(), 20);
    EXPECT_EQ(ctrl.GetRow(), 2);
    EXPECT_EQ(ctrl.GetAllowEdit(), 1);
    EXPECT_EQ(ctrl.GetPanelType(), 0);
    EXPECT_EQ(ctrl.GetCharacterSize(), 1);
    EXPECT_EQ(ctrl.GetBackColor(), QColor(123, 141, 117));
    EXPECT_EQ(ctrl.GetForeColor(), QColor(97, 122, 92));
    EXPECT_FALSE(ctrl.IsModified());
    // The model stays empty until the container sets the panel type.
    EXPECT_TRUE(ctrl.FaceImage().isNull());
    EXPECT_EQ(ctrl.property("Col").toInt(), 20);
    EXPECT_STREQ(ctrl.metaObject()->classInfo(ctrl.metaObject()->indexOfClassInfo("ProgID")).value(), "LCD.LcdCtrl.1");
}

TEST(LcdProperties, AllowEditSwitchesBetweenTheTwoColourPairs)
{
    CLcdCtrl ctrl;
    // Each channel of both colours is 30 lower when editing is off: 123, 141, 117 becomes 93, 111,
    // 87.
    ctrl.SetAllowEdit(0);
    EXPECT_EQ(ctrl.GetBackColor(), QColor(93, 111, 87));
    EXPECT_EQ(ctrl.GetForeColor(), QColor(67, 92, 62));
    EXPECT_TRUE(ctrl.IsModified());
    ctrl.SetAllowEdit(1);
    EXPECT_EQ(ctrl.GetBackColor(), QColor(123, 141, 117));
    EXPECT_EQ(ctrl.GetForeColor(), QColor(97, 122, 92));
}

TEST(LcdProperties, SavedStateLoadsIntoAnEqualControl)
{
    CLcdCtrl saved;
    // The order matters. A panel type brings its own grid, so columns and rows are set after it;
    // AllowEdit sets both colours, so the fore colour comes after that.
    saved.SetPanelType(3);
    saved.SetCol(12);
    saved.SetRow(3);
    saved.SetAllowEdit(0);
    saved.SetText("caption");
    saved.SetForeColor(QColor(1, 2, 3));
    saved.SetCharacterSize(2);
    CLcdCtrl loaded;
    ASSERT_TRUE(loaded.LoadState(saved.SaveState()));
    EXPECT_EQ(loaded.GetCol(), 12);
    EXPECT_EQ(loaded.GetRow(), 3);
    EXPECT_EQ(loaded.GetAllowEdit(), 0);
    EXPECT_EQ(loaded.GetText(), "caption");
    // Nobody set this colour directly: it is the one AllowEdit 0 brought, while the fore colour is
    // the later override.
    EXPECT_EQ(loaded.GetBackColor(), QColor(93, 111, 87));
    EXPECT_EQ(loaded.GetForeColor(), QColor(1, 2, 3));
    // Panel type and character size are not part of the saved state.
    EXPECT_EQ(loaded.GetPanelType(), 0);
    EXPECT_EQ(loaded.GetCharacterSize(), 1);
    // Comparing the bytes also covers saved values that have no check of their own above.
    EXPECT_EQ(loaded.SaveState(), saved.SaveState());
}

TEST(LcdProperties, ResetAndBadStateKeepTheDefaults)
{
    CLcdCtrl ctrl;
    const QByteArray defaults = ctrl.SaveState();
    EXPECT_FALSE(ctrl.LoadState(QByteArray("not a state")));
    // A state cut short by two bytes must be refused as a whole, leaving the control as it was.
    EXPECT_FALSE(ctrl.LoadState(defaults.left(defaults.size() - 2)));
    EXPECT_EQ(ctrl.SaveState(), defaults);
    ctrl.SetCol(5);
    ctrl.SetBackColor(Qt::red);
    ctrl.ResetState();
    EXPECT_EQ(ctrl.SaveState(), defaults);
}

TEST(LcdProperties, PropertyPageHasItsCaption)
{
    CLcdPropPage page;
    EXPECT_EQ(page.windowTitle(), "General");
    // Created without a parent, so the test has to delete it.
    std::unique_ptr<CLcdCtrl> ctrl(CreateLcdControl());
    EXPECT_EQ(ctrl->GetCol(), 20);
}

// One row per text panel type: the grid, its first cell and one key.
struct SFaceCase {
    short type;
    int columns, rows;
    // Width and height are the step from cell to cell, including the one pixel gap: type 0 paints
    // 10 x 20 pixels of its 11 x 21.
    int cellLeft, cellTop, cellWidth, cellHeight;  // the first painted cell
    bool legends;
};

TEST(LcdFace, CellsFillTheGridWithGapsInBackColour)
{
    const SFaceCase cases[] = {
        {0, 20, 2, 58, 23, 11, 21, false},
        {1, 20, 4, 65, 16, 10, 17, false},
        {2, 20, 4, 168, 26, 11, 17, true},
        {3, 40, 4, 78, 29, 10, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto ctrl = MakeLcd(c.type);
        EXPECT_EQ(ctrl->GetCol(), c.columns);
        EXPECT_EQ(ctrl->GetRow(), c.rows);
        EXPECT_FALSE(ctrl->IsGraphic());
        const QImage picture = ctrl->Picture();
        EXPECT_EQ(picture.size(), ctrl->size());
        int cells = 0;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                // For type 0, column 1 of row 1 starts at 58 + 11 = 69, 23 + 21 = 44. Its last
                // painted pixel is 78, 63, and the gaps lie at x 79 and y 64.
                const int x = c.cellLeft + col * c.cellWidth, y = c.cellTop + r * c.cellHeight;
                const bool filled = PixelAt(picture, x, y) == kFore &&
                                    PixelAt(picture, x + c.cellWidth - 2, y + c.cellHeight - 2) == kFore;
                const bool gaps = PixelAt(picture, x + c.cellWidth - 1, y) == kBack &&
                                  PixelAt(picture, x, y + c.cellHeight - 1) == kBack;
                // Adds one for a good cell, so a failure shows a single count and not a line for
                // every pixel.
                cells += filled && gaps;
            }
        EXPECT_EQ(cells, c.columns * c.rows);
        // The display's own corner lies outside the first cell and keeps the back colour.
        EXPECT_EQ(PixelAt(picture, ctrl->DisplayRect().left, ctrl->DisplayRect().top), kBack);
        // Fonts: one per size up to the rows, each a cell less one pixel.
        ASSERT_EQ(ctrl->Fonts().size(), static_cast<size_t>(c.rows));
        EXPECT_EQ(ctrl->Fonts()[0].Width(), c.cellWidth - 1);
        // The second font is size 2, so for type 0 it is 2 * 20 = 40 pixels high.
        EXPECT_EQ(ctrl->Fonts()[1].Height(), 2 * (c.cellHeight - 1));
    }
}

TEST(LcdFace, GraphicDisplaysShowNoCellsAndUseTheirOwnFonts)
{
    struct SCase {
        short type;
        int fontWidth, fontHeight;
        bool adore;
    };
    for (const SCase& c : {SCase{4, 11, 15, false}, SCase{5, 15, 15, true}, SCase{9, 11, 15, true}}) {
        SCOPED_TRACE(c.type);
        auto ctrl = MakeLcd(c.type);
        EXPECT_TRUE(ctrl->IsGraphic());
        const QImage picture = ctrl->Picture();
        const CRect d = ctrl->DisplayRect();
        // Samples every seventh pixel both ways; the assertion stops at the first wrong one.
        for (int y = d.top; y < d.bottom; y += 7)
            for (int x = d.left; x < d.right; x += 7)
                ASSERT_EQ(PixelAt(picture, x, y), kBack) << x << "," << y;
        EXPECT_EQ(ctrl->Fonts()[0].Width(), c.fontWidth);
        EXPECT_EQ(ctrl->Fonts()[0].Height(), c.fontHeight);
        EXPECT_EQ(ctrl->Fonts()[0].IsAdore(), c.adore);
    }
}

TEST(LcdFace, LegendsOnlyOnTypesTwoToFour)
{
    constexpr COLORREF kLegend = RGB(0, 145, 202);
    for (short type : {0, 1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(type);
        auto ctrl = MakeLcd(type);
        for (int i = 0; i < 9; ++i)
            ctrl->AddLegend("F1");
        const QImage picture = ctrl->Picture();
        const bool expected = type >= 2 && type <= 4;
        // Type 4 has its legends in other places than the smaller types.
        const POINT first = type == 4 ? POINT{4, 232} : POINT{7, 188};
        const POINT eighth = type == 4 ? POINT{180, 258} : POINT{168, 214};
        // This picture ends above the legend row, so there is no pixel to read; such a type must
        // be one without legends.
        if (picture.height() <= first.y + 9) {
            EXPECT_FALSE(expected);
            continue;
        }
        // The coloured field is 40 pixels wide: from x 7 it reaches 46, and 47 is already outside.
        EXPECT_EQ(PixelAt(picture, first.x + 39, first.y + 9) == kLegend, expected);
        EXPECT_EQ(PixelAt(picture, first.x + 40, first.y + 9) == kLegend, false);
        if (!expected)
            continue;
        EXPECT_EQ(PixelAt(picture, eighth.x + 39, eighth.y), kLegend);
        // White text over its black shadow: 'F' has its top bar in the first rows.
        EXPECT_EQ(PixelAt(picture, first.x, first.y), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(picture, first.x + 1, first.y + 9), kBlack);  // the shadow of the stem
    }
}

TEST(LcdFace, KeyStatesFrameTheKeysOutside)
{
    for (short type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(type);
        auto ctrl = MakeLcd(type);
        // The panel type is also the index into the model table.
        const CRect key0 = CRect(ks_panel_model::kModels[static_cast<size_t>(type)].keys.rects[0]);
        const CRect key1 = CRect(ks_panel_model::kModels[static_cast<size_t>(type)].keys.rects[1]);
        // Neighbouring keys get different states, so a frame drawn on the wrong key shows up.
        // State 3 has no frame.
        ctrl->SetFKeyState(0, 1);
        ctrl->SetFKeyState(1, 2);
        ctrl->SetFKeyState(2, 3);
        ctrl->SetFKeyState(99, 1);  // no such key: ignored
        ctrl->Clear();              // the states outlive the items
        const QImage picture = ctrl->Picture();
        // The frame lies just outside the key. As right and bottom of a CRect are already one past
        // it, a key from 10 to 30 is framed at 9 and at 30.
        EXPECT_EQ(PixelAt(picture, key0.left - 1, key0.top - 1), RGB(192, 192, 0));
        EXPECT_EQ(PixelAt(picture, key0.right, key0.bottom), RGB(192, 192, 0));
        EXPECT_NE(PixelAt(picture, key0.right + 1, key0.bottom), RGB(192, 192, 0));
        EXPECT_EQ(PixelAt(picture, key1.left - 1, key1.bottom), RGB(192, 0, 0));
        const CRect key2 = CRect(ks_panel_model::kModels[static_cast<size_t>(type)].keys.rects[2]);
        // Without a frame the pixel must still be that of the bare face.
        EXPECT_EQ(PixelAt(picture, key2.left - 1, key2.top - 1), PixelAt(ctrl->FaceImage(), key2.left - 1, key2.top - 1));
    }
}

// The ink of one character as the font draws it, compared with a cell's pixels.
bool CellShows(const QImage& picture, const CRect& cell, const CLcdFont& font, char16_t ch)
{
    const auto glyph = font.Glyph(ch);
    for (int y = 0; y < font.Height(); ++y)
        for (int x = 0; x < font.Width(); ++x) {
            const bool ink = PixelAt(picture, cell.left + x, cell.top + y) == kBlack;
            // The glyph is stored row by row. Ink must be black and the rest must not be, so this
            // works for unselected text only.
            if (ink != glyph[static_cast<size_t>(y * font.Width() + x)])
                return false;
        }
    return true;
}

TEST(LcdFace, RightAlignedTextEndsLeftOfItsAnchor)
{
    struct SCase {
        int anchor;
        const char* shown;  // the characters of columns 0..4
    };
    // With its anchor at 5 the text fills columns 0 to 4. At 3 it would begin at column -2, so A
    // and B are cut off and CDE stands in columns 0 to 2.
    for (const SCase& c : {SCase{5, "ABCDE"}, SCase{3, "CDE  "}}) {
        SCOPED_TRACE(c.anchor);
        auto ctrl = MakeLcd(0);
        ASSERT_TRUE(ctrl->AddText(static_cast<short>(c.anchor), 0, "ABCDE", 2));
        const QImage picture = ctrl->Picture();
        for (int column = 0; column < 5; ++column)
            EXPECT_TRUE(CellShows(picture, ctrl->CellGrid().Cell(column, 0), ctrl->Fonts()[0],
                                  static_cast<unsigned char>(c.shown[column])))
                << column;
        // The anchor's own column stays empty for case 5, and nothing spills over in case 3.
        EXPECT_TRUE(CellShows(picture, ctrl->CellGrid().Cell(5, 0), ctrl->Fonts()[0], ' '));
    }
}

// The characters the fixed strings' symbol lists put into a text: code page 1252
// (within the text) and the panels' own symbols (single symbols). Each has a
// glyph of its own, none the outlined box, no two alike.
TEST(LcdFont, SymbolListCharactersHaveGlyphsOfTheirOwn)
{
    QString characters = LcdCharacters(
        "\xA2\xA3\xA5\xF7\xB0\xB5\xB7\x97\xE4\xF1\xF6\xFC\xDE\xA4\xAB\xBB\xAC\xB1\xB2\xA7\xB6\xBC\xBD\xD8\xC4"
        "\xC3\xC6\xC7\xC9\xD1\xD6\xDC\xE2\xE1\xE0\xE3\xE6\xE7\xEA\xEB\xE9\xE8\xEE\xEF\xED\xEC\xF4\xF3\xF2"
        "\xFB\xFA\xF9\xFF");
    characters += QString::fromUtf8("→←αβεσρ√ιθ∞Ω∏♥♦♣♠↑↓↔ΔΓγΦδ∈∩≡≥≤⌠⌡≈∑");
    const CLcdFont font(5, 7, false);
    // A control character has no glyph, so this is the box to compare with.
    const auto missing = font.Glyph(u'\x01');
    for (int i = 0; i < characters.size(); ++i) {
        const char16_t ch = characters.at(i).unicode();
        SCOPED_TRACE(QString(characters.at(i)).toStdString());
        EXPECT_TRUE(CLcdFont::HasGlyph(ch));
        EXPECT_NE(font.Glyph(ch), missing);
        // Comparing with the earlier characters alone covers each pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(font.Glyph(ch), font.Glyph(characters.at(j).unicode())) << QString(characters.at(j)).toStdString();
    }
    // Every character of code page 1252 has its glyph; the five codes the page
    // leaves undefined and the control characters draw as the box.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        // A string of one byte, since LcdCharacters takes text and not a single code.
        const char one[2] = {static_cast<char>(byte), 0};
        const char16_t ch = LcdCharacters(one).at(0).unicode();
        const bool undefined = byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(CLcdFont::HasGlyph(ch), !undefined) << byte;
    }
}

// A text draws its bytes as code page 1252 characters, or as the characters the
// container gives for them (a panel symbol in place of its placeholder 0x87), on
// character and graphic displays alike; what the control draws, it also copies
// out for the printed page.
TEST(LcdFace, TextsDrawCodePage1252AndTheSymbolsTheContainerGives)
{
    const struct {
        short type;
        // A literal is split after an escape that a C follows, because the C would otherwise be
        // read as one more hex digit.
        const char* text;
        QString shown;   // given by the container; empty for none
        QString drawn;   // the characters expected in the cells
    } cases[] = {
        {1, "25\xB0" "C \xB5\xB1\xA3\xE4\xF6\xFC", QString(), QString::fromUtf8("25°C µ±£äöü")},
        {1, "\x87", QString::fromUtf8("α"), QString::fromUtf8("α")},
        {1, "\x87", QString(), QString::fromUtf8("‡")},
        {1, "A\x87", QString::fromUtf8("A→"), QString::fromUtf8("A→")},
        {1, "A\x87", QString::fromUtf8("→"), QString::fromUtf8("A‡")},  // not one for each byte: ignored
        {4, "\xB0" "C\x87", QString::fromUtf8("°C∞"), QString::fromUtf8("°C∞")},
        {9, "\xC4\xD6\xDC\x80", QString(), QString::fromUtf8("ÄÖÜ€")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn.toStdString());
        auto ctrl = MakeLcd(c.type);
        // Graphic displays take their text through AddExText, here at size 1; both calls pass the
        // container's characters last.
        if (ctrl->IsGraphic())
            ctrl->AddExText(0, 0, 1, c.text, 0, c.shown);
        else
            ctrl->AddText(0, 0, c.text, 0, c.shown);
        QImage printed;
        // The copy and the picture are both checked, so that print and screen cannot drift apart.
        ctrl->CopyToMemDC(&printed);
        const CLcdFont& font = ctrl->Fonts()[0];
        // On a graphic display characters stand at the display width divided by the columns, which
        // can be wider than the glyph: 480 / 30 = 16 on type 5, where the font is 15 wide.
        const int advance = ctrl->DisplayRect().Width() / ctrl->GetCol();
        for (int i = 0; i < c.drawn.size(); ++i) {
            // CellShows reads just the left and top, so the size can stay zero.
            const CRect cell = ctrl->IsGraphic() ? CRect(ctrl->DisplayRect().left + i * advance, ctrl->DisplayRect().top, 0, 0)
                                                 : ctrl->CellGrid().Cell(i, 0);
            EXPECT_TRUE(CellShows(printed, cell, font, c.drawn.at(i).unicode())) << i;
            EXPECT_TRUE(CellShows(ctrl->Picture(), cell, font, c.drawn.at(i).unicode())) << i;
        }
    }
}

TEST(LcdFace, SelectedTextIsWhiteAndTextOutsideTheGridIsClipped)
{
    auto ctrl = MakeLcd(0);
    EXPECT_TRUE(ctrl->AddText(30, 5, "X", 0));  // outside the grid: accepted, drawn nowhere
    ctrl->AddText(0, 1, "I", 0);
    // Item 1 is the "I": the text outside the grid was accepted and so holds number 0.
    ctrl->Highlight(1);
    const QImage picture = ctrl->Picture();
    const CRect cell = ctrl->CellGrid().Cell(0, 1);
    const auto glyph = ctrl->Fonts()[0].Glyph('I');
    int white = 0, inkDots = 0;
    for (int y = 0; y < ctrl->Fonts()[0].Height(); ++y)
        for (int x = 0; x < ctrl->Fonts()[0].Width(); ++x) {
            inkDots += glyph[static_cast<size_t>(y * ctrl->Fonts()[0].Width() + x)];
            white += PixelAt(picture, cell.left + x, cell.top + y) == RGB(255, 255, 255);
        }
    // Guards the next check, which would also hold for an empty glyph.
    EXPECT_GT(inkDots, 0);
    // Equal counts mean that the ink is white and the ground is not.
    EXPECT_EQ(white, inkDots);
}

TEST(LcdFace, BitmapsAreCutAtTheDisplayEdge)
{
    auto ctrl = MakeLcd(4);  // 240 x 64 dots
    auto item = std::make_unique<SLcdBitmapItem>();
    // At 236, 60 on 240 x 64 dots, 4 x 4 of the bitmap's 10 x 10 dots are inside. A dot is two
    // pixels wide and high, so they start at pixel 472, 120.
    item->left = 236;
    item->top = 60;
    item->right = 246;
    item->bottom = 70;
    item->bitmap = QImage(10, 10, QImage::Format_RGB32);
    item->bitmap.fill(Qt::white);
    ctrl->AddBitmap(std::move(item));
    // A null item has to be tolerated.
    ctrl->AddBitmap(nullptr);
    const QImage picture = ctrl->Picture();
    const CRect d = ctrl->DisplayRect();
    EXPECT_EQ(PixelAt(picture, d.left + 472, d.top + 120), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(picture, d.right - 1, d.bottom - 1), RGB(255, 255, 255));
    // Just right of the display the face must show through, not the rest of the bitmap.
    EXPECT_EQ(PixelAt(picture, d.right, d.bottom - 1), PixelAt(ctrl->FaceImage(), d.right, d.bottom - 1));
    EXPECT_EQ(PixelAt(picture, d.left + 470, d.top + 120), kBack);
}

TEST(LcdFace, SnapDotsMarkTheGridCorners)
{
    auto ctrl = MakeLcd(5);
    ctrl->SetSnapMode(1);
    const QImage picture = ctrl->Picture();
    const CRect d = ctrl->DisplayRect();  // 480 x 256 with 30 x 16 characters: every 16 pixels
    EXPECT_EQ(PixelAt(picture, d.left, d.top), kBlack);
    EXPECT_EQ(PixelAt(picture, d.left + 16, d.top + 16), kBlack);
    // Halfway between two grid corners there is no dot.
    EXPECT_EQ(PixelAt(picture, d.left + 8, d.top + 16), kBack);
    ctrl->SetSnapMode(0);
    EXPECT_EQ(PixelAt(ctrl->Picture(), d.left + 16, d.top + 16), kBack);
}

TEST(LcdFace, SwitchingTypesRebuildsAndTheBuiltInFaceStandsInForNone)
{
    auto ctrl = MakeLcd(5);
    ctrl->SetPanelType(2);
    EXPECT_FALSE(ctrl->IsGraphic());
    EXPECT_EQ(ctrl->GetCol(), 20);
    EXPECT_EQ(ctrl->GetRow(), 4);
    // With no panel the control shows the built-in face and has no fonts, yet counts as ready and
    // can be painted.
    ctrl->SetPanelType(-1);
    EXPECT_EQ(ctrl->FaceImage(), BuiltInLcdFace());
    EXPECT_TRUE(ctrl->Fonts().empty());
    EXPECT_TRUE(ctrl->IsReady());
    EXPECT_FALSE(ctrl->Picture().isNull());
}

TEST(LcdFace, CopyToMemDcDrawsTheContentsAndIgnoresNull)
{
    auto ctrl = MakeLcd(3);
    // Must return without drawing.
    ctrl->CopyToMemDC(nullptr);
    QImage image;
    ctrl->CopyToMemDC(&image);
    ASSERT_EQ(image.size(), ctrl->FaceImage().size());
    // The corner of the first cell of type 3, as in the table of SFaceCase.
    EXPECT_EQ(PixelAt(image, 78, 29), kFore);
}

}  // namespace
