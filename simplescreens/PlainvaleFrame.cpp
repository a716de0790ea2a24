// The editor frame and summary bar of PlainvaleFrame.h.
#include "PlainvaleFrame.h"

#include "EditorHelp.h"
#include "EditorSheets.h"
#include "PlainvaleLcd.h"
#include "PlainvaleView.h"

#include "LcdCtrl.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"
#include "qtui/ToolIcons.h"
#include "qtui/Wnd.h"
#include "screenobjects/FunctionKeys.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>


using namespace plainvale;


namespace {

constexpr UINT kHelpCommand = 57670;
constexpr UINT kToolbarCommand = 59392;
constexpr UINT kSummaryCommand = 33500;
constexpr UINT kSnapCommand = 33002;
constexpr int kMarginWidth = 50;
constexpr int kMarginHeight = 110;
constexpr int kViewMarginHeight = 90;
constexpr int kWizardFinish = 12325;

// The alignment commands and the code each sends to the control.
int AlignCode(UINT command)
{
    // The codes do not follow the order of the commands: 32808 gives 1 but 32811 gives 0. Since 0
    // is a real code, callers must test for a result of at least 0; -1 means that the command is
    // not an alignment.
    switch (command) {
    case 32808: return 1;
    case 32809: return 2;
    case 32810: return 3;
    case 32811: return 0;
    case 32812: return 4;
    case 32813: return 5;
    case 32814: return 6;
    case 32815: return 7;
    case 32816: return 8;
    default: return -1;
    }
}

// Null pages are skipped, which lets callers leave out a page by panel type with a conditional
// expression. The array holds pointers to the callers' own page objects, so they read the results
// from those objects afterwards, and only when this returns true, that is, when the user chose
// Finish.
bool RunWizard(UINT caption, std::initializer_list<CKSProperties*> pages, QWidget* parent)
{
    CEditorPropertyArray array;
    for (CKSProperties* page : pages)
        if (page)
            array.Add(page);
    return EditorSheets().RunWizard(PlainvaleString(caption), array, CWnd::FromHandle(parent)) == ESheetResult::Finish;
}

// The button pictures.
constexpr SCommandIcon kIcons[] = {
    {32780, EToolIcon::PointValue},   {32781, EToolIcon::Text},          {32784, EToolIcon::Security},
    {32803, EToolIcon::TouchRegion},  {33500, EToolIcon::Summary},       {33000, EToolIcon::Picture},
    {33001, EToolIcon::TwoPictures},  {33002, EToolIcon::Grid},          {35000, EToolIcon::Rectangle},
    {50000, EToolIcon::BarGraph},     {50001, EToolIcon::Events},        {32806, EToolIcon::Print},
    {32807, EToolIcon::PrintPreview}, {32808, EToolIcon::AlignLeft},     {32809, EToolIcon::AlignRight},
    {32810, EToolIcon::AlignTop},     {32811, EToolIcon::AlignBottom},   {32812, EToolIcon::SameHeight},
    {32813, EToolIcon::SameWidth},    {32814, EToolIcon::Spread},        {32815, EToolIcon::CentreAcross},
    {32816, EToolIcon::CentreDown},
};

// A command string holds the status text and the tooltip with a line break between them. "Adds a
// text\nText" gives "Text"; a string without a break is used whole. MakeAction takes the part
// before the break for the status tip.
CString Tooltip(UINT command)
{
    const CString text = PlainvaleString(command);
    const int cut = text.Find('\n');
    return cut < 0 ? text : text.Mid(cut + 1);
}

}  // namespace

// ---- summary bar ----

CZELSummaryBar::CZELSummaryBar(QWidget* parent)
    : QWidget(parent, Qt::Tool), m_pList(new QTreeWidget(this)), m_pTabs(new QTabBar(this))
{
    setObjectName(QString::number(kDialogId));
    m_pList->setObjectName(QString::number(kListId));
    m_pTabs->setObjectName(QString::number(kTabId));
    m_pTabs->setShape(QTabBar::RoundedSouth);
    m_pList->setRootIsDecorated(false);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy the list emits customContextMenuRequested instead of handling the menu
    // itself, and the connection below depends on that.
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Focus and key events go to the tree and not to this widget, so the bar has to watch them
    // through a filter.
    m_pList->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pTabs);
    resize(398, 179);
    // itemAt gives null when the click is below the last row; the null is passed on, and
    // OnSummaryClicked ignores it.
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit rowRightClicked(m_pList->itemAt(at)); });
}

bool CZELSummaryBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList) {
        if (event->type() == QEvent::FocusIn)
            emit listFocused();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
            emit deletePressed();
    }
    // The events are only observed: both cases fall through to the base class, so the list still
    // gets its focus change and its Delete key.
    return QWidget::eventFilter(watched, event);
}

