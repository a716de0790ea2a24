// CLcdCtrl: properties, persistence, the adding methods and item positions.
#include "LcdCtrl.h"
#include "LcdFace.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

// Holds the contents of an LCD display widget and keeps its container informed when items move.
// The container adds texts, shapes, bitmaps and legends to separate lists, and an item number
// tells both the kind and the place within it. Setters change the state and ask for a repaint,
// while moves pass through ApplyPosition, which corrects the place, stores it and then emits a
// signal. SaveState and LoadState carry the properties only, so the items have to be added again
// by the container. Drag data names the item together with this control's own id, which a drop has
// to match.
const char* const CLcdCtrl::kItemMimeType = "application/x-vantrel-lcd-item";
const char* const CLcdCtrl::kOwnerMimeType = "application/x-vantrel-lcd-owner";

namespace {

constexpr quint32 kStateMagic = 0x4C434443;  // "LCDC"
// LoadState refuses another major number but does not compare the minor one, so a minor change may
// only append fields: whatever follows the known ones is left unread.
constexpr quint16 kStateMajor = 1;
constexpr quint16 kStateMinor = 0;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Col and Row from outside, held to 0 .. the grid bounds: every paint walks them.
short HeldColumns(int value) { return static_cast<short>(std::clamp<int>(value, 0, kMaxLcdColumns)); }
short HeldRows(int value) { return static_cast<short>(std::clamp<int>(value, 0, kMaxLcdRows)); }
// A COLORREF has no alpha, so a colour's transparency is lost here.
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

// The fresh id marks drags as coming from this very control, even among several in one window.
CLcdCtrl::CLcdCtrl(QWidget* parent) : QWidget(parent), m_owner(QUuid::createUuid())
{
    setAcceptDrops(true);
    // Mouse moves are reported without a pressed button too.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    ResetState();
    m_bModified = false;
}

CLcdCtrl::~CLcdCtrl() = default;

QSize CLcdCtrl::sizeHint() const
{
    return m_imgFace.isNull() ? QSize(240, 96) : m_imgFace.size();
}

// The held value may differ from the one given. SetModified runs even when nothing changed, so a
// container that only restores values has to allow for that.
void CLcdCtrl::SetCol(short value)
{
    m_nCol = HeldColumns(value);
    update();
    SetModified();
}

void CLcdCtrl::SetRow(short value)
{
    m_nRow = HeldRows(value);
    update();
    SetModified();
}

// The type is not part of SaveState, and LoadState leaves it as it is.
void CLcdCtrl::SetPanelType(short value)
{
    m_nPanelType = value;
    Rebuild();
}

// Sets the pair only; repainting and marking the change are left to the callers.
void CLcdCtrl::SetColors(COLORREF back, COLORREF fore)
{
    m_clrBack = back;
    m_clrFore = fore;
}

// Replaces both colours, so colours of one's own have to be set after this call, not before.
void CLcdCtrl::SetAllowEdit(short value)
{
    m_nAllowEdit = value;
    SetModified();
    // A read-only control shows a darker display.
    if (value != 0)
        SetColors(kEditBack, kEditFore);
    else
        SetColors(kReadOnlyBack, kReadOnlyFore);
    update();
}

void CLcdCtrl::SetCharacterSize(int value)
{
    m_nCharacterSize = value;
    SetModified();
}

QColor CLcdCtrl::GetBackColor() const { return ToQColor(m_clrBack); }

void CLcdCtrl::SetBackColor(const QColor& color)
{
    m_clrBack = FromQColor(color);
    SetModified();
    update();
}

QColor CLcdCtrl::GetForeColor() const { return ToQColor(m_clrFore); }

void CLcdCtrl::SetForeColor(const QColor& color)
{
    m_clrFore = FromQColor(color);
    SetModified();
    update();
}

// Restores an empty, editable display of 20 x 2. The items and the panel type stay; Clear removes
// the items.
void CLcdCtrl::ResetState()
{
    m_nCol = 20;
    m_nRow = 2;
    m_nAllowEdit = 1;
    m_strText.clear();
    SetColors(kEditBack, kEditFore);
    update();
}

// The order and the fixed widths of the fields are the format, and LoadState has to read them in
// the same way.
QByteArray CLcdCtrl::SaveState() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pinned so that the bytes do not depend on the Qt version in use; LoadState sets the same
    // one.
    out.setVersion(QDataStream::Qt_6_0);
    out << kStateMagic << kStateMajor << kStateMinor << qint16(m_nCol) << qint16(m_nRow) << qint16(m_nAllowEdit)
        << m_strText << quint32(m_clrBack) << quint32(m_clrFore);
    return data;
}

