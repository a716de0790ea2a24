// The control filling, the images and the printed page of PlainvaleLcd.h.
#include "PlainvaleLcd.h"

#include "PlainvaleModel.h"

#include "LcdCtrl.h"
#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "records/KSScreenRec.h"
#include "database/image/ImageQt.h"
#include "larkpost/KSLog.h"
#include "propertyeditors/TextScreenProps.h"
#include "qtui/QtText.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <vector>

// The image name comes from a static object itself or from the first image of a dynamic one. A
// missing name, a null database or a failed read still gives an item, only with no picture in it,
// so callers need no null check.
std::unique_ptr<SLcdBitmapItem> MakeLcdBitmap(CDaoDatabase* database, const CString& panel, CGDIObjData& object)
{
    auto item = std::make_unique<SLcdBitmapItem>();
    CString image;
    if (auto* still = dynamic_cast<CStaticBitmapObjData*>(&object)) {
        image = still->m_strBitmap;
    } else if (auto* dynamic = dynamic_cast<CDynamicBitmapObjData*>(&object)) {
        // Marks the item as a dynamic image; a static one keeps the default kind.
        item->kind = 1;
        if (dynamic->m_lstItems.IsEmpty())
            KSLogMessage(KS_LOG_WARNING, "Plainvale: the dynamic image of '%s' at (%d, %d) has no images",
                         dynamic->m_strPointTag.GetString(), object.m_wX, object.m_wY);
        else
            image = dynamic->m_lstItems.GetHead()->m_strBitmap;
    }
    if (!image.IsEmpty()) {
        CKSImageRec record;
        record.m_TagName = image;
        record.m_PanelName = panel;
        // A null database counts as "not found", so it ends in the same warning as a failed read.
        const UINT code = database ? KSDBReadRecord(database, &record) : KSDB_READ_NOT_FOUND;
        if (code == KSDB_OK)
            item->bitmap = KSImageToQImage(record);
        else
            KSLogMessage(KS_LOG_WARNING, "Plainvale: the image '%s' of panel '%s' cannot be read (code %u)",
                         image.GetString(), panel.GetString(), code);
    }
    // The far corner follows from the picture's size: a 32 by 16 image at (10, 20) ends at (42,
    // 36). With no picture the width and height are 0, and the item shrinks to its top left point.
    item->left = object.m_wX;
    item->top = object.m_wY;
    item->right = object.m_wX + item->bitmap.width();
    item->bottom = object.m_wY + item->bitmap.height();
    return item;
}

// Turns display text into the characters to draw. Where the display text holds the shared
// placeholder SINGLE_SYMBOL_DISPLAY, the panel text at the same index tells which symbol is meant,
// and that symbol's font character replaces it. A code missing from the symbol table leaves the
// placeholder's character as it was.
QString ShownText(EScreenType type, const CString& display, const CString& panel)
{
    QString shown = LcdCharacters(display);
    // Only a text whose codes stand one for one beside its characters tells
    // which code a placeholder stands for.
    if (display.GetLength() != panel.GetLength())
        return shown;
    const std::vector<STextSymbol>& symbols = SingleSymbols(type);
    for (int i = 0; i < display.GetLength(); ++i) {
        // The cast matters where char is signed: a byte above 127 would otherwise compare as a
        // negative number.
        if (static_cast<unsigned char>(display[i]) != SINGLE_SYMBOL_DISPLAY)
            continue;
        const auto code = static_cast<unsigned char>(panel[i]);
        for (const STextSymbol& symbol : symbols)
            if (symbol.panel == code) {
                // The index i serves display, panel and shown alike, so this relies on
                // LcdCharacters giving one QChar per char.
                shown[i] = QChar(SymbolFontCharacter(symbol.shown));
                break;
            }
    }
    return shown;
}

