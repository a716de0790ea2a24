// The panel view of PlainvaleView.h.
#include "PlainvaleView.h"

#include "PlainvaleDoc.h"
#include "PlainvaleFrame.h"
#include "HostProtocol.h"

#include "LcdCtrl.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "screenobjects/ShapeItems.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <array>

using namespace plainvale;

// Turns what the LCD control reports into changes of the document's screen, and runs the context
// menus and the property sheet for items and function keys. A handler first checks that the window
// may be edited, then changes the object list, refills the control, rebuilds the summary and marks
// the document modified. Places the control reports while it is being filled are queued and stored
// later by ApplyDeferredMoves. The property pages are members reused by each sheet: BuildItemPages
// and OnProperties load them, and OnPropertiesApplied copies them back. The context, item and key
// members tell which target a sheet or menu belongs to, so they must be set before OnProperties
// runs.
CZELScreenPanelView::CZELScreenPanelView(CZELScreenFrame* frame)
    : QWidget(frame),
      m_pFrame(frame),
      m_TextProp(&frame->PanelInfo()),
      m_TextSizeProp(&frame->PanelInfo()),
      m_TagSizeProp(&frame->PanelInfo())
{
    // The drive-out object leaves its values to the caller; every sheet presets them.
    m_DriveoutProp.m_bDataWrite = 1;
    // Set here so that the page holds defined limits before BuildItemPages loads a tag's own.
    m_DriveoutProp.m_fLowLimit = 0.0f;
    m_DriveoutProp.m_fHighLimit = 0.0f;
    setObjectName(QString::number(0xE900));
    m_pLcd = new CLcdCtrl(this);
    m_pLcd->setObjectName(QStringLiteral("18003"));
    // Without tracking, Qt sends mouse moves only while a button is down, and the position display
    // would stand still. The filter installed next picks those moves up.
    m_pLcd->setMouseTracking(true);
    m_pLcd->installEventFilter(this);
    // Both ends are QObjects, so Qt drops these connections when either the control or the view
    // goes.
    connect(m_pLcd, &CLcdCtrl::EnteredCell, this, &CZELScreenPanelView::OnEnteredCell);
    connect(m_pLcd, &CLcdCtrl::ButtonPressed, this, &CZELScreenPanelView::OnButtonPressed);
    connect(m_pLcd, &CLcdCtrl::PositionMoved, this, &CZELScreenPanelView::OnPositionMoved);
    connect(m_pLcd, &CLcdCtrl::PositionMovedEx, this, &CZELScreenPanelView::OnPositionMovedEx);
    connect(m_pLcd, &CLcdCtrl::ItemSelected, this, &CZELScreenPanelView::OnItemSelected);
    connect(m_pLcd, &CLcdCtrl::KeyUp, this, &CZELScreenPanelView::OnKeyUp);
    connect(m_pLcd, &CLcdCtrl::OverFunctionKey, this, &CZELScreenPanelView::OnOverFunctionKey);
    connect(m_pLcd, &CLcdCtrl::AreaSelected, this, &CZELScreenPanelView::OnAreaSelected);
    connect(m_pLcd, &CLcdCtrl::BoxSelected, this, &CZELScreenPanelView::OnBoxSelected);
    connect(m_pLcd, &CLcdCtrl::GraphSelected, this, &CZELScreenPanelView::OnGraphSelected);
    connect(m_pLcd, &CLcdCtrl::GroupCount, this, &CZELScreenPanelView::OnGroupCount);
}

CZELScreenPanelView::~CZELScreenPanelView()
{
    // The sheet's callback reaches this view: it goes first.
    m_pAssociation.reset();
    DiscardOutputs();
}

// Frees what the pages produced and nobody took over. Both pointers are null afterwards, so a
// second call does nothing and the next sheet starts without leftovers.
void CZELScreenPanelView::DiscardOutputs()
{
    // The returned owner is not kept, so an operation the page made is deleted right here.
    TakeKeyResult(m_KeyProp);
    delete m_DynamicProp.m_pItems;
    m_DynamicProp.m_pItems = nullptr;
}

// The document gets the control so that it can refill it. Null is accepted and leaves the view
// without a document, a state the event handlers test for.
void CZELScreenPanelView::SetDocument(CZELScreenDoc* doc)
{
    m_pDoc = doc;
    if (m_pDoc)
        m_pDoc->SetLcd(m_pLcd);
}

// The test for everything that changes the screen. Showing a function key's properties does not
// use it, so keys can still be looked at in a read-only window.
bool CZELScreenPanelView::Writable() const
{
    return m_pDoc && m_pDoc->m_bEditable && !m_pDoc->m_bReadOnly;
}

