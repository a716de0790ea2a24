// Property editing in the panel view: the attribute commands, the modeless sheet
// of an object or a function key and its copy back, the context menus of items
// and keys, and the screen's security and event scripts.
#include "VistrelPanelView.h"

#include "VistrelFrame.h"
#include "VistrelStrings.h"

#include "DrawScreen.h"
#include "records/KSScreenRec.h"
#include "propertyeditors/KeyActions.h"
#include "propertyeditors/ObjectEdit.h"
#include "propertyeditors/ScreenSettingsProps.h"
#include "qtui/QtText.h"
#include "qtui/Wnd.h"
#include "screenobjects/WinObjData.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

#include <utility>

namespace {

using Op = COperationObj::EOpCode;

constexpr UINT kPropertiesCommand = 32856;
constexpr UINT kResetSizeCommand = 32910;
constexpr UINT kKeyCaption = 20;
constexpr UINT kSecurityCaption = 32785;
constexpr UINT kEventsCaption = 61294;
// A screen without a drive-out time-out offers this many seconds.
constexpr DWORD kDefaultDriveTimeOut = 30;

bool IsKeyKind(int kind) { return kind >= 2 && kind <= 9; }

// One object kind's sheet: its caption, whether editing it sets the defaults of
// the next insert, and the typed copies of its own property.
struct SEditKind {
    Op kind;
    UINT caption;
    bool remembers;
    std::unique_ptr<CObjectEdit> (*build)(CWinObjData* model, const SPanelInfo* info, SCEPointData* data);
    // The kind's own property from `source` into `target`; false unless both are of the kind.
    bool (*copyOwn)(CWinObjData* target, CWinObjData* source);
    // The own property the sheet edited into `target`; false unless it is of the kind.
    bool (*applyOwn)(CObjectEdit& editor, CWinObjData* target);
};

template <class TEdit>
SEditKind EditKind(Op kind, UINT caption, bool remembers)
{
    using TObject = typename TEdit::ObjectType;
    return {kind, caption, remembers,
            [](CWinObjData* model, const SPanelInfo* info, SCEPointData* data) -> std::unique_ptr<CObjectEdit> {
                auto* object = dynamic_cast<TObject*>(model);
                return object ? std::make_unique<TEdit>(object, info, data) : nullptr;
            },
            [](CWinObjData* target, CWinObjData* source) {
                auto* to = dynamic_cast<TObject*>(target);
                auto* from = dynamic_cast<TObject*>(source);
                if (!to || !from)
                    return false;
                if (to != from)
                    CopyPropValue(to->*TEdit::OwnMember, from->*TEdit::OwnMember);
                return true;
            },
            [](CObjectEdit& editor, CWinObjData* target) {
                auto* to = dynamic_cast<TObject*>(target);
                if (!to)
                    return false;
                CopyPropValue(to->*TEdit::OwnMember, static_cast<TEdit&>(editor).m_KindProp.m_Value);
                return true;
            }};
}

const SEditKind* FindEditKind(int kind)
{
    static const SEditKind kinds[] = {
        EditKind<CObjEditStaticText>(Op::eWinStaticText, 6, true),
        EditKind<CObjEditPointInfo>(Op::eWinPointInfo, 7, true),
        EditKind<CObjEditBitmap>(Op::eWinBitmap, 8, false),
        EditKind<CObjEditTrend>(Op::eWinTrend, 10, false),
        EditKind<CObjEditMeter>(Op::eWinMeter, 9, false),
        EditKind<CObjEditButton>(Op::eWinButton, 17, true),
        EditKind<CObjEditAlarm>(Op::eWinAlarm, 11, true),
        EditKind<CObjEditBarGraph>(Op::eWinBarGraph, 12, true),
        EditKind<CObjEditShape>(Op::eWinShape, 13, true),
        EditKind<CObjEditLine>(Op::eWinLine, 14, true),
        EditKind<CObjEditRect>(Op::eWinRect, 15, true),
        EditKind<CObjEditEllipse>(Op::eWinEllipse, 16, true),
        EditKind<CObjEditDyn2Bitmap>(Op::eWinDyn2Bitmap, 21, false),
        EditKind<CObjEditDyn16Bitmap>(Op::eWinDyn16Bitmap, 27, false),
        EditKind<CObjEditThumbnail>(Op::eWinThumbnail, 22, false),
        EditKind<CObjEditWebBrowser>(Op::eWinWebBrowser, 23, false),
        EditKind<CObjEditArc>(Op::eWinArc, 34, true),
    };
    for (const SEditKind& k : kinds)
        if (static_cast<int>(k.kind) == kind)
            return &k;
    return nullptr;
}

// The common properties in the order the sheet shows their pages.
std::array<CWinElementProperty*, 9> SheetOrder(CWinObjData& object)
{
    return {&object.m_PropFont,    &object.m_PropFill,    &object.m_PropPen,
            &object.m_PropTouch,   &object.m_PropVisible, &object.m_PropBlink,
            &object.m_PropMove_X,  &object.m_PropMove_Y,  &object.m_PropRotate};
}

// The common property of an attribute command, or of a context-menu entry.
CWinElementProperty* CommandProperty(CWinObjData& object, UINT command)
{
    switch (command) {
    case 32822:
    case 32877: return &object.m_PropFont;
    case 32823:
    case 32878: return &object.m_PropFill;
    case 32824:
    case 32879: return &object.m_PropPen;
    case 32821:
    case 32880: return &object.m_PropTouch;
    case 32825:
    case 32881: return &object.m_PropVisible;
    case 32826:
    case 32882: return &object.m_PropBlink;
    case 32888:
    case 32892: return &object.m_PropMove_X;
    case 32889:
    case 32893: return &object.m_PropMove_Y;
    case 32891:
    case 32895: return &object.m_PropRotate;
    default: return nullptr;
    }
}

UINT AttributeCaption(UINT command)
{
    switch (command) {
    case 32821: return 30;
    case 32822: return 31;
    case 32823: return 32;
    case 32824: return 33;
    case 32825: return 18;
    case 32826: return 19;
    case 32888: return 24;
    case 32889: return 25;
    default: return 26;
    }
}

// A one-page wizard over `prop`; on Finish its value becomes the object's
// property, used and enabled.
template <class TProp, class TValue>
bool RunAttributeWizard(TValue& target, TProp& prop, const CString& caption, CWnd* parent)
{
    CEditorPropertyArray pages;
    pages.Add(&prop);
    if (EditorSheets().RunWizard(caption, pages, parent) != ESheetResult::Finish)
        return false;
    CopyPropValue(target, prop.m_Value);
    target.m_bUsed = true;
    target.m_bEnabled = true;
    return true;
}

// The entries of the item menu's "Properties " submenu; 0 is a separator.
constexpr struct {
    UINT command;
    const char* text;
} kPropertyEntries[] = {{32877, "Font"},    {32878, "Colour"}, {32879, "Line"},   {32880, "Touch"},
                        {32881, "Visible"}, {32882, "Blink"},  {0, nullptr},      {32892, "Move X"},
                        {32893, "Move Y"},  {32895, "Rotate"}};

}  // namespace