// ---- frame ----

CZELScreenFrame::CZELScreenFrame(DWORD_PTR userData, AppNotifyCallback callback) : CMDIChildWnd(userData, callback)
{
    setObjectName(QStringLiteral("CZELScreenFrame"));
    // The type stays eNone until CreateAppWindow sets it from a record; OnCreate makes no bars for
    // eNone.
    m_PanelInfo.SetPanelType(EScreenType::eNone);
}

CZELScreenFrame::~CZELScreenFrame()
{
    // The view and the summary read the document: they go first.
    delete m_pSummaryBar;
    delete m_pView;
    m_pDoc.reset();
}

QAction* CZELScreenFrame::Action(UINT command) const
{
    auto it = m_Actions.find(command);
    return it == m_Actions.end() ? nullptr : it->second;
}

// There is one action for each command. A second request returns the first action, so the toolbar
// and the menu share its checked and enabled state, and its signal is connected once.
QAction* CZELScreenFrame::MakeAction(UINT command)
{
    if (QAction* existing = Action(command))
        return existing;
    auto* action = new QAction(CommandIcon(command, kIcons), ToQString(Tooltip(command)), this);
    action->setObjectName(QString::number(command));
    action->setToolTip(ToQString(Tooltip(command)));
    action->setStatusTip(ToQString(PlainvaleString(command).SpanExcluding("\n")));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_Actions[command] = action;
    return action;
}

int CZELScreenFrame::OnCreate()
{
    CZELSimple* record = GetRecord();
    if (!m_pDoc)
        m_pDoc = std::make_unique<CZELScreenDoc>();
    m_pView = new CZELScreenPanelView(this);
    m_pDoc->m_eType = m_PanelInfo.m_eType;
    m_pDoc->m_pRecord = record;
    m_pDoc->SetFrame(this);
    m_nHelpSelector = HelpEditor;
    // AttachScreen reads m_pRecord, so the record must be set before this. A document that is not
    // editable at this point gets no screen, and its list methods then do nothing.
    if (m_pDoc->m_bEditable)
        m_pDoc->AttachScreen();
    m_pView->SetDocument(m_pDoc.get());
    setCentralWidget(m_pView);

    // Set before CreateBars, which reads the grid setting from the profile.
    m_Profile.SetReadOnly(IsReadOnlyRecord());
    // A read-only record, a document that is not editable or an unknown panel type gets no
    // toolbar, status bar or summary. The methods that use these bars therefore test their
    // pointers first.
    if (m_pDoc->m_bEditable && !IsReadOnlyRecord() && m_PanelInfo.m_eType != EScreenType::eNone && !CreateBars())
        return -1;

    auto* help = new QAction(this);
    help->setObjectName(QString::number(kHelpCommand));
    help->setShortcut(Qt::Key_F1);
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QAction::triggered, this, [this] { OnHelp(); });
    addAction(help);
    // Made even when there are no bars: contextMenuEvent adds this action to its menu without
    // testing for null.
    MakeAction(kToolbarCommand)->setCheckable(true);
    MakeAction(32789);

    m_pView->OnInitialUpdate();
    // The frame's size is worked out from the view's, so the view must have had its initial update
    // first.
    SizeForView();
    UpdateCommandUI();
    return 0;
}

bool CZELScreenFrame::CreateBars()
{
    const CString title = GetRecord() ? GetRecord()->title : CString();
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QString::number(kToolBarId));
    m_pToolBar->setIconSize(QSize(kToolIconSize, kToolIconSize));
    // A zero in the table stands for a separator.
    for (UINT command : kToolBar) {
        if (command == 0)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(MakeAction(command));
    }
    CString caption;
    caption.Format(PlainvaleString(18024), title.GetString());
    m_pToolBar->setWindowTitle(ToQString(caption));
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QString::number(kStatusBarId));
    m_pPane = new QLabel(ToQString(PlainvaleString(61293)), m_pStatusBar);
    m_pPane->setObjectName(QString::number(kStatusPane));
    m_pStatusBar->addWidget(m_pPane, 1);
    setStatusBar(m_pStatusBar);
    // Must come after the loop that fills the toolbar, because it looks up actions that the loop
    // makes.
    HideButtonsByType();

    m_pSummaryBar = new CZELSummaryBar(this);
    m_pSummaryBar->setWindowTitle(ToQString(title));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(14);
    m_pSummaryBar->List()->setFont(font);
    m_pSummaryBar->hide();
    QTabBar* tabs = m_pSummaryBar->Tabs();
    tabs->addTab(ToQString(PlainvaleString(18009)));
    tabs->addTab(ToQString(PlainvaleString(18010)));
    tabs->setCurrentIndex(0);
    // Connected after the tabs are added and the first is chosen, so building the tabs does not
    // trigger a fill. Within the handler ReadSummaryTab has to run first, because FillSummary
    // picks its columns and rows by m_nTab.
    connect(tabs, &QTabBar::currentChanged, this, [this] {
        ReadSummaryTab();
        RefreshKeyStates();
        FillSummary();
    });
    connect(m_pSummaryBar, &CZELSummaryBar::listFocused, this, [this] { ReadSummaryTab(); });
    QTreeWidget* list = m_pSummaryBar->List();
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnSummaryClicked(item, false); });
    connect(m_pSummaryBar, &CZELSummaryBar::rowRightClicked, this,
            [this](QTreeWidgetItem* item) { OnSummaryClicked(item, true); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnSummaryDoubleClicked(item); });
    connect(m_pSummaryBar, &CZELSummaryBar::deletePressed, this, [this] { OnSummaryDelete(); });
    FillSummary();
    return true;
}