void CZELScreenPanelView::OnInitialUpdate()
{
    if (!m_pDoc)
        return;
    // Editing stays off until the panel type is set, so handlers that test for it ignore what the
    // control reports in the meantime.
    m_pDoc->m_bEditable = false;
    m_pDoc->m_bPanelKnown = true;
    CZELSimple* record = m_pDoc->m_pRecord;
    m_pDoc->m_bReadOnly = record && record->readOnly;
    // Comes before the resize below, as the size hint is asked for after the control knows its
    // panel.
    m_pLcd->SetPanelType(static_cast<short>(m_pDoc->m_eType));
    // Without a known panel type the window opens but takes no edits, menus or sheets.
    if (m_pDoc->m_eType == EScreenType::eNone) {
        m_pDoc->m_bEditable = false;
        m_pDoc->m_bPanelKnown = false;
    } else {
        m_pDoc->m_bEditable = true;
    }
    m_pLcd->resize(m_pLcd->sizeHint());
    resize(m_pLcd->size());
    setMinimumSize(m_pLcd->size());
    m_pLcd->SetAllowEdit(m_pDoc->m_bReadOnly ? 0 : 1);
    if (!m_pDoc->m_bReadOnly) {
        // The saved grid choice is applied only where items can be moved; 0 is used when nothing
        // was saved.
        m_nSnap = static_cast<int>(m_pFrame->Profile().GetInt("Grid", "GridSelect", 0));
        m_pLcd->SetSnapMode(static_cast<short>(m_nSnap));
    }
    m_pDoc->UpdateSummary();
    m_pDoc->RefreshLcd();
}

// Needs a document, which the callers have checked. The modified mark comes last, so the control
// and the summary already show the new state when it is set.
void CZELScreenPanelView::AfterChange(bool refresh)
{
    if (refresh)
        m_pDoc->RefreshLcd();
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
}

// Places the item prepared in the document's pending fields at the clicked cell or dot. The object
// goes to the end of the list, so the numbers of existing items do not change.
void CZELScreenPanelView::OnEnteredCell(short x, short y)
{
    if (!Writable() || !m_pDoc->GetScreen())
        return;
    CZELScreenDoc& d = *m_pDoc;
    // Types from 4 up use the extended text and tag classes, which also carry a character size.
    const bool extended = static_cast<int>(d.m_eType) >= 4;
    const auto wx = static_cast<WORD>(x), wy = static_cast<WORD>(y);
    const auto align = static_cast<CTagObjData::ETagAlign>(d.m_eAlign);
    COperationObj* made = nullptr;
    switch (m_nPendingKind) {
    case PendingText:
        made = extended ? new CTextObjDataEx(d.m_strDisplayText, wx, wy, d.m_nCharacterSize, d.m_eAlign, d.m_strPanelText)
                        : new CTextObjData(d.m_strDisplayText, wx, wy, COperationObj::eText, d.m_eAlign, d.m_strPanelText);
        break;
    case PendingValue:
    case PendingMessage:
    case PendingTagName: {
        // Relies on the three pending tag kinds standing in the order of the tag types and one
        // higher, so both enumerations must keep that order.
        const auto kind = static_cast<CTagObjData::ETagType>(m_nPendingKind - 1);
        if (extended)
            made = new CTagObjDataEx(kind, d.m_strPointName, wx, wy, static_cast<WORD>(d.m_nWidth),
                                     static_cast<WORD>(d.m_nPrecision), d.m_nCharacterSize, align, d.m_nDriveMode,
                                     d.m_fLowLimit, d.m_fHighLimit, d.m_byLeadingZero);
        else
            made = new CTagObjData(kind, d.m_strPointName, wx, wy, static_cast<WORD>(d.m_nWidth),
                                   static_cast<WORD>(d.m_nPrecision), COperationObj::eTag, align, d.m_nDriveMode,
                                   d.m_fLowLimit, d.m_fHighLimit, d.m_byLeadingZero);
        break;
    }
    case PendingImage: made = new CStaticBitmapObjData(d.m_strPointName, wx, wy); break;
    case PendingDynamic: {
        auto* image = new CDynamicBitmapObjData(d.m_strPointName, wx, wy);
        if (d.m_pImages) {
            // Each entry is unlinked from the document's list before it joins the new object, so
            // it has one owner at a time. The emptied list is then dropped.
            while (!d.m_pImages->IsEmpty())
                image->m_lstItems.AddTail(d.m_pImages->RemoveHead());
            d.m_pImages.reset();
        }
        made = image;
        break;
    }
    // With nothing pending a click adds no object and leaves the document unmodified.
    default: return;
    }
    d.GetScreen()->m_Objects.AddTail(made);
    AfterChange();
    // Puts the control back to the normal size for the next placement.
    m_pLcd->SetCharacterSize(1);
}

// Button 2 opens the key's menu. Button 0 matters only while a sheet is open: the sheet then
// switches to the pressed key. The test leaves out the read-only flag on purpose, since a key may
// be shown there; applying is refused in OnPropertiesApplied.
void CZELScreenPanelView::OnButtonPressed(short key, short kind, int, int)
{
    if (!m_pDoc || !m_pDoc->m_bEditable || !m_pDoc->m_bPanelKnown)
        return;
    if (kind == 2) {
        m_nKey = key;
        m_nButton = 2;
        m_eContext = ContextKey;
        PostContextMenu();
    } else if (kind == 0 && IsSheetOpen()) {
        m_nKey = key;
        m_nButton = 0;
        m_eContext = ContextKey;
        OnProperties();
    }
}