struct CVistrelPanelView::SPropertyEditing {
    ~SPropertyEditing() { delete keyProp.m_pResult; }

    // The function key's action object, kept for the view's life.
    CFKeyProp1 keyProp;
    // The key sheet's own device query, apart from FillPointData's.
    CStringList keyDevices;
    SCEPointData pointData;
    // One object editor per kind, on the kind's template.
    std::map<int, std::unique_ptr<CObjectEdit>> editors;
    // The modeless sheet's pages.
    CEditorPropertyArray pages;
    // The edit kind the open sheet was built for: its applies go there, whatever
    // the edit kind became since (a right press on a key sets 9 but opens nothing).
    int sheetKind = 0;
};

void CVistrelPanelView::SPropertyEditingDeleter::operator()(SPropertyEditing* editing) const { delete editing; }

CVistrelPanelView::SPropertyEditing& CVistrelPanelView::Editing()
{
    if (!m_pEditing)
        m_pEditing.reset(new SPropertyEditing);
    return *m_pEditing;
}

bool CVistrelPanelView::OnPropertyCommand(UINT command)
{
    switch (command) {
    case 32821:
    case 32822:
    case 32823:
    case 32824:
    case 32825:
    case 32826:
    case 32888:
    case 32889:
    case 32891: OnAttribute(command); return true;
    case kPropertiesCommand: OnProperties(); return true;
    case 32877:
    case 32878:
    case 32879:
    case 32880:
    case 32881:
    case 32882:
    case 32892:
    case 32893:
    case 32895: OnPropertyPage(command); return true;
    case 32875: OnScreenSecurity(); return true;
    case 32902: OnScreenEvents(); return true;
    default: return false;
    }
}