void CZELScreenFrame::HideButtonsByType()
{
    // Types 5 and 9 keep every button and type 4 loses two. The other types lose the picture,
    // grid, box, bar graph, touch and alignment buttons, and types 0 and 1 lose the events button
    // as well.
    const int type = static_cast<int>(m_PanelInfo.m_eType);
    std::vector<UINT> hidden;
    if (type == 4) {
        hidden = {32803, 35000};
    } else if (type != 5 && type != 9) {
        hidden = {32803, 33000, 33001, 33002, 35000, 50000};
        for (UINT command = 32808; command <= 32816; ++command)
            hidden.push_back(command);
        if (type == 0 || type == 1)
            hidden.push_back(50001);
    }
    // The lookup is not tested for null, so a command may be put in the hidden list only if the
    // toolbar table contains it.
    for (UINT command : hidden)
        Action(command)->setVisible(false);
    if (type == 4 || type == 5 || type == 9) {
        QAction* snap = Action(kSnapCommand);
        snap->setCheckable(true);
        snap->setChecked(m_Profile.GetInt("Grid", "GridSelect", 0) != 0);
    }
    // The separator before the alignment buttons goes with them.
    const QList<QAction*> actions = m_pToolBar->actions();
    // An action's isVisible tells its own setting and not whether it is on screen, so this works
    // before the toolbar is shown. Only the action right after a separator counts, and a separator
    // at the very end is left alone.
    for (int i = 0; i + 1 < actions.size(); ++i)
        if (actions[i]->isSeparator() && !actions[i + 1]->isVisible())
            actions[i]->setVisible(false);
}

void CZELScreenFrame::SizeForView()
{
    const QSize view = m_pView->size();
    // A view of 400 by 200 with a toolbar hint of 30 gives 450 by 320. The result is stored before
    // any resizing because sizeHint returns it, and the sub-window below takes its size from that
    // hint.
    m_WantedSize = QSize(view.width() + kMarginWidth,
                         view.height() + kViewMarginHeight + (m_pToolBar ? m_pToolBar->sizeHint().height() : 0));
    resize(m_WantedSize);
    updateGeometry();
    // The frame may already sit in its sub-window, whose layout would size it
    // back: the sub-window takes the frame's wanted size plus its own border.
    if (QMdiSubWindow* sub = GetSubWindow())
        sub->resize(sub->sizeHint());
    // Puts the summary beside the frame's top right corner. The point is converted because the
    // summary is a tool window, which is placed in screen coordinates.
    if (m_pSummaryBar)
        m_pSummaryBar->move(mapToGlobal(QPoint(width(), 0)));
}

// The wanted size is invalid until SizeForView has run, and the base class answers until then.
QSize CZELScreenFrame::sizeHint() const { return m_WantedSize.isValid() ? m_WantedSize : CMDIChildWnd::sizeHint(); }

void CZELScreenFrame::resizeEvent(QResizeEvent* event)
{
    CMDIChildWnd::resizeEvent(event);
    // Resize events can arrive before OnCreate has made the view. A minimized or maximized window
    // keeps the size it was given.
    if (!m_pView || isMinimized() || isMaximized())
        return;
    const QSize lcd = m_pView->Lcd()->size();
    // Keeps the frame large enough for the control plus its margins. With a control of 240 by 128
    // the least size is 290 by 238, so a frame of 250 by 300 becomes 290 by 300. The resize calls
    // this handler again, but by then the sizes agree and it stops.
    const int w = std::max(width(), lcd.width() + kMarginWidth), h = std::max(height(), lcd.height() + kMarginHeight);
    if (w != width() || h != height())
        resize(w, h);
}

void CZELScreenFrame::focusInEvent(QFocusEvent* event)
{
    CMDIChildWnd::focusInEvent(event);
    // Coming back from the summary bar also brings the help topic back to the editor, since the
    // summary's focus signal had changed it.
    m_nHelpSelector = HelpEditor;
    if (m_pView)
        m_pView->setFocus();
}