// The pair of -1 tells the model that no far corner was reported, so a rectangle keeps its size
// and moves as a whole.
void CZELScreenPanelView::OnPositionMoved(short item, short x, short y) { OnPositionMovedEx(item, x, y, -1, -1); }

void CZELScreenPanelView::OnPositionMovedEx(short item, short x, short y, short right, short bottom)
{
    if (!Writable())
        return;
    // Stands before the test for negative items, so that notices arriving during a fill are queued
    // as well. Storing at once would change objects while the control is still being filled from
    // them.
    if (m_pDoc->IsRefreshing()) {
        m_DeferredMoves.push_back({item, x, y, right, bottom});
        return;
    }
    // A negative item is the control's notice that items moved and names no object, so only the
    // summary and the modified mark follow.
    if (item < 0) {
        m_pDoc->UpdateSummary();
        m_pDoc->SetModified();
        return;
    }
    m_pDoc->MoveItem(item, x, y, right, bottom);
}

void CZELScreenPanelView::ApplyDeferredMoves()
{
    std::vector<SMove> moves;
    // The queue is emptied in one step, before the access test. Moves reported from here on
    // collect in a fresh list and cannot disturb the loop, and in a read-only window the old ones
    // are dropped.
    moves.swap(m_DeferredMoves);
    if (!Writable())
        return;
    // The control clamped these while it was filled: storing one changes the
    // host's screen record, so the host hears of it as of any other edit.
    const auto place = [](const CGDIObjData* object) {
        const auto* rect = dynamic_cast<const CRectObjData*>(object);
        return std::array<int, 4>{object->m_wX, object->m_wY, rect ? rect->m_wRight : 0, rect ? rect->m_wBottom : 0};
    };
    bool changed = false;
    for (const SMove& m : moves) {
        changed = changed || m.item < 0;  // the control's notice that items moved
        const CGDIObjData* object = m.item >= 0 ? m_pDoc->ObjectOfItem(m.item) : nullptr;
        if (!object)
            continue;
        const std::array<int, 4> before = place(object);
        m_pDoc->MoveItem(m.item, m.x, m.y, m.right, m.bottom);
        // Compares all four coordinates, so a report that repeats the stored place does not mark
        // the document. An item at (5, 0) reported again at (5, 0) changes nothing; one clamped
        // from 250 to 239 does.
        changed = changed || place(object) != before;
    }
    // The control is not refilled here: the places came from it, and another fill could bring the
    // same reports again.
    if (changed) {
        m_pDoc->UpdateSummary();
        m_pDoc->SetModified();
    }
}

// The host gets a pointer into a local string, valid only until this method returns.
void CZELScreenPanelView::SendStatus(UINT text)
{
    const CString status = PlainvaleString(text);
    SendHostMessage(AfxGetMainHostWindow(), CMUPDATESTATUSBAR, reinterpret_cast<WPARAM>(status.GetString()), 0);
}

// Button 0 selects, and an open sheet follows the selection; button 2 opens the menu; button 3
// goes straight to the properties. Only button 0 sets the selected item, the one that the arrow
// and Delete keys act on.
void CZELScreenPanelView::OnItemSelected(short item, short button)
{
    if (!Writable() || !m_pDoc->m_bPanelKnown)
        return;
    switch (button) {
    case 0:
        m_pDoc->m_nSelectedItem = item;
        if (!IsSheetOpen()) {
            SendStatus(32796);
        } else {
            m_nItem = item;
            m_eContext = ContextItem;
            OnProperties();
        }
        break;
    case 2:
        m_nButton = 2;
        m_nItem = item;
        m_eContext = ContextItem;
        PostContextMenu();
        break;
    case 3:
        m_nItem = item;
        m_eContext = ContextItem;
        OnProperties();
        break;
    default: break;
    }
}