void CVistrelPanelView::OnAttribute(UINT command)
{
    AddAttribute(command);
    // The button toggled its own check when clicked; it shows the object again,
    // also when nothing was added.
    if (m_pFrame)
        m_pFrame->UpdateAttributeBar(m_pSelected);
}

void CVistrelPanelView::AddAttribute(UINT command)
{
    CWinObjData* object = m_pSelected;
    if (!object || !Editable() || AnyDisplayMode())
        return;
    CWinElementProperty* prop = object->GetWinProp(CommandProperty(*object, command));
    if (!prop || prop->m_bUsed)
        return;
    const CString caption = VistrelString(AttributeCaption(command));
    SCEPointData data;
    FillPointData(data);
    const SPanelInfo* info = m_pInfo;
    CWnd* parent = CWnd::FromHandle(this);
    // The page lives for the wizard's run only; on Finish its value is the object's.
    auto run = [&](auto& target, auto&& page) { return RunAttributeWizard(target, page, caption, parent); };
    bool finished = false;
    switch (command) {
    case 32821: finished = run(object->m_PropTouch, CPropTouch(info, &data)); break;
    case 32822: finished = run(object->m_PropFont, CPropFont(info, &data)); break;
    case 32823: finished = run(object->m_PropFill, CPropFill(info, &data)); break;
    // An object gaining a line always has one: "No Line" is not offered.
    case 32824: finished = run(object->m_PropPen, CPropPen(info, &data, false, object->m_eOpCode == Op::eWinRect)); break;
    case 32825: finished = run(object->m_PropVisible, CPropVisible(info, &data)); break;
    case 32826: finished = run(object->m_PropBlink, CPropBlink(info, &data)); break;
    case 32888: finished = run(object->m_PropMove_X, CPropMoveX(info, &data)); break;
    case 32889: finished = run(object->m_PropMove_Y, CPropMoveY(info, &data)); break;
    case 32891: finished = run(object->m_PropRotate, CPropRotate(info, &data)); break;
    default: return;
    }
    if (!finished || object != m_pSelected)
        return;
    // The object has changed now: the host hears of it at once rather than only
    // when the full sheet that follows is applied, which the user may never do.
    m_pDoc->SetModified();
    m_nEditKind = static_cast<int>(object->m_eOpCode);
    OpenProperties(PageIndexOf(prop));
    if (CDrawScreen* draw = Renderer())
        draw->DrawSelected(Screen(), object, false);
    InvalidateDisplay();
}

int CVistrelPanelView::PageIndexOf(CWinElementProperty* property) const
{
    if (!m_pSelected)
        return 0;
    int count = 0;
    for (CWinElementProperty* prop : SheetOrder(*m_pSelected)) {
        if (!m_pSelected->IsUsedProp(prop))
            continue;
        ++count;
        if (prop == property)
            return count;
    }
    return count;
}

void CVistrelPanelView::OnProperties() { OpenProperties(0); }

void CVistrelPanelView::OnPropertyPage(UINT command)
{
    if (!m_pSelected)
        return;
    OpenProperties(PageIndexOf(CommandProperty(*m_pSelected, command)));
}