void CZELScreenFrame::contextMenuEvent(QContextMenuEvent* event)
{
    if (!Editable() || !m_pDoc->m_bPanelKnown || IsReadOnlyRecord())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("16001"));
    QMenu* view = menu.addMenu(QStringLiteral("View"));
    view->addAction(Action(kToolbarCommand));
    // The summary action exists only if the toolbar was built with it, so unlike the toolbar
    // action it is tested.
    if (QAction* summary = Action(kSummaryCommand))
        view->addAction(summary);
    menu.exec(event->globalPos());
}

void CZELScreenFrame::UpdateCommandUI()
{
    const bool editable = Editable();
    const bool writable = Writable();
    const int group = m_pDoc ? m_pDoc->m_nGroupCount : 0;
    for (auto& [command, action] : m_Actions) {
        bool enabled = editable;
        // The rules differ by command. With a group count of 2 the edge and centre alignments are
        // enabled, since 2 > 0, but same height and same width need more than 2 and stay disabled.
        // Spread goes by m_bSeveralSelected and not by the count.
        if (command == 32780 || command == 32781)
            enabled = writable;
        else if (AlignCode(command) >= 0)
            enabled = editable && (command == 32812 || command == 32813 ? group > 2
                                   : command == 32814                   ? m_pDoc->m_bSeveralSelected
                                                                        : group > 0);
        else if (command == 32806 || command == 32807 || command == kToolbarCommand || command == kSummaryCommand)
            enabled = true;
        action->setEnabled(enabled);
    }
    // isHidden reports an explicit hide, so the toolbar counts as shown even while the frame
    // itself is not yet on screen.
    if (QAction* a = Action(kToolbarCommand))
        a->setChecked(m_pToolBar && !m_pToolBar->isHidden());
    if (QAction* a = Action(kSummaryCommand)) {
        a->setCheckable(true);
        a->setChecked(m_pSummaryBar && m_pSummaryBar->isVisible());
    }
}

void CZELScreenFrame::OnCommand(UINT command)
{
    // Alignments leave before the switch and skip the UpdateCommandUI call at the end.
    if (const int align = AlignCode(command); align >= 0) {
        if (Editable())
            m_pView->Lcd()->AlignGroup(static_cast<short>(align));
        return;
    }
    switch (command) {
    case 32780: AddPoint(); break;
    case 32781: AddText(); break;
    case 33000: AddImage(false); break;
    case 33001: AddImage(true); break;
    case 35000: AddBox(); break;
    case 50000: AddBargraph(); break;
    case 32803: AddTouch(); break;
    case 32784: EditSecurity(); break;
    case 50001: EditEvents(); break;
    case 32806: Print(); break;
    case 32807: PrintPreview(); break;
    case 32789: m_pView->OnProperties(); break;
    case kSnapCommand:
        if (!Editable())
            break;
        // The view's m_nSnap is the master value: the control, the button and the profile are all
        // set from it. The button needs this because a checkable action flips itself when clicked,
        // and setting it here keeps the two in step. The stored value is what HideButtonsByType
        // reads when a frame is next created.
        m_pView->m_nSnap = m_pView->m_nSnap ? 0 : 1;
        m_pView->Lcd()->SetSnapMode(static_cast<short>(m_pView->m_nSnap));
        if (QAction* snap = Action(kSnapCommand))
            snap->setChecked(m_pView->m_nSnap != 0);
        if (!IsReadOnlyRecord())
            m_Profile.WriteInt("Grid", "GridSelect", static_cast<DWORD>(m_pView->m_nSnap));
        break;
    case kSummaryCommand:
        if (!m_pSummaryBar)
            break;
        // isHidden is read before the change, so this toggles the bar; the help topic then follows
        // the new state.
        m_pSummaryBar->setVisible(m_pSummaryBar->isHidden());
        m_nHelpSelector = m_pSummaryBar->isVisible() ? HelpSummary : HelpEditor;
        break;
    case kToolbarCommand:
        if (m_pToolBar)
            m_pToolBar->setVisible(m_pToolBar->isHidden());
        break;
    default: break;
    }
    // Commands can change what is visible or checked, so the states are worked out again
    // afterwards.
    UpdateCommandUI();
}