// Reads everything into locals first, so data that is foreign or cut short returns false and
// leaves the control unchanged.
bool CLcdCtrl::LoadState(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    qint16 col = 0, row = 0, allowEdit = 0;
    QString text;
    quint32 back = 0, fore = 0;
    in >> magic >> major >> minor;
    if (in.status() != QDataStream::Ok || magic != kStateMagic || major != kStateMajor)
        return false;
    in >> col >> row >> allowEdit >> text >> back >> fore;
    if (in.status() != QDataStream::Ok)
        return false;
    // The saved colours stand as they were saved, whatever AllowEdit says.
    m_nCol = HeldColumns(col);
    m_nRow = HeldRows(row);
    m_nAllowEdit = allowEdit;
    m_strText = text;
    // Only the three colour bytes are kept: 0x01FFFFFF becomes 0xFFFFFF.
    SetColors(back & 0xFFFFFF, fore & 0xFFFFFF);
    update();
    return true;
}

void CLcdCtrl::Clear()
{
    m_textItems.clear();
    m_regions.clear();
    m_boxes.clear();
    m_graphs.clear();
    m_legends.clear();
    m_bitmaps.clear();
    // The items are destroyed above, so no drag may go on holding a pointer to one.
    m_pDragText = nullptr;
    m_pDragBitmap = nullptr;
    m_bTrackerActive = false;
    update();
}

// A text's number is its place in the list, so the first one added is 0; numbers stay valid until
// Clear.
bool CLcdCtrl::AddText(short x, short y, const CString& text, short txtalign, const QString& shown)
{
    m_textItems.push_back(std::make_unique<CLcdTextItem>(x, y, text, txtalign, shown));
    update();
    return true;
}

void CLcdCtrl::AddExText(int x, int y, int expand, const CString& text, short txtalign, const QString& shown)
{
    // Fonts exist for the sizes 1 to Row only; the container is to keep the size
    // there, and a size from elsewhere is held to it.
    const int size = std::clamp(expand, 1, std::max<int>(m_nRow, 1));
    // With a Row of 4 an expand of 6 becomes 4. With a Row of 0 the upper bound is still 1, as
    // std::clamp needs bounds that do not cross.
    m_textItems.push_back(std::make_unique<CLcdExTextItem>(x, y, size, text, txtalign, shown));
    update();
    // On a graphic display anchors are dots, and the fitting to cells below does not apply.
    if (m_bGraphic)
        return;
    // An anchor that leaves no room for the enlarged characters is pulled back,
    // and the container learns the corrected place at once.
    CLcdTextItem& item = *m_textItems.back();
    CPoint anchor = item.m_ptAnchor;
    if (item.MoveToCell(anchor, m_nRow, m_nCol))
        emit PositionMoved(static_cast<short>(m_textItems.size() - 1), static_cast<short>(anchor.x),
                           static_cast<short>(anchor.y));
}

void CLcdCtrl::AddTouchRegion(short x1, short y1, short x2, short y2)
{
    m_regions.push_back({CRect(x1, y1, x2, y2), 0});
    update();
}

void CLcdCtrl::AddBoxShape(short x1, short y1, short x2, short y2, short pensize, short fillstyle)
{
    // Pen size and fill style share one value of the shape; for a bargraph the same value holds
    // the border flag and the type.
    m_boxes.push_back({CRect(x1, y1, x2, y2), SLcdShape::Pack(pensize, fillstyle)});
    update();
}

void CLcdCtrl::AddBargraph(short x1, short y1, short x2, short y2, short bShowBord, short iType)
{
    m_graphs.push_back({CRect(x1, y1, x2, y2), SLcdShape::Pack(bShowBord, iType)});
    update();
}

// Takes the item over; a null one is ignored and uses up no number.
void CLcdCtrl::AddBitmap(std::unique_ptr<SLcdBitmapItem> item)
{
    if (!item)
        return;
    m_bitmaps.push_back(std::move(item));
    update();
}

void CLcdCtrl::AddLegend(const CString& txtLegend)
{
    m_legends.push_back(txtLegend);
    update();
}