void CVistrelPanelView::OpenProperties(int startPage)
{
    // A sheet's apply writes into the record: not while the screen runs or is
    // shown in a display mode, and never in a read-only window.
    if (m_bTestMode || AnyDisplayMode() || !Editable() || !m_pDoc)
        return;
    SPropertyEditing& editing = Editing();
    CString caption;
    // The object editor the sheet showed so far stays until the sheet is rebuilt
    // over the new one, so the open sheet never shows deleted property objects.
    std::unique_ptr<CObjectEdit> previous;
    {
        FillPointData(editing.pointData);
        const CAfxResourceScope resources(VistrelResources());
        SyncMoveBases();
        if (IsKeyKind(m_nEditKind)) {
            if (m_nKeyIndex < 0)
                return;
            CFKeyProp1& key = editing.keyProp;
            const WORD number = static_cast<WORD>(m_nKeyIndex);
            COperationObj* operation = nullptr;
            m_pDoc->FindFunctionKey(number, &operation);
            key.m_pOperation = operation;
            key.m_eKey = static_cast<CFunctionKey::EKey>(m_nKeyIndex);
            delete std::exchange(key.m_pResult, nullptr);
            caption.Format(VistrelString(kKeyCaption), m_nKeyIndex + 1);
            key.m_pDatabase = editing.pointData.database;
            key.m_strPanel = editing.pointData.panelName;
            key.m_eScreenType = editing.pointData.screenType;
            RequestDevices(editing.keyDevices);
            key.m_pDevices = &editing.keyDevices;
            key.m_pCreator = &CVistrelPanelView::GetProtocolInfo;
            key.m_pContext = this;
            editing.pages.RemoveAll();
            editing.pages.Add(&key);
        } else {
            const SEditKind* kind = FindEditKind(m_nEditKind);
            CWinObjData* model = kind ? Template(kind->kind) : nullptr;
            if (!kind || !m_pSelected || !model || !kind->copyOwn(model, m_pSelected))
                return;
            caption = VistrelString(kind->caption);
            model->CopyAllProps(m_pSelected);
            if (kind->remembers)
                SetTemplateUsed(kind->kind);
            std::unique_ptr<CObjectEdit> editor = kind->build(model, m_pInfo, &editing.pointData);
            if (!editor)
                return;
            editing.pages.RemoveAll();
            editor->AddPinable(&editing.pages);
            previous = std::exchange(editing.editors[m_nEditKind], std::move(editor));
        }
    }
    editing.sheetKind = m_nEditKind;
    OpenModelessSheet(caption, &editing.pages, static_cast<UINT>(std::max(startPage, 0)));
    previous.reset();
    if (CDrawScreen* draw = Renderer())
        draw->GetPointList(Screen());
}

void CVistrelPanelView::ApplyPropertySheet()
{
    // A window made read-only while its sheet stayed open takes nothing back.
    if (!m_pDoc || !Editable())
        return;
    SPropertyEditing& editing = Editing();
    if (IsKeyKind(editing.sheetKind)) {
        CFKeyProp1& key = editing.keyProp;
        const WORD number = static_cast<WORD>(key.m_eKey);
        COperationObj* result = std::exchange(key.m_pResult, nullptr);
        if (!result) {
            m_pDoc->SetFunctionKey(number, nullptr);
            key.m_pOperation = nullptr;
            m_pDoc->UpdateSummary();
            m_pDoc->SetModified();
            m_pDoc->SetModified();
            return;
        }
        auto* operation = dynamic_cast<CFunctionKey*>(result);
        if (!operation) {
            delete result;
            m_pDoc->SetModified();
            return;
        }
        m_pDoc->SetFunctionKey(number, operation);  // the screen owns it now
        key.m_pOperation = operation;
        m_pDoc->UpdateSummary();
        m_pDoc->SetModified();
        return;
    }
    const SEditKind* kind = FindEditKind(editing.sheetKind);
    auto it = editing.editors.find(editing.sheetKind);
    CObjectEdit* editor = (kind && it != editing.editors.end()) ? it->second.get() : nullptr;
    auto* current = dynamic_cast<CWinObjData*>(m_pDoc->m_pCurrentObject);
    if (!editor || !current || !kind->applyOwn(*editor, current)) {
        m_pDoc->SetModified();
        return;
    }
    editor->CopyToProps(current);
    // What was applied is what the next insert of the kind starts with.
    if (CWinObjData* model = Template(kind->kind); model && kind->copyOwn(model, current))
        model->CopyAllProps(current);
    m_EditMode = EditIdle;
    if (CDrawScreen* draw = Renderer()) {
        draw->RedrawBackground(DisplayRect());
        draw->GetPointList(Screen());
    }
    InvalidateDisplay();
    PostRefreshPanel();
    if (m_pFrame)
        m_pFrame->UpdateAttributeBar(m_pSelected);
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
}