void CZELScreenFrame::AddPoint()
{
    if (!Writable())
        return;
    const int type = static_cast<int>(m_PanelInfo.m_eType);
    // The point page writes into an item of the panel's kind, which only carries
    // the values: it is never placed.
    std::unique_ptr<CTagObjData> item;
    // Panel types from 4 up use the extended item class. The page reaches the item through
    // data.tagItem, so the item has to stay alive until its values are copied below.
    if (type >= 4)
        item = std::make_unique<CTagObjDataEx>(CTagObjData::eValue, nullptr, 0, 0, 5, 0, 1);
    else
        item = std::make_unique<CTagObjData>(CTagObjData::eValue, nullptr, 0, 0, 5, 0);
    SAttribData data = m_pView->PointData();
    data.tagItem = item.get();
    CAttribProp point(&data);
    CFontSizeProperties size(&m_PanelInfo);
    size.m_nSize = m_pDoc->m_nCharacterSize;
    CDriveoutOptionsProp driveout;
    driveout.m_bDataWrite = 1;
    driveout.m_fLowLimit = 0.0f;
    driveout.m_fHighLimit = 0.0f;
    // The pages depend on the type: types 0 and 1 show the point page alone, types 2 and 3 add the
    // drive-out page, and types from 4 up show all three.
    if (!RunWizard(32786, {&point, type > 3 ? &size : nullptr, type > 1 ? &driveout : nullptr}, m_pView))
        return;
    CZELScreenDoc& d = *m_pDoc;
    // Nothing is placed yet. The pending kind, one above the item's m_eType, and the values below
    // wait in the view and the document until a position is picked.
    m_pView->m_nPendingKind = static_cast<int>(item->m_eType) + 1;
    d.m_strPointName = item->m_strPointTag;
    d.m_nWidth = item->m_wWidth;
    d.m_nPrecision = item->m_wPrecision;
    d.m_eAlign = static_cast<CTextObjData::ETagAlign>(item->m_eAlign);
    d.m_byLeadingZero = item->m_byLeadingZero;
    if (type > 3)
        d.m_nCharacterSize = size.m_nSize;
    // Values are copied only from pages that were shown, so the document keeps its earlier limits
    // on types 0 and 1.
    if (type > 1) {
        d.m_nDriveMode = driveout.m_bDataWrite;
        d.m_fLowLimit = driveout.m_fLowLimit;
        d.m_fHighLimit = driveout.m_fHighLimit;
    }
    // The control gets the character size before it starts the position pick.
    m_pView->Lcd()->SetCharacterSize(d.m_nCharacterSize);
    m_pView->Lcd()->SelectPosition();
}

void CZELScreenFrame::AddText()
{
    if (!Writable())
        return;
    const int type = static_cast<int>(m_PanelInfo.m_eType);
    CZELTextProp text(&m_PanelInfo);
    CFontSizeProperties size(&m_PanelInfo);
    size.m_nSize = m_pDoc->m_nCharacterSize;
    // Cancelling leaves the pending item in the document and view as it was, because nothing is
    // written before this point.
    if (!RunWizard(32790, {&text, type > 3 ? &size : nullptr}, m_pView))
        return;
    CZELScreenDoc& d = *m_pDoc;
    m_pView->m_nPendingKind = CZELScreenPanelView::PendingText;
    d.m_strDisplayText = text.TextDisplay;
    d.m_strPanelText = text.TextPanel;
    d.m_eAlign = static_cast<CTextObjData::ETagAlign>(text.m_nAlign);
    if (type > 3)
        d.m_nCharacterSize = size.m_nSize;
    // For types below 4 there is no size page, and the size the document already held is used.
    m_pView->Lcd()->SetCharacterSize(d.m_nCharacterSize);
    m_pView->Lcd()->SelectPosition();
}

void CZELScreenFrame::AddImage(bool dynamic)
{
    if (!Editable())
        return;
    const SAttribData data = m_pView->PointData();
    if (!dynamic) {
        CStaticTBitmapProp image;
        image.Construct(&data);
        if (!RunWizard(61289, {&image}, m_pView))
            return;
        m_pView->m_nPendingKind = CZELScreenPanelView::PendingImage;
        m_pDoc->m_strPointName = image.m_strImageTag;
    } else {
        CDynamicTBitmapProp image;
        image.Construct(&data);
        const bool finished = RunWizard(61290, {&image}, m_pView);
        // The list the page made is ours, whether or not the sheet finished.
        std::unique_ptr<CDynItemList> images(image.m_pItems);
        // The page must let go of the list, which the smart pointer now owns: it is deleted on a
        // cancel and moved to the document on a finish.
        image.m_pItems = nullptr;
        if (!finished)
            return;
        m_pView->m_nPendingKind = CZELScreenPanelView::PendingDynamic;
        m_pDoc->m_strPointName = image.m_strPointTag;
        m_pDoc->m_pImages = std::move(images);
    }
    m_pView->Lcd()->SelectPosition();
}