// Rebuilds the control's content from the screen record. The control's panel type must be set
// beforehand, because it selects the symbol table for texts. The legends go in before the screen
// is looked at, so a null or empty screen still gets them.
void FillLcd(CLcdCtrl& lcd, CDaoDatabase* database, const CKSScreenRec* screen, const CString (&legends)[8])
{
    lcd.Clear();
    for (const CString& legend : legends)
        lcd.AddLegend(legend);
    if (!screen || screen->m_Objects.IsEmpty())
        return;
    const auto type = static_cast<EScreenType>(lcd.GetPanelType());
    // Entries that are not CGDIObjData drop out here; the rest keep their list order, which is the
    // order they are added to the control.
    std::vector<CGDIObjData*> objects;
    for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
        if (auto* object = dynamic_cast<CGDIObjData*>(screen->m_Objects.GetNext(pos)))
            objects.push_back(object);
    for (CGDIObjData* object : objects) {
        // Rectangles are handled first and leave the loop turn through continue, so they never
        // reach the text and image branches. One that is no touch, box or bargraph object adds
        // nothing.
        if (auto* rect = dynamic_cast<CRectObjData*>(object)) {
            const auto x1 = static_cast<short>(rect->m_wX), y1 = static_cast<short>(rect->m_wY);
            const auto x2 = static_cast<short>(rect->m_wRight), y2 = static_cast<short>(rect->m_wBottom);
            if (dynamic_cast<CTouchObjData*>(rect))
                lcd.AddTouchRegion(x1, y1, x2, y2);
            else if (auto* box = dynamic_cast<CBoxShapeObjData*>(rect))
                lcd.AddBoxShape(x1, y1, x2, y2, box->m_byPenSize, box->m_byFillStyle);
            else if (auto* graph = dynamic_cast<CGraphShapeObjData*>(rect))
                lcd.AddBargraph(x1, y1, x2, y2, graph->m_byShowBorder, graph->m_byBarType);
            continue;
        }
        // At least one of the two casts holds inside the branch below, so tag is not null whenever
        // text is false.
        const bool text = dynamic_cast<CTextObjData*>(object) != nullptr;
        auto* tag = dynamic_cast<CTagObjData*>(object);
        if (text || tag) {
            const short align = text ? static_cast<short>(static_cast<CTextObjData*>(object)->m_eAlign)
                                     : static_cast<short>(tag->m_eAlign);
            CString shown;
            DWORD expand = 1;
            // A nonzero result selects AddExText, which also takes the expand factor; otherwise
            // expand is unused.
            const bool extended = object->GetDisplayText(shown, expand) != 0;
            const QString characters =
                text ? ShownText(type, shown, static_cast<CTextObjData*>(object)->m_strTextPanel) : QString();
            if (extended)
                lcd.AddExText(object->m_wX, object->m_wY, static_cast<int>(expand), shown, align, characters);
            else
                lcd.AddText(static_cast<short>(object->m_wX), static_cast<short>(object->m_wY), shown, align,
                            characters);
        } else if (plainvale::KindOfObject(object) == plainvale::KindStaticImage ||
                   plainvale::KindOfObject(object) == plainvale::KindDynamicImage) {
            // The control takes over the item through the unique_ptr; its position already lies in
            // the item's corners.
            lcd.AddBitmap(MakeLcdBitmap(database, screen->m_PanelName, *object));
        }
    }
    lcd.update();
}

// Clears the state of the panel's keys first, then sets those the screen binds, so frames of a
// previously shown screen do not linger. A null screen leaves them cleared.
void SetKeyFrames(CLcdCtrl& lcd, const SPanelInfo& info, const CKSScreenRec* screen)
{
    const int keys = static_cast<int>(info.m_arrKeyRects.GetSize());
    for (int key = 0; key < keys; ++key)
        lcd.SetFKeyState(static_cast<short>(key), 0);
    if (!screen)
        return;
    for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
        if (auto* key = dynamic_cast<CFunctionKey*>(screen->m_Objects.GetNext(pos)))
            // Keys an uploaded screen binds beyond the panel model's have no frame to show.
            if (key->m_eKey >= 0 && key->m_eKey < keys)
                lcd.SetFKeyState(static_cast<short>(key->m_eKey), 1);
}

// Reduces the display area to two colours for printing; pixels outside it stay untouched.
void MakeBlackAndWhite(QImage& face, const CRect& display)
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Clipped to the image, as setPixel needs valid coordinates.
    const CRect d = display & CRect(0, 0, face.width(), face.height());
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x) {
            // QImage::pixel returns alpha in the top byte; the mask drops it so that the plain RGB
            // values below can match.
            const QRgb c = face.pixel(x, y) & 0xFFFFFF;
            // Counted from the unclipped display corner, which keeps the dot patterns fixed to the
            // display.
            const int col = x - display.left, row = y - display.top;
            // Colours not listed below print black. In a 4 by 4 block the bar fill sets 2 pixels
            // of 16, (0,0) and (2,2), while outlines set 4, so a straight outline prints as every
            // fourth pixel.
            bool dark = true;
            if (c == 0x617A5C || c == 0x7B8D75)  // the display's cell and background colours
                dark = false;
            else if (c == 0xFF0000)  // bar-graph fill
                dark = (col % 4 == 0 && row % 4 == 0) || (col % 4 == 2 && row % 4 == 2);
            else if (c == 0xFFFF1E)  // boxes and outlines
                dark = (col + row) % 4 == 0;
            face.setPixel(x, y, dark ? black : white);
        }
}