// ---- Context menus ------------------------------------------------------------------

std::function<void(QMenu&, QPoint)>& CVistrelPanelView::ContextMenuRunner()
{
    static std::function<void(QMenu&, QPoint)> runner = [](QMenu& menu, QPoint at) { menu.exec(at); };
    return runner;
}

std::unique_ptr<QMenu> CVistrelPanelView::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    auto add = [this](QMenu* to, UINT command, const char* text) {
        QAction* action = to->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(command));
        connect(action, &QAction::triggered, this, [this, command] {
            // Through the frame, which keeps every command's display-mode and read-only rules.
            if (m_pFrame)
                m_pFrame->OnCommand(command);
            else
                OnPropertyCommand(command);
        });
        return action;
    };
    if (IsKeyKind(m_nEditKind)) {
        menu->setObjectName(QStringLiteral("1044"));
        menu->setTitle(QStringLiteral("Context for FKey"));
        add(menu.get(), kPropertiesCommand, "Properties");
        return menu;
    }
    menu->setObjectName(QStringLiteral("1036"));
    menu->setTitle(QStringLiteral("Context for Screen Items"));
    const int kind = m_nEditKind;
    const bool item = (kind >= 17 && kind <= 28) || kind == 40 || kind == 41 || kind == 44;
    CWinObjData* object = item ? m_pSelected : nullptr;

    QMenu* order = menu->addMenu(QStringLiteral("Order"));
    order->setObjectName(QStringLiteral("Order"));
    add(order, 32863, "Send to Back");
    add(order, 32864, "Send to Front");
    add(order, 32861, "Send Backwards");
    add(order, 32862, "Send Forwards");

    QMenu* properties = menu->addMenu(QStringLiteral("Properties "));
    properties->setObjectName(QStringLiteral("Properties"));
    add(properties, kPropertiesCommand, "General");
    for (const auto& entry : kPropertyEntries) {
        if (!entry.command) {
            properties->addSeparator();
            continue;
        }
        QAction* action = add(properties, entry.command, entry.text);
        action->setEnabled(object && object->IsUsedProp(CommandProperty(*object, entry.command)));
    }
    menu->addSeparator();
    add(menu.get(), kResetSizeCommand, "Reset Size")
        ->setEnabled(item && (kind == static_cast<int>(Op::eWinBitmap) || kind == static_cast<int>(Op::eWinDyn2Bitmap) ||
                              kind == static_cast<int>(Op::eWinDyn16Bitmap)));
    menu->addSeparator();
    add(menu.get(), 32855, "Delete");
    add(menu.get(), 32907, "Insert Copy...");
    add(menu.get(), 32911, "Insert Item Grid...");
    return menu;
}

void CVistrelPanelView::ShowContextMenu()
{
    m_bOwnContextMenu = false;
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    ContextMenuRunner()(*menu, QCursor::pos());
}

void CVistrelPanelView::PostContextMenu()
{
    m_bOwnContextMenu = true;
    QMetaObject::invokeMethod(this, [this] { ShowContextMenu(); }, Qt::QueuedConnection);
}