// `x1` is the key's index and `y1` its new state. An index outside the present keys is ignored.
void CLcdCtrl::SetFKeyState(short x1, short y1)
{
    if (x1 < 0 || x1 >= static_cast<int>(m_keyStates.size()))
        return;
    // A negative state is sign-extended: -1 is stored as 0xFFFFFFFF.
    m_keyStates[static_cast<size_t>(x1)] = static_cast<DWORD>(y1);
    update();
}

void CLcdCtrl::SetSnapMode(short nState)
{
    m_bSnap = nState != 0;
    update();
}

void CLcdCtrl::Redraw() { update(); }

// The pointer stays the control's own. It survives further additions, because the list holds
// pointers to the items, but not Clear.
const CLcdTextItem* CLcdCtrl::TextItem(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_textItems.size()))
        return nullptr;
    return m_textItems[static_cast<size_t>(n)].get();
}

// Turns an item number into its list and the index there: kFirstBox + 2 gives m_boxes and 2. The
// index is not checked against the list's size, which is up to the callers, and it is left unset
// when null is returned.
std::vector<SLcdShape>* CLcdCtrl::ShapeList(int item, int& index)
{
    if (lcd_item::IsRegion(item)) {
        index = item - lcd_item::kFirstRegion;
        return &m_regions;
    }
    if (lcd_item::IsBox(item)) {
        index = item - lcd_item::kFirstBox;
        return &m_boxes;
    }
    if (lcd_item::IsGraph(item)) {
        index = item - lcd_item::kFirstGraph;
        return &m_graphs;
    }
    return nullptr;
}

// Shapes are stored by value, so the pointer holds only until the next shape of that kind is added
// or the list is cleared.
const SLcdShape* CLcdCtrl::Shape(int n) const
{
    int index = 0;
    auto* list = const_cast<CLcdCtrl*>(this)->ShapeList(n, index);
    if (!list || index >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<size_t>(index)];
}

const SLcdBitmapItem* CLcdCtrl::Bitmap(int n) const
{
    if (!lcd_item::IsBitmap(n))
        return nullptr;
    const int kind = n >= lcd_item::kFirstDynamicBitmap ? 1 : 0;
    // Both kinds lie in one list, but each is numbered on its own. With the kinds 0, 1, 0 the
    // number kFirstStaticBitmap + 1 starts at position 1, counts the first, skips the second and
    // finds the third.
    int position = n - (kind ? lcd_item::kFirstDynamicBitmap : lcd_item::kFirstStaticBitmap);
    for (const auto& bitmap : m_bitmaps) {
        if ((bitmap->kind != 0 ? 1 : 0) != kind)
            continue;
        if (position-- == 0)
            return bitmap.get();
    }
    return nullptr;
}

// Moves one item and reports the place it really took. Shapes use all four sides of `rect`, texts
// and bitmaps its top left corner only. Shapes and texts are silent when nothing changed; a bitmap
// is reported each time.
void CLcdCtrl::ApplyPosition(int item, const CRect& rect)
{
    if (lcd_item::IsRectangleItem(item)) {
        int index = 0;
        auto* list = ShapeList(item, index);
        if (!list || index >= static_cast<int>(list->size()))
            return;
        CRect& stored = (*list)[static_cast<size_t>(index)].rect;
        CRect moved = rect;
        // -1 for both right and bottom means a move that keeps the size: a shape at 10, 10, 50, 30
        // moved to 20, 15 ends at 60, 35.
        if (moved.right == -1 && moved.bottom == -1) {
            moved.right = moved.left + stored.Width();
            moved.bottom = moved.top + stored.Height();
        }
        if (moved == stored)
            return;
        // Stored before the signal, so a handler that asks Shape sees the new place. The reference
        // is not used afterwards, since a handler may change the list.
        stored = moved;
        emit PositionMovedEx(static_cast<short>(item), static_cast<short>(moved.left), static_cast<short>(moved.top),
                             static_cast<short>(moved.right), static_cast<short>(moved.bottom));
        return;
    }
    if (lcd_item::IsText(item)) {
        if (item >= static_cast<int>(m_textItems.size()))
            return;
        CLcdTextItem& text = *m_textItems[static_cast<size_t>(item)];
        CPoint point = rect.TopLeft();
        // Positions are dots on a graphic display and character cells otherwise. The signal below
        // carries the item's own anchor, which may differ from the place asked for.
        const bool changed = m_bGraphic ? text.MoveToDot(point) : text.MoveToCell(point, m_nRow, m_nCol);
        if (changed)
            emit PositionMoved(static_cast<short>(item), static_cast<short>(text.m_ptAnchor.x),
                               static_cast<short>(text.m_ptAnchor.y));
        return;
    }
    auto* bitmap = const_cast<SLcdBitmapItem*>(Bitmap(item));
    if (!bitmap)
        return;
    const int x = std::max<int>(rect.left, 0), y = std::max<int>(rect.top, 0);
    // The far corner moves by the same distance, so it has to be worked out before left and top
    // change: left 10 and right 42 moved to 0 give 32.
    bitmap->right += x - bitmap->left;
    bitmap->bottom += y - bitmap->top;
    bitmap->left = x;
    bitmap->top = y;
    emit PositionMoved(static_cast<short>(item), static_cast<short>(x), static_cast<short>(y));
}