void CZELScreenFrame::AddBox()
{
    if (!Editable())
        return;
    const SAttribData data = m_pView->PointData();
    CPropBasicPen pen;
    pen.Construct(&data);
    pen.m_pPanelInfo = &m_PanelInfo;
    pen.m_Value.m_nThickness = 1;
    pen.m_Value.m_nStyle = 0;
    // A box leaves nothing pending in the document: its thickness and style go straight to the
    // control, which draws with them.
    if (RunWizard(61291, {&pen}, m_pView))
        m_pView->Lcd()->BoxDrawMode(static_cast<short>(pen.m_Value.m_nThickness),
                                    static_cast<short>(pen.m_Value.m_nStyle));
}

void CZELScreenFrame::AddBargraph()
{
    if (!Editable())
        return;
    const SAttribData data = m_pView->PointData();
    CTouchBargraphProp graph;
    graph.Construct(&data);
    graph.m_bShowBorder = 1;
    graph.m_nBarStyle = 0;
    if (!RunWizard(61292, {&graph}, m_pView))
        return;
    // The settings are split: the point name waits in the document, while the bar style and border
    // go to the control.
    m_pDoc->m_strPointName = graph.m_strPointTag;
    m_pView->Lcd()->GraphDrawMode(static_cast<short>(graph.m_nBarStyle), graph.m_bShowBorder ? 1 : 0);
}

void CZELScreenFrame::AddTouch()
{
    if (!Editable())
        return;
    // The view's own action and border objects, which the modeless sheet of a
    // region or key shows too: that sheet closes first.
    m_pView->ReleaseKeyObjects();
    CFKeyProp1& action = m_pView->KeyProp();
    CZELScreenPanelView::SetKeyPointData(action, m_pView->PointData());
    // The page object is shared and may still hold values from an earlier use. The operation and
    // key are reset, and the result of TakeKeyResult is dropped at once, so that an old operation
    // cannot be mistaken for the outcome of this run.
    action.m_pOperation = nullptr;
    action.m_eKey = static_cast<CFunctionKey::EKey>(99);
    CZELScreenPanelView::TakeKeyResult(action);
    CTouchBorderProp& border = m_pView->BorderProp();
    border.m_byBorderStyle = CTouchBorderProp::eShowBorder;
    CEditorPropertyArray pages;
    pages.Add(&action);
    pages.Add(&border);
    const bool finished =
        EditorSheets().RunWizard("New Region", pages, CWnd::FromHandle(m_pView)) == ESheetResult::Finish;
    // Taken before the test for Finish, so that a cancelled sheet leaves no operation in the
    // shared page; the local pointer deletes it on return.
    std::unique_ptr<CFunctionKey> operation = CZELScreenPanelView::TakeKeyResult(action);
    if (!finished)
        return;
    m_pDoc->m_pTouchOperation = std::move(operation);
    m_pDoc->m_nTouchStyle = border.m_byBorderStyle;
    m_pView->Lcd()->BlockMode();
}

void CZELScreenFrame::EditSecurity()
{
    CKSScreenRec* screen = m_pDoc ? m_pDoc->GetScreen() : nullptr;
    if (!Editable() || !screen)
        return;
    CZELSecurityProp security(m_PanelInfo.m_eType);
    security.m_dwSecurity = screen->m_ScreenSecurity;
    // This is the value the page shows if GetDriveTimeOut leaves its argument unchanged.
    security.m_dwDriveTimeOut = 30;
    m_pDoc->GetDriveTimeOut(security.m_dwDriveTimeOut);
    if (!RunWizard(32785, {&security}, m_pView))
        return;
    // The screen is written only after Finish, and the host is notified last, when both values are
    // in place.
    screen->m_ScreenSecurity = security.m_dwSecurity;
    m_pDoc->SetDriveTimeOut(security.m_dwDriveTimeOut);
    m_pDoc->SetModified();
}

void CZELScreenFrame::EditEvents()
{
    if (!Editable() || !m_pDoc->GetScreen())
        return;
    const SAttribData data = m_pView->PointData();
    CScreenEventProp events;
    events.Construct(&data);
    const SScreenEvents current = m_pDoc->GetScreenEvents();
    // Scripts and parameters are parallel arrays: entry i of both belongs to the same event, here
    // and in the copy back.
    for (int i = 0; i < CScreenEventProp::eEventCount; ++i) {
        events.m_strScript[i] = current.script[i];
        events.m_strParameters[i] = current.parameters[i];
    }
    if (!RunWizard(61294, {&events}, m_pView))
        return;
    // The choices are gathered in a fresh structure, so all events are handed to the document in a
    // single call after Finish.
    SScreenEvents chosen;
    for (int i = 0; i < CScreenEventProp::eEventCount; ++i) {
        chosen.script[i] = events.m_strScript[i];
        chosen.parameters[i] = events.m_strParameters[i];
    }
    m_pDoc->SetScreenEvents(chosen);
    m_pDoc->SetModified();
}