void CVistrelPanelView::contextMenuEvent(QContextMenuEvent* event)
{
    // The press that selected an item or a key shows the view's own menu; any
    // other goes on to the frame's.
    if (m_bOwnContextMenu) {
        event->accept();
        return;
    }
    event->ignore();
}

// ---- Summary and function keys --------------------------------------------------------

void CVistrelPanelView::SelectByIndex(int index, bool openProperties)
{
    SelectSummaryObject(GetObjectAt(index), openProperties);
}

void CVistrelPanelView::ClearFunctionKey()
{
    if (!m_pDoc || !Editable() || m_nKeyIndex < 0)
        return;
    const WORD number = static_cast<WORD>(m_nKeyIndex);
    // The key sheet must not go on showing the operation about to be deleted.
    if (m_pEditing && static_cast<WORD>(m_pEditing->keyProp.m_eKey) == number)
        m_pEditing->keyProp.m_pOperation = nullptr;
    m_pDoc->SetFunctionKey(number, nullptr);
    m_pDoc->UpdateSummary();
    m_pDoc->SetModified();
}

// ---- The screen's security and events -------------------------------------------------

void CVistrelPanelView::OnScreenSecurity()
{
    CKSScreenRec* screen = Screen();
    if (!m_pDoc || !screen || m_pDoc->GetPanelType() == EScreenType::eNone || !Editable() || AnyDisplayMode())
        return;
    const CString caption = VistrelString(kSecurityCaption);
    CZELSecurityProp prop(m_pDoc->GetPanelType());
    prop.m_dwSecurity = screen->m_ScreenSecurity;
    prop.m_dwX = screen->m_PosX;
    prop.m_dwY = screen->m_PosY;
    DWORD seconds = kDefaultDriveTimeOut;
    m_pDoc->GetDriveTimeOut(seconds);
    prop.m_dwDriveTimeOut = seconds;
    CEditorPropertyArray pages;
    pages.Add(&prop);
    if (EditorSheets().RunWizard(caption, pages, CWnd::FromHandle(this)) != ESheetResult::Finish)
        return;
    screen->m_ScreenSecurity = prop.m_dwSecurity;
    screen->m_PosX = prop.m_dwX;
    screen->m_PosY = prop.m_dwY;
    m_pDoc->SetDriveTimeOut(prop.m_dwDriveTimeOut);
    m_pDoc->SetModified();
}

void CVistrelPanelView::OnScreenEvents()
{
    if (!m_pDoc || !Screen() || m_pDoc->GetPanelType() == EScreenType::eNone || !Editable() || AnyDisplayMode())
        return;
    CString caption;
    {
        const CAfxResourceScope resources(VistrelResources());
        caption = VistrelString(kEventsCaption);
    }
    CScreenEventProp prop;
    SCEPointData data;
    FillPointData(data);
    prop.Construct(&data);
    using E = CScreenEventProp::EEvent;
    for (int i = 0; i < E::eEventCount; ++i) {
        prop.m_strScript[i].Empty();
        prop.m_strParameters[i].Empty();
    }
    CString* s = prop.m_strScript;
    CString* p = prop.m_strParameters;
    m_pDoc->GetScreenEvents(s[E::eOnEntry], p[E::eOnEntry], s[E::eOnExit], p[E::eOnExit], s[E::eOnDriven],
                            p[E::eOnDriven], s[E::ePinExpire], p[E::ePinExpire]);
    CEditorPropertyArray pages;
    pages.Add(&prop);
    if (EditorSheets().RunWizard(caption, pages, CWnd::FromHandle(this)) != ESheetResult::Finish)
        return;
    m_pDoc->SetScreenEvents(s[E::eOnEntry], p[E::eOnEntry], s[E::eOnExit], p[E::eOnExit], s[E::eOnDriven],
                            p[E::eOnDriven], s[E::ePinExpire], p[E::ePinExpire]);
    m_pDoc->SetModified();
}