namespace {

// The panel picture at y; returns its height.
int PrintPicture(QPainter& painter, int y, const SPanelInfo& info, CLcdCtrl& lcd)
{
    const int pageWidth = painter.device()->width();
    // A whole-number scale, at least 1, that fits the picture into half the page: 9000 units and a
    // control 400 wide give 4500 / 400 = 11, so W is 4400 and the left margin L is 1100.
    const int s = std::max(1, (pageWidth / 2) / std::max(1, lcd.width()));
    const int W = lcd.width() * s, H = lcd.height() * s, L = W / 4;
    // A new QImage has undefined pixels, hence the fill. The face is copied at its own size and
    // made black and white before scaling, so a pattern dot grows into a block of s by s units.
    QImage face(lcd.FaceImage().size(), QImage::Format_RGB32);
    face.fill(Qt::white);
    lcd.CopyToMemDC(&face);
    const CRect D(info.m_rcDisplay);
    MakeBlackAndWhite(face, D);
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(L, y, W, H);
    const QRect target(L + s * D.left, y + s * D.top, s * D.Width(), s * D.Height());
    painter.drawImage(target, face, QRect(D.left, D.top, D.Width(), D.Height()));
    painter.setBrush(Qt::NoBrush);
    // Widened so the outline falls outside the image instead of over its edge pixels.
    painter.drawRect(target.adjusted(-1, -1, 2, 2));
    for (int k = 0; k < info.m_arrKeyRects.GetSize(); ++k) {
        const CRect& key = info.m_arrKeyRects[k];
        QRect r(L + key.left * s, y + key.top * s, key.Width() * s, key.Height() * s);
        painter.drawEllipse(r);
        // Moves the label a quarter of the key's height below the ellipse's centre.
        r.translate(0, r.height() / 4);
        painter.drawText(r, Qt::AlignCenter, QStringLiteral("F%1").arg(k + 1));
    }
    painter.restore();
    return H;
}

}  // namespace

// Here h is the line height in device units, and y is the top of the next line. A null lcd leaves
// out the picture.
void PrintPage(QPainter& painter, int h, const CKSScreenRec& screen, const SPanelInfo& info, CLcdCtrl* lcd)
{
    using plainvale::FitText;
    // On a printer, what does not fit below goes on a new page: a screen with many
    // keys and points prints on as many pages as its lines need, none is cut off.
    auto* pages = dynamic_cast<QPagedPaintDevice*>(painter.device());
    const int pageHeight = painter.device()->height();
    int y = 0;
    // Breaks the page before a line that would cross the bottom: with a page of 1000 and h of 30,
    // y = 980 starts a new page at 0. The y > 0 test keeps an oversized line from causing an empty
    // page.
    const auto room = [&](int height) {
        if (pages && y > 0 && y + height > pageHeight) {
            pages->newPage();
            y = 0;
        }
    };
    // Draws without moving y, so callers add the line height themselves. The ascent is added
    // because drawText takes the baseline.
    const auto line = [&](int x, const CString& text) {
        room(h);
        painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), ToQString(text));
    };
    line(0, FitText("Panel:", 15) + FitText(screen.m_PanelName, 50));
    y += h;
    line(0, FitText("Screen:", 15) + FitText(screen.m_TagName, 50));
    y += 2 * h;
    if (lcd)
        y += PrintPicture(painter, y, info, *lcd) + 2 * h;
    for (const plainvale::SPrintSection& section : plainvale::PrintSections(screen.m_Objects, info.m_eType)) {
        line(0, FitText(section.header, 50));
        y += h;
        for (const CString& text : section.lines) {
            line(h, text);
            y += h;
        }
        y += h;
    }
}

bool PrintPageToPdf(const CString& path, const CKSScreenRec& screen, const SPanelInfo& info, CLcdCtrl* lcd,
                    CString& error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(ToQString(screen.m_TagName));
    QPainter painter;
    // The printer's settings must be complete before begin, which opens the output; error is
    // written only when that fails.
    if (!painter.begin(&printer)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    // Set after begin, since begin resets the painter's font, and the line height below must be
    // measured at the printer's resolution.
    painter.setFont(font);
    PrintPage(painter, painter.fontMetrics().height(), screen, info, lcd);
    painter.end();
    return true;
}

// Prints without an editor window, through a temporary control that is never shown.
bool PrintScreenToPdf(CDaoDatabase* database, const CKSScreenRec& screen, EScreenType type, const CString& path,
                      CString& error)
{
    SPanelInfo info;
    info.SetPanelType(type);
    CLcdCtrl lcd;
    // Must come before FillLcd, which reads the type back from the control.
    lcd.SetPanelType(static_cast<short>(type));
    // An unshown control gets no layout, and PrintPicture derives its scale from this size.
    lcd.resize(lcd.sizeHint());
    static const CString noLegends[8];
    FillLcd(lcd, database, &screen, noLegends);
    SetKeyFrames(lcd, info, &screen);
    return PrintPageToPdf(path, screen, info, &lcd, error);
}