void CZELScreenFrame::OnHelp()
{
    // Both summary tabs lead to the same help page, although the selector tells them apart.
    ShowEditorHelp(m_nHelpSelector == HelpSummary || m_nHelpSelector == HelpSummaryKeys ? kHelpSummary : kHelpEditor);
}

void CZELScreenFrame::SetAccess(DWORD flags)
{
    if (!m_pDoc)
        return;
    // The flag means read-only, so it is inverted here. This must come before UpdateCommandUI,
    // which enables the actions by the new state.
    m_pDoc->m_bEditable = !(flags & APPA_READONLY);
    if (m_pView)
        m_pView->SetAccess(flags);
    // For a read-only record this does not touch the control's edit setting, whatever access the
    // host grants.
    if (!IsReadOnlyRecord() && m_pView)
        m_pView->Lcd()->SetAllowEdit(m_pDoc->m_bEditable ? 1 : 0);
    UpdateCommandUI();
}

void CZELScreenFrame::UpdateFromRecord(DWORD what)
{
    CZELSimple* record = GetRecord();
    if (!record)
        return;
    // The bits of what are independent: one call can both set the title and rebuild the control.
    if (what & APPU_TITLE)
        SetWindowText(record->title);
    if ((what & APPU_REFRESH) && m_pDoc)
        m_pDoc->RefreshLcd();
}

void CZELScreenFrame::RefreshKeyStates()
{
    if (m_pView && m_pDoc)
        SetKeyFrames(*m_pView->Lcd(), m_PanelInfo, m_pDoc->GetScreen());
}

void CZELScreenFrame::ReadSummaryTab()
{
    if (!m_pSummaryBar)
        return;
    // Any index other than 1 counts as the first tab, including the -1 that a tab bar without a
    // current tab returns.
    m_nTab = m_pSummaryBar->Tabs()->currentIndex() == 1 ? 1 : 0;
    m_nHelpSelector = m_nTab == 1 ? HelpSummaryKeys : HelpSummary;
}

void CZELScreenFrame::FillSummary()
{
    if (!m_pSummaryBar || IsReadOnlyRecord() || !m_pDoc)
        return;
    // Stands in when there is no screen, so the headers are still set up.
    static const COperationList empty;
    CKSScreenRec* screen = m_pDoc->GetScreen();
    const COperationList& objects = screen ? screen->m_Objects : empty;
    const ESummaryTab tab = m_nTab == 1 ? ESummaryTab::FunctionKeys : ESummaryTab::Display;
    QTreeWidget* list = m_pSummaryBar->List();
    // Clearing deletes the items, so no item pointer may be used after a call to this method.
    list->clear();
    const std::vector<SSummaryColumn> columns = SummaryColumns(tab);
    QStringList headers;
    for (const SSummaryColumn& column : columns)
        headers << ToQString(PlainvaleString(column.header));
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(headers);
    for (size_t i = 0; i < columns.size(); ++i)
        list->setColumnWidth(static_cast<int>(i), columns[i].width);
    const std::vector<SSummaryRow> rows =
        tab == ESummaryTab::Display ? DisplayRows(objects, m_PanelInfo.m_eType) : FunctionKeyRows(objects, m_PanelInfo);
    for (const SSummaryRow& row : rows) {
        auto* item = new QTreeWidgetItem(list);
        // Every row must have at least as many texts as there are columns.
        for (size_t i = 0; i < columns.size(); ++i)
            item->setText(static_cast<int>(i), ToQString(row.columns[i]));
        // The click handlers read this number back: on the first tab it is used as an item number
        // and on the second as a key number.
        item->setData(0, Qt::UserRole, row.itemData);
    }
}

void CZELScreenFrame::OnSummaryClicked(QTreeWidgetItem* item, bool right)
{
    // Rows lead to edits (the item menu's Delete): a read-only window ignores them.
    if (!item || !Writable())
        return;
    const int data = item->data(0, Qt::UserRole).toInt();
    if (m_nTab == 0) {
        m_pDoc->m_nSelectedItem = data;
        m_pView->Lcd()->Highlight(static_cast<short>(data));
        if (right)
            m_pView->ShowContextMenuFor(CZELScreenPanelView::ContextItem, data);
    } else if (right) {
        // The key comes from the row's text: "F3" without its first letter is 3, and less 1 gives
        // key 2. A left click on this tab does nothing.
        m_pView->ShowContextMenuFor(CZELScreenPanelView::ContextKey, item->text(0).mid(1).toInt() - 1);
    }
}