// No is the default button, so pressing Enter by habit deletes nothing. Any answer other than Yes
// counts as a refusal.
bool CZELScreenPanelView::ConfirmDelete()
{
    return GetUiServices().MessageBox(PlainvaleString(61295), PlainvaleString(61296),
                                      MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// Arrow keys move the selected item by one unit, a cell on the text types and a dot on the graphic
// ones. A step the panel does not allow is dropped without a message and without marking the
// document.
void CZELScreenPanelView::OnKeyUp(short code, short)
{
    // A read-only window moves and deletes nothing, whatever the control reports.
    if (!Writable() || !m_pDoc->m_bPanelKnown || m_pDoc->m_nSelectedItem < 0)
        return;
    const int item = m_pDoc->m_nSelectedItem;
    int dx = 0, dy = 0;
    switch (code) {
    case kKeyLeft: dx = -1; break;
    case kKeyUp: dy = -1; break;
    case kKeyRight: dx = 1; break;
    case kKeyDown: dy = 1; break;
    // Returns at once, because the delete does its own refresh and a nudge must not follow for an
    // item that is gone.
    case kKeyDelete: DeleteItemAsked(item); return;
    default: return;
    }
    if (m_pDoc->NudgeItem(item, dx, dy)) {
        m_pDoc->UpdateSummary();
        m_pDoc->RefreshLcd();
        m_pDoc->SetModified();
    }
}

void CZELScreenPanelView::OnOverFunctionKey(short) { SendStatus(32797); }

void CZELScreenPanelView::OnAreaSelected(short x1, short y1, short x2, short y2)
{
    if (!Writable() || !m_pDoc->GetScreen())
        return;
    // Ownership of the prepared operation passes from the document to the new region, so the
    // document has none left afterwards. Without a prepared operation the region gets null and
    // reads as unassigned.
    m_pDoc->GetScreen()->m_Objects.AddTail(new CTouchObjData(CRect(x1, y1, x2, y2), m_pDoc->m_pTouchOperation.release(),
                                                             static_cast<BYTE>(m_pDoc->m_nTouchStyle)));
    AfterChange();
}

void CZELScreenPanelView::OnBoxSelected(short x1, short y1, short x2, short y2, short penWidth, short lineStyle)
{
    if (!Writable() || !m_pDoc->GetScreen())
        return;
    auto* box = new CBoxShapeObjData(CRect(x1, y1, x2, y2));
    box->m_byPenSize = static_cast<BYTE>(penWidth);
    // The line style is kept in the field named for the fill; the pen page loads and stores its
    // style through the same field, so all three places must agree.
    box->m_byFillStyle = static_cast<BYTE>(lineStyle);
    m_pDoc->GetScreen()->m_Objects.AddTail(box);
    AfterChange();
}

void CZELScreenPanelView::OnGraphSelected(short x1, short y1, short x2, short y2, short border, short barStyle)
{
    if (!Writable() || !m_pDoc->GetScreen())
        return;
    auto* graph = new CGraphShapeObjData(CRect(x1, y1, x2, y2));
    // The point was chosen beforehand and waits in the document; the control reports only the
    // rectangle and the look of the bar.
    graph->m_strPointTag = m_pDoc->m_strPointName;
    graph->m_byBarType = static_cast<BYTE>(barStyle);
    graph->m_byShowBorder = static_cast<BYTE>(border);
    m_pDoc->GetScreen()->m_Objects.AddTail(graph);
    AfterChange();
}

// A single selected item does not count as a group. The commands are updated at once, so those
// that depend on a group follow the selection.
void CZELScreenPanelView::OnGroupCount(short items)
{
    if (!m_pDoc)
        return;
    m_pDoc->m_nGroupCount = items;
    m_pDoc->m_bSeveralSelected = items > 1;
    m_pFrame->UpdateCommandUI();
}

// ---- context menus and view commands ----

void CZELScreenPanelView::PostContextMenu()
{
    // Copied now because the menu opens later from the event queue, and another click could change
    // the members before then. Queuing also lets the control finish its own mouse handling first,
    // and Qt drops the call if the view is destroyed meanwhile.
    const EContext context = m_eContext;
    const int target = context == ContextKey ? m_nKey : m_nItem;
    QMetaObject::invokeMethod(this, [this, context, target] { ShowContextMenuFor(context, target); },
                              Qt::QueuedConnection);
}

void CZELScreenPanelView::ShowContextMenuFor(EContext context, int itemOrKey)
{
    // The earlier menu is removed only when the next one is needed: popup returns at once, so a
    // menu has to outlive the call that opened it.
    delete m_pMenu;
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(context == ContextKey ? QStringLiteral("18019") : QStringLiteral("18014"));
    // The object name is the command number, so an entry can be found without its wording. The
    // triggered signal calls the handler without arguments, which is why the target has to be in
    // the members.
    const auto add = [this](UINT command, void (CZELScreenPanelView::*handler)()) {
        QAction* action = m_pMenu->addAction(ToQString(PlainvaleString(command)));
        action->setObjectName(QString::number(command));
        connect(action, &QAction::triggered, this, handler);
    };
    if (context == ContextKey) {
        m_nKey = itemOrKey;
        add(32792, &CZELScreenPanelView::OnUnassignKey);
    } else {
        m_nItem = itemOrKey;
        add(32791, &CZELScreenPanelView::OnDeleteItem);
    }
    m_pMenu->addSeparator();
    add(32789, &CZELScreenPanelView::OnProperties);
    // Set together with the key or item above, so that Properties opens the sheet for the menu's
    // own target even if another click came in between.
    m_eContext = context;
    m_pMenu->popup(QCursor::pos());
}

void CZELScreenPanelView::OnDeleteItem()
{
    if (Writable())
        DeleteItemAsked(m_nItem);
}

// Shared by the menu and the Delete key. Callers check for write access; this method asks the user
// and does nothing if refused.
void CZELScreenPanelView::DeleteItemAsked(int item)
{
    if (!ConfirmDelete())
        return;
    m_pDoc->DeleteItem(item);
    CloseModelessSheet();
    m_pDoc->UpdateSummary();
    // Item numbers are ranks, so the old number could now name the next object of that kind, and a
    // second Delete would hit it. The control's highlight is cleared for the same reason.
    m_pDoc->m_nSelectedItem = -1;
    m_pLcd->Highlight(-1);
    m_pDoc->RefreshLcd();
    m_pDoc->SetModified();
}

void CZELScreenPanelView::OnUnassignKey()
{
    if (!Writable())
        return;
    // A null operation takes the key's binding away.
    m_pDoc->SetFunctionKey(m_nKey, nullptr);
    AfterChange();
}

// Collects what the pages need to offer points, images and devices. Without a document or screen
// the database is null and the panel name empty, but the host is still asked for devices.
SAttribData CZELScreenPanelView::PointData()
{
    SAttribData data;
    CZELSimple* record = m_pDoc ? m_pDoc->m_pRecord : nullptr;
    data.database = record ? record->database : nullptr;
    data.panelName = m_pDoc && m_pDoc->GetScreen() ? m_pDoc->GetScreen()->m_PanelName : CString();
    SAppNameList names;
    names.name = data.panelName;
    m_pFrame->NotifyHost(APPN_GETDEVICES, &names);
    // The list is a member because the pages keep a pointer to it and read it after this method
    // has returned. It is emptied first, or devices would pile up with every sheet.
    m_Devices.RemoveAll();
    for (POSITION pos = names.names.GetHeadPosition(); pos;)
        m_Devices.AddTail(names.names.GetNext(pos));
    data.devices = &m_Devices;
    data.protocolCreator = &CZELScreenPanelView::GetProtocolInfo;
    data.context = this;
    data.screenType = m_pDoc ? m_pDoc->m_eType : EScreenType::eNone;
    return data;
}

// Only pointers to the device list and the context are passed on, so both must live as long as the
// page is in use.
void CZELScreenPanelView::SetKeyPointData(CFKeyProp1& action, const SCEPointData& data)
{
    action.m_pDatabase = data.database;
    action.m_strPanel = data.panelName;
    action.m_eScreenType = data.screenType;
    action.m_pDevices = data.devices;
    action.m_pCreator = data.protocolCreator;
    action.m_pContext = data.context;
}

// Moves the operation out of the page. The page's pointer is cleared at once, so page and caller
// cannot both delete it, and a second call gives null.
std::unique_ptr<CFunctionKey> CZELScreenPanelView::TakeKeyResult(CFKeyProp1& action)
{
    std::unique_ptr<COperationObj> result(action.m_pResult);
    action.m_pResult = nullptr;
    // The page builds key operations only; anything else has no place on a key.
    if (auto* key = dynamic_cast<CFunctionKey*>(result.get())) {
        // Released only after the cast has succeeded, so an object of another type is still
        // deleted when this method returns.
        result.release();
        return std::unique_ptr<CFunctionKey>(key);
    }
    return nullptr;
}

// Static because the pages call it through a plain function pointer; the context they hand back is
// the view set in PointData.
CProtocolInfo* CZELScreenPanelView::GetProtocolInfo(const char* panel, const char* device, void* context,
                                                    SProtocolInfo* info, int* flags)
{
    auto* view = static_cast<CZELScreenPanelView*>(context);
    // The host writes a DWORD while the page passes an int pointer, so the value goes through a
    // local. The caller's flags stay unchanged when it gave none or the context is null.
    DWORD returned = 0;
    CProtocolInfo* driver = AskHostForProtocol(view ? view->m_pFrame : nullptr, panel, device, info, &returned);
    if (view && flags)
        *flags = static_cast<int>(returned);
    return driver;
}

// Loads the pages for the object's type and sets the title. An object of another type adds no
// page, and OnProperties then opens nothing. Each branch has its counterpart in ApplyItemPages, so
// a value loaded here has to be stored there.
void CZELScreenPanelView::BuildItemPages(COperationObj* object, CString& caption)
{
    const bool large = static_cast<int>(m_pDoc->m_eType) > 3;
    SAttribData data = PointData();
    if (auto* touch = dynamic_cast<CTouchObjData*>(object)) {
        caption = "Region";
        SetKeyPointData(m_KeyProp, data);
        m_KeyProp.m_pOperation = touch->m_pKeyOperation;
        m_KeyProp.m_eKey = kTouchKey;
        // Throws away an operation left from an earlier sheet; an apply would otherwise give it to
        // this region.
        TakeKeyResult(m_KeyProp);
        m_BorderProp.m_byBorderStyle = touch->m_byBorderStyle;
        m_Pages.Add(&m_KeyProp);
        m_Pages.Add(&m_BorderProp);
    } else if (auto* text = dynamic_cast<CTextObjData*>(object)) {
        caption = PlainvaleString(32790);
        m_TextProp.TextDisplay = text->m_strTextDisplay;
        m_TextProp.TextPanel = text->m_strTextPanel;
        m_TextProp.m_nAlign = static_cast<int>(text->m_eAlign);
        m_Pages.Add(&m_TextProp);
        if (large) {
            auto* ex = dynamic_cast<CTextObjDataEx*>(text);
            // An item of the plain class has no size of its own and shows 1. It cannot take one
            // either, as the apply stores the size only in the extended class.
            m_TextSizeProp.m_nSize = ex ? static_cast<int>(ex->m_dwExpand) : 1;
            m_Pages.Add(&m_TextSizeProp);
        }
    } else if (auto* tag = dynamic_cast<CTagObjData*>(object)) {
        caption = PlainvaleString(32786);
        // The point page edits the item itself.
        data.tagItem = tag;
        m_AttribProp.Construct(&data);
        m_Pages.Add(&m_AttribProp);
        if (large) {
            auto* ex = dynamic_cast<CTagObjDataEx*>(tag);
            m_TagSizeProp.m_nSize = ex ? static_cast<int>(ex->m_dwExpand) : 1;
            m_Pages.Add(&m_TagSizeProp);
        }
        // The drive-out page starts at type 2 and the size page above at type 4. ApplyItemPages
        // repeats both limits, or it would store values from a page that was not shown.
        if (static_cast<int>(m_pDoc->m_eType) >= 2) {
            m_DriveoutProp.m_bDataWrite = tag->m_bDataWrite;
            m_DriveoutProp.m_fLowLimit = tag->m_fLowLimit;
            m_DriveoutProp.m_fHighLimit = tag->m_fHighLimit;
            m_Pages.Add(&m_DriveoutProp);
        }
    } else if (auto* still = dynamic_cast<CStaticBitmapObjData*>(object)) {
        caption = PlainvaleString(61289);
        data.staticBitmapItem = still;
        m_StaticProp.Construct(&data);
        m_StaticProp.m_strImageTag = still->m_strBitmap;
        m_Pages.Add(&m_StaticProp);
    } else if (auto* dynamic = dynamic_cast<CDynamicBitmapObjData*>(object)) {
        caption = PlainvaleString(61290);
        data.dynamicBitmapItem = dynamic;
        m_DynamicProp.Construct(&data);
        m_DynamicProp.m_strPointTag = dynamic->m_strPointTag;
        // A list a page left from an earlier sheet is not this item's.
        delete m_DynamicProp.m_pItems;
        m_DynamicProp.m_pItems = nullptr;
        m_Pages.Add(&m_DynamicProp);
    } else if (auto* box = dynamic_cast<CBoxShapeObjData*>(object)) {
        caption = PlainvaleString(61291);
        m_PenProp.Construct(&data);
        m_PenProp.m_pPanelInfo = &m_pFrame->PanelInfo();
        m_PenProp.m_Value.m_nThickness = box->m_byPenSize;
        m_PenProp.m_Value.m_nStyle = box->m_byFillStyle;
        m_Pages.Add(&m_PenProp);
    } else if (auto* graph = dynamic_cast<CGraphShapeObjData*>(object)) {
        caption = PlainvaleString(61292);
        m_BargraphProp.Construct(&data);
        m_BargraphProp.m_strPointTag = graph->m_strPointTag;
        m_BargraphProp.m_bShowBorder = graph->m_byShowBorder;
        // Styles 1 to 5 are shown as stored and everything else as 0, so a stored 9 appears as 0
        // and an apply writes that 0 back.
        m_BargraphProp.m_nBarStyle = graph->m_byBarType >= 1 && graph->m_byBarType <= 5 ? graph->m_byBarType : 0;
        m_Pages.Add(&m_BargraphProp);
    }
}

// Uses the context and the target member set by the caller. Items need write access here, while a
// key's sheet opens in a read-only window too.
void CZELScreenPanelView::OnProperties()
{
    if (!m_pDoc || !m_pDoc->m_bPanelKnown)
        return;
    // The list holds pointers to member pages, so clearing it deletes none of them.
    m_Pages.RemoveAll();
    CString caption;
    if (m_eContext == ContextItem) {
        if (m_pDoc->m_bReadOnly)
            return;
        COperationObj* object = m_pDoc->ObjectOfItem(m_nItem);
        // Remembered for the apply, which edits this object even if the selection has changed
        // since, once it has checked that the object is still in the list.
        m_pDoc->m_pSelectedObject = object;
        if (!object)
            return;
        BuildItemPages(object, caption);
    } else if (m_eContext == ContextKey) {
        SetKeyPointData(m_KeyProp, PointData());
        m_KeyProp.m_pOperation = m_pDoc->FindFunctionKey(m_nKey);
        m_KeyProp.m_eKey = static_cast<CFunctionKey::EKey>(m_nKey);
        // Drops an operation from an earlier sheet, which an apply would otherwise put on this
        // key.
        TakeKeyResult(m_KeyProp);
        // Key 0 gives the title "F1 Key Assignment".
        caption.Format(PlainvaleString(18015), m_nKey + 1);
        m_Pages.Add(&m_KeyProp);
    } else {
        return;
    }
    if (m_Pages.IsEmpty())
        return;
    m_strCaption = caption;
    // The sheet is created on first use and reused until it is closed from here.
    if (!m_pAssociation)
        m_pAssociation = EditorSheets().CreateModeless();
    if (m_pAssociation && m_pAssociation->Open(caption, &m_Pages, &CZELScreenPanelView::OnPropertiesApplied, this, 0,
                                               CWnd::FromHandle(this)))
        m_bSheetShown = true;
}

bool CZELScreenPanelView::IsSheetOpen() const { return m_pAssociation && m_pAssociation->IsOpen(); }

void CZELScreenPanelView::CloseModelessSheet()
{
    if (!IsSheetOpen())
        return;
    m_pAssociation.reset();
    // The host hears of the close once, whether or not the sheet's own close reported it.
    SheetClosed();
}

// For use before key operations are replaced or deleted: the key page holds a plain pointer to the
// operation it shows. A sheet without a key or border page stays open.
void CZELScreenPanelView::ReleaseKeyObjects()
{
    if (!IsSheetOpen())
        return;
    for (INT_PTR i = 0; i < m_Pages.GetSize(); ++i)
        if (m_Pages[i] == &m_KeyProp || m_Pages[i] == &m_BorderProp) {
            CloseModelessSheet();
            // Closing ends the search, since one matching page is enough and the sheet is gone.
            return;
        }
}

void CZELScreenPanelView::SheetClosed()
{
    if (!m_bSheetShown)
        return;
    // Cleared before the host is told, so a call that comes back during the notice finds nothing
    // left to report.
    m_bSheetShown = false;
    m_pFrame->NotifyHost(APPN_SHEETCLOSED, nullptr);
}

// Changes the access of a sheet that is already open, with every page getting the new flags before
// it is asked to act on them.
void CZELScreenPanelView::SetAccess(DWORD flags)
{
    if (!IsSheetOpen())
        return;
    for (INT_PTR i = 0; i < m_Pages.GetSize(); ++i) {
        m_Pages[i]->SetAccess(flags);
        m_Pages[i]->ProcessAccess();
    }
}

void CZELScreenPanelView::ApplyKeyPage(bool applied)
{
    // Taken even when the apply was refused, so that the unused operation is deleted on return and
    // does not stay with the page.
    std::unique_ptr<CFunctionKey> operation = TakeKeyResult(m_KeyProp);
    if (!applied)
        return;
    // No operation from the page means a null here, which leaves the key unassigned. A touch
    // region differs: there a missing result keeps the old operation.
    m_pDoc->SetFunctionKey(m_nKey, operation.release());
    // The key's old operation went with the apply: the page shows the one the key has now.
    m_KeyProp.m_pOperation = m_pDoc->FindFunctionKey(m_nKey);
    m_pDoc->UpdateSummary();
    m_pDoc->RefreshLcd();
}

void CZELScreenPanelView::ApplyItemPages()
{
    COperationObj* object = m_pDoc->m_pSelectedObject;
    // The edited object may have gone since the sheet opened.
    if (!object || !m_pDoc->GetScreen() || !m_pDoc->GetScreen()->m_Objects.Find(object)) {
        DiscardOutputs();
        return;
    }
    const int type = static_cast<int>(m_pDoc->m_eType);
    if (auto* touch = dynamic_cast<CTouchObjData*>(object)) {
        if (std::unique_ptr<CFunctionKey> operation = TakeKeyResult(m_KeyProp)) {
            // The old operation is deleted only when a new one has come. The page showed the old
            // one, so its pointer is moved to the new one right after.
            delete touch->m_pKeyOperation;
            touch->m_pKeyOperation = operation.release();
            m_KeyProp.m_pOperation = touch->m_pKeyOperation;
        }
        touch->m_byBorderStyle = m_BorderProp.m_byBorderStyle;
    } else if (auto* text = dynamic_cast<CTextObjData*>(object)) {
        if (text->m_strTextDisplay != m_TextProp.TextDisplay || text->m_strTextPanel != m_TextProp.TextPanel) {
            text->m_strTextDisplay = m_TextProp.TextDisplay;
            text->m_strTextPanel = m_TextProp.TextPanel;
        }
        // The size page exists only on types above 3, and only the extended class has a field for
        // its value.
        if (auto* ex = dynamic_cast<CTextObjDataEx*>(text); ex && type > 3)
            ex->m_dwExpand = static_cast<DWORD>(m_TextSizeProp.m_nSize);
        text->m_eAlign = static_cast<CTextObjData::ETagAlign>(m_TextProp.m_nAlign);
    } else if (auto* tag = dynamic_cast<CTagObjData*>(object)) {
        // Point, kind, width, precision, alignment and leading zero are already in
        // the item; the drive-out and size objects were on the sheet only by panel type.
        if (type >= 2) {
            if (tag->m_bDataWrite != m_DriveoutProp.m_bDataWrite)
                tag->m_bDataWrite = m_DriveoutProp.m_bDataWrite;
            if (tag->m_fLowLimit != m_DriveoutProp.m_fLowLimit)
                tag->m_fLowLimit = m_DriveoutProp.m_fLowLimit;
            if (tag->m_fHighLimit != m_DriveoutProp.m_fHighLimit)
                tag->m_fHighLimit = m_DriveoutProp.m_fHighLimit;
        }
        if (auto* ex = dynamic_cast<CTagObjDataEx*>(tag); ex && type > 3)
            ex->m_dwExpand = static_cast<DWORD>(m_TagSizeProp.m_nSize);
    } else if (auto* still = dynamic_cast<CStaticBitmapObjData*>(object)) {
        if (still->m_strBitmap != m_StaticProp.m_strImageTag)
            still->m_strBitmap = m_StaticProp.m_strImageTag;
    } else if (auto* dynamic = dynamic_cast<CDynamicBitmapObjData*>(object)) {
        dynamic->m_strPointTag = m_DynamicProp.m_strPointTag;
        // Null means the page left the images alone, and the old ones stay. Otherwise this scope
        // owns the list, and the page's pointer is cleared so that it is not deleted twice.
        if (std::unique_ptr<CDynItemList> images{m_DynamicProp.m_pItems}) {
            m_DynamicProp.m_pItems = nullptr;
            // The old entries go (Clear would only unlink them).
            dynamic->m_lstItems.RemoveAll();
            // The entries move one by one to the item; the list object, empty by then, is deleted
            // at the end of the block.
            while (!images->IsEmpty())
                dynamic->m_lstItems.AddTail(images->RemoveHead());
        }
    } else if (auto* box = dynamic_cast<CBoxShapeObjData*>(object)) {
        box->m_byPenSize = static_cast<BYTE>(m_PenProp.m_Value.m_nThickness);
        box->m_byFillStyle = static_cast<BYTE>(m_PenProp.m_Value.m_nStyle);
    } else if (auto* graph = dynamic_cast<CGraphShapeObjData*>(object)) {
        graph->m_strPointTag = m_BargraphProp.m_strPointTag;
        graph->m_byShowBorder = static_cast<BYTE>(m_BargraphProp.m_bShowBorder);
        graph->m_byBarType = static_cast<BYTE>(m_BargraphProp.m_nBarStyle);
    }
    m_pDoc->UpdateSummary();
    m_pDoc->RefreshLcd();
}

// The sheet's callback, with the view as context. A close is reported to the host and stores
// nothing. Otherwise the values go back by context, and the document is marked modified after an
// apply.
void CZELScreenPanelView::OnPropertiesApplied(void* context, bool applied, bool closed)
{
    auto* view = static_cast<CZELScreenPanelView*>(context);
    if (!view || !view->m_pDoc)
        return;
    if (closed) {
        view->SheetClosed();
        return;
    }
    // A window made read-only takes nothing back from a sheet still open.
    if (!view->Writable())
        applied = false;
    // Called even without an apply, because the key page may hold an operation that has to be
    // deleted.
    if (view->m_eContext == ContextKey)
        view->ApplyKeyPage(applied);
    if (!applied) {
        view->DiscardOutputs();
        return;
    }
    if (view->m_eContext == ContextItem)
        view->ApplyItemPages();
    view->m_pDoc->SetModified();
}

// Gives the mouse place in panel dots, on types 4, 5 and 9 only; the others give an empty text.
CString CZELScreenPanelView::PositionText(QPoint point) const
{
    const int type = m_pDoc ? static_cast<int>(m_pDoc->m_eType) : -1;
    if (type != 4 && type != 5 && type != 9)
        return CString();
    const CRect display(m_pFrame->PanelInfo().m_rcDisplay);
    // Two pixels of the picture make one dot. With the display starting at 40 and 480 wide, a
    // mouse at 141 gives 101 / 2 = 50. Places left of it give 0 and places right of it 479 / 2 =
    // 239. The inner max keeps the upper bound from falling below 0 for an empty display, which
    // clamp does not allow.
    const int x = std::clamp(point.x() - display.left, 0, std::max(0, display.Width() - 1)) / 2;
    const int y = std::clamp(point.y() - display.top, 0, std::max(0, display.Height() - 1)) / 2;
    CString text;
    text.Format("%d , %d", x, y);
    return text;
}

// Only watches: the event goes on to the base class and from there to the control, so selecting
// and dragging work as before.
bool CZELScreenPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pLcd && event->type() == QEvent::MouseMove)
        m_pFrame->ShowPosition(PositionText(static_cast<QMouseEvent*>(event)->position().toPoint()));
    return QWidget::eventFilter(watched, event);
}