void CLcdCtrl::ApplyGroup()
{
    // Copied first: a handler may call back into the control while the series runs.
    const std::vector<SLcdGroupEntry> entries = m_group.Entries();
    for (const auto& entry : entries) {
        // A handler that asks for the current item during the series gets the one being reported;
        // afterwards the last entry stays current.
        m_nCurrentItem = entry.item;
        ApplyPosition(entry.item, entry.rect);
    }
    // The item number -1 tells the container that the series is complete; it comes even for an
    // empty group.
    emit PositionMoved(-1, 0, 0);
}

// Has to follow each change of the group or the current item, since the dump is made from both.
void CLcdCtrl::SelectionChanged() { m_strDump = m_group.Dump(m_nCurrentItem); }

// Gives the rectangle a group entry holds. A text on a character display has only its anchor, with
// zeros for the far corner; on a graphic display the far corner is converted from pixels to dots.
// Other items keep the rectangle passed in, and an unknown text gives an empty one.
CRect CLcdCtrl::EntryRect(int item, const CRect& farCorner) const
{
    if (lcd_item::IsText(item)) {
        const CLcdTextItem* text = TextItem(item);
        if (!text)
            return CRect();
        if (!m_bGraphic)
            return CRect(text->m_ptAnchor.x, text->m_ptAnchor.y, 0, 0);
        const CPoint end = ScreenToDot(text->m_rcPixels.BottomRight());
        return CRect(text->m_ptAnchor.x, text->m_ptAnchor.y, end.x, end.y);
    }
    return farCorner;
}

// Replaces the selection by one item, or by none for -1. The count of 0 is reported in both cases,
// as one highlighted item is not announced as a group.
void CLcdCtrl::Highlight(short item)
{
    m_group.RemoveAll();
    emit GroupCount(0);
    if (item != -1)
        m_group.Add(item, CRect());
    m_nCurrentItem = item;
    SelectionChanged();
    update();
}

void CLcdCtrl::AlignGroup(short iAlignmentType)
{
    // Handed over at each call, so the alignment works with the display's present size.
    m_group.SetArea(DisplayDotsWidth(), DisplayDotsHeight());
    m_group.Align(iAlignmentType);
    ApplyGroup();
    update();
}

std::unique_ptr<QMimeData> CLcdCtrl::MakeDragData(int item) const
{
    auto data = std::make_unique<QMimeData>();
    // A bitmap's number gets a "B" in front, while a text with number 3 is just "3". The plain
    // text format below carries the same characters.
    const QByteArray number = (lcd_item::IsBitmap(item) ? QByteArray("B") : QByteArray()) + QByteArray::number(item);
    data->setData(kItemMimeType, number);
    data->setData(kOwnerMimeType, m_owner.toByteArray());
    data->setText(QString::fromLatin1(number));
    return data;
}

bool CLcdCtrl::AcceptsDrop(const QMimeData* data) const
{
    // Only items dragged from this very control are moved by a drop; text from
    // any other source names no item of ours.
    return data && data->hasFormat(kItemMimeType) && data->data(kOwnerMimeType) == m_owner.toByteArray();
}

// The runner gets the drag data in a unique_ptr and so becomes its owner.
void CLcdCtrl::SetDragRunner(std::function<void(std::unique_ptr<QMimeData>, const QImage&, QPoint)> runner)
{
    m_dragRunner = std::move(runner);
}