void CZELScreenFrame::OnSummaryDoubleClicked(QTreeWidgetItem* item)
{
    if (!item || !Writable() || !m_pDoc->m_bPanelKnown)
        return;
    const int data = item->data(0, Qt::UserRole).toInt();
    if (m_nTab == 0) {
        // OnProperties takes no arguments, so the target and its kind are put into the view before
        // the call.
        m_pView->m_nItem = data;
        m_pView->m_eContext = CZELScreenPanelView::ContextItem;
    } else {
        m_pView->m_nKey = data;
        m_pView->m_eContext = CZELScreenPanelView::ContextKey;
    }
    m_pView->OnProperties();
}

void CZELScreenFrame::OnSummaryDelete()
{
    QTreeWidget* list = m_pSummaryBar->List();
    if (!Writable() || !m_pDoc->m_bPanelKnown || list->selectedItems().size() != 1)
        return;
    QTreeWidgetItem* item = list->selectedItems().front();
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (GetUiServices().MessageBox(PlainvaleString(61295), PlainvaleString(61296),
                                   MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (m_nTab == 0) {
        // The row's position in the tree is passed as the index, not its stored number. A result
        // of true means that the open sheet may show something that is gone, so it is closed.
        if (m_pDoc->DeleteObjectAt(list->indexOfTopLevelItem(item), m_pDoc->m_pSelectedObject))
            m_pView->CloseModelessSheet();
        m_pDoc->m_nSelectedItem = -1;
    } else {
        const int key = item->text(0).mid(1).toInt() - 1;
        // A key is not removed but replaced by a disabled operation: "F3" gives key 2. The
        // document takes over the new object.
        m_pDoc->SetFunctionKey(key, new CFunctionKey(COperationObj::eDisabled, static_cast<CFunctionKey::EKey>(key)));
    }
    // The item pointer is no longer used from here on, because FillSummary deletes the rows. The
    // host is told last, once the key frames, summary and control match the changed list.
    RefreshKeyStates();
    FillSummary();
    m_pDoc->RefreshLcd();
    m_pDoc->SetModified();
}

void CZELScreenFrame::RefreshFinished()
{
    // Called by the document at the end of RefreshLcd, when the list is no longer being walked and
    // may change again.
    if (m_pView)
        m_pView->ApplyDeferredMoves();
}

void CZELScreenFrame::ShowPosition(const CString& text)
{
    // The pane exists only if the bars were made, so a read-only window shows no position.
    if (m_pPane)
        m_pPane->setText(ToQString(text));
}

bool CZELScreenFrame::PrintToFile(const CString& path, CString& error)
{
    CKSScreenRec* screen = m_pDoc ? m_pDoc->GetScreen() : nullptr;
    bool printed = false;
    if (!screen) {
        error = "there is no screen to print";
    } else {
        // The control is handed to the printing function, so its key frames are brought up to date
        // first.
        RefreshKeyStates();
        printed = PrintPageToPdf(path, *screen, m_PanelInfo, m_pView ? m_pView->Lcd() : nullptr, error);
    }
    // Sent on success and on failure alike, so the host is told in both cases that printing is
    // over.
    SendHostMessage(AfxGetMainHostWindow(), PRINTPREVIEW, 0, 0);
    return printed;
}

void CZELScreenFrame::Print()
{
    CString path;
    // Cancelling the file dialog ends the command without a message.
    if (!GetUiServices().FileDialog(UiFileDialog::Save, "Print to PDF", "PDF files (*.pdf)|*.pdf||", path))
        return;
    CString error;
    if (!PrintToFile(path, error))
        GetUiServices().MessageBox(error, "Print", MB_OK | MB_ICONEXCLAMATION);
}

void CZELScreenFrame::PrintPreview()
{
    CKSScreenRec* screen = m_pDoc ? m_pDoc->GetScreen() : nullptr;
    if (!screen)
        return;
    SendHostMessage(AfxGetMainHostWindow(), PRINTPREVIEW, 1, 0);
    // Made on the heap because open() returns at once while the dialog stays up; WA_DeleteOnClose
    // then frees it.
    auto* preview = new QPrintPreviewDialog(this);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes again whenever the preview has to be redrawn, for instance after a change
    // of page setup, so the handler must be repeatable. It keeps the screen pointer found above,
    // so that screen must outlive the dialog.
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [this, screen](QPrinter* printer) {
        RefreshKeyStates();
        QPainter painter(printer);
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(10);
        painter.setFont(font);
        // The line height is measured with the printer's painter after the font is set, so it fits
        // the output device and not the screen.
        PrintPage(painter, painter.fontMetrics().height(), *screen, m_PanelInfo, m_pView->Lcd());
    });
    // Matches the message with 1 sent before the dialog opened; finished is emitted however the
    // dialog is closed.
    connect(preview, &QDialog::finished, this, [] { SendHostMessage(AfxGetMainHostWindow(), PRINTPREVIEW, 0, 0); });
    preview->open();
}
