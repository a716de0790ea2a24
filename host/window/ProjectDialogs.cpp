// The project dialogs of the host window and its commands that make and delete
// panels, devices, screens and points.
#include "ProjectDialogs.h"

#include "EditorWindows.h"
#include "MainWindow.h"
#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"
#include "include/PanelInfo.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "DialogParts.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

using hostdialog::Named;

// The text of the Kind row in a screen name dialog. It is worked out from the panel's type,
// because NewScreen and RenameScreen pass that and not a type of the screen. A negative type gives
// an empty text, so the row stays blank.
QString Kind(int panelType)
{
    // Tested before the cast, so that a negative number never reaches IsGraphicScreenType as if it
    // were an enumerator.
    if (panelType < 0)
        return QString();
    return IsGraphicScreenType(static_cast<EScreenType>(panelType)) ? "Graphic screen" : "Text screen";
}

}  // namespace

// ---- CProjectDlg ---------------------------------------------------------------------------

CProjectDlg::CProjectDlg(const QString& caption, QWidget* parent) : QDialog(parent) { setWindowTitle(caption); }

// Each derived constructor calls this once its form holds all its rows. They set m_apply
// afterwards, which is in time because accept() reads it only when the person confirms.
void CProjectDlg::AddButtons(QLayout* rows)
{
    hostdialog::LayOutWithOkCancel(this, rows);
}

namespace {
// The first character of a typed text that the project's code page lacks (the
// conversion would keep a '?' for it); null when there is none.
QChar LostCharacter(const QString& typed)
{
    // The text makes a round trip through the project's code page and is compared position by
    // position. In "Tank Ω" the last character comes back changed, so the comparison at index 5
    // returns it; a '?' that was really typed comes back equal and passes.
    const QString back = ToQString(FromQString(typed));
    for (int i = 0; i < typed.size() && i < back.size(); ++i)
        if (typed[i] != back[i])
            return typed[i];
    // A default QChar is the null character, which accept() recognises with isNull().
    return QChar();
}
}  // namespace

// The change to the project is made in here, while the dialog is still open: first the characters
// are checked, then m_apply runs, and only its success closes the dialog. An early return leaves
// everything typed in place to be corrected. Callers can therefore take QDialog::Accepted from
// exec() to mean that the change has been made.
void CProjectDlg::accept()
{
    CString error;
    // What was typed is kept in the project's code page, as the command line keeps
    // its arguments: a character it lacks is refused, never stored as '?'.
    for (const QLineEdit* field : findChildren<QLineEdit*>()) {
        const QChar lost = LostCharacter(field->text());
        if (lost.isNull())
            continue;
        // The cast hands the variadic Format the unsigned int that %X expects. For a capital omega
        // the message reads U+03A9.
        error.Format("the character U+%04X is not in the project's code page (Windows-1252)",
                     static_cast<unsigned>(lost.unicode()));
        GetUiServices().MessageBox(error, FromQString(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A dialog without an m_apply has nothing to carry out and simply closes. Otherwise m_apply
    // must fill `error` when it answers false, since that text is all the person gets to see.
    if (m_apply && !m_apply(error)) {
        GetUiServices().MessageBox(error, FromQString(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

// ---- CNewPanelDlg --------------------------------------------------------------------------

CNewPanelDlg::CNewPanelDlg(std::function<bool(const SNewPanel&, CString&)> apply, QWidget* parent)
    : CProjectDlg("New Panel", parent)
{
    auto* form = new QFormLayout;
    m_pName = Named(new QLineEdit(this), IDC_PANEL_NAME);
    // The limit is taken from the record's own field, so the entry follows the width of TagName if
    // that ever changes.
    m_pName->setMaxLength(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPanelRec), "TagName"));
    form->addRow("Panel &name:", m_pName);
    m_pType = Named(new QComboBox(this), IDC_PANEL_TYPE);
    for (const SPanelTypeChoice& choice : PanelTypeChoices())
        m_pType->addItem(QString("%1: %2").arg(choice.type).arg(ToQString(choice.text)), choice.type);
    // This uses the type's number as a row index, so it relies on PanelTypeChoices() listing the
    // types in numeric order from 0. Panel() reads the item's data instead and does not depend on
    // the order.
    m_pType->setCurrentIndex(static_cast<int>(EScreenType::eText40x8));
    form->addRow("Panel &type:", m_pType);
    m_pRevision = Named(new QComboBox(this), IDC_REVISION);
    m_pRevision->addItem("A", 0);
    m_pRevision->addItem("B", 1);
    // Revision B is offered first. The number stored is the item's data (A is 0, B is 1), not its
    // letter.
    m_pRevision->setCurrentIndex(1);
    form->addRow("Hardware &revision:", m_pRevision);
    AddButtons(form);
    // `apply` is captured by copy because the constructor's parameter is gone by the time OK is
    // pressed. The fields are read through Panel() at that moment, so each new attempt sees the
    // corrected input.
    m_apply = [this, apply](CString& error) { return apply(Panel(), error); };
}

SNewPanel CNewPanelDlg::Panel() const
{
    SNewPanel panel;
    panel.name = FromQString(m_pName->text());
    panel.type = m_pType->currentData().toInt();
    panel.revision = m_pRevision->currentData().toInt();
    return panel;
}

// ---- CNewDeviceDlg -------------------------------------------------------------------------

CNewDeviceDlg::CNewDeviceDlg(const QString& panel, const std::vector<CString>& ports,
                             std::function<bool(const SNewDevice&, CString&)> apply, QWidget* parent)
    : CProjectDlg(QString("New Device: %1").arg(panel), parent), m_strPanel(FromQString(panel)), m_ports(ports)
{
    auto* form = new QFormLayout;
    m_pName = Named(new QLineEdit(this), IDC_DEVICE_NAME);
    form->addRow("Device &name:", m_pName);
    m_pProtocol = Named(new QComboBox(this), IDC_PROTOCOL);
    for (const SProtocolInfo& protocol : CProjectOperations::RegisteredProtocols())
        m_pProtocol->addItem(ToQString(protocol.m_strEntry));
    form->addRow("&Protocol:", m_pProtocol);
    m_pModel = Named(new QComboBox(this), IDC_MODEL);
    form->addRow("&Model:", m_pModel);
    m_pPort = Named(new QSpinBox(this), IDC_PORT);
    // One port more than the panel has is allowed, which stands for a new port: with two ports in
    // use the range is 1 to 3. The cap at kMaxPorts means a full panel offers only its existing
    // ports.
    m_pPort->setRange(1, std::min(static_cast<int>(ports.size()) + 1, static_cast<int>(CKSPanelRec::kMaxPorts)));
    form->addRow("P&ort:", m_pPort);
    m_pAddress = Named(new QLineEdit(this), IDC_DEVICE_ADDRESS);
    form->addRow("Device &address:", m_pAddress);
    AddButtons(form);
    // Connected only after the model and port fields exist, because OnProtocolChosen() fills both,
    // and before the protocol is preselected below.
    connect(m_pProtocol, &QComboBox::currentIndexChanged, this, [this] { OnProtocolChosen(); });
    // The protocol of the panel's first port is offered first: its devices share it.
    if (!ports.empty())
        m_pProtocol->setCurrentText(ToQString(ports.front()));
    // Called directly as well, because no signal comes when the preselection leaves the current
    // row as it was: the panel has no port yet, or its protocol is already the current entry or is
    // not in the list. A second run does no harm, since the models are cleared first.
    OnProtocolChosen();
    m_apply = [this, apply](CString& error) { return apply(Device(), error); };
}

// A chosen protocol brings its driver's models and the port that speaks it (or a
// new port after the panel's last).
void CNewDeviceDlg::OnProtocolChosen()
{
    m_pModel->clear();
    const CString protocol = FromQString(m_pProtocol->currentText());
    std::vector<CString> models;
    int firstChoice = 0;
    CString error;
    // Three outcomes must stay distinct for Device(). A failed query leaves the list empty and
    // gives model -1, a driver without models gives the single entry "(none)" with 0, and real
    // models are numbered from 1.
    if (CProjectOperations::ProtocolModels(protocol, models, firstChoice, error)) {
        for (size_t i = 0; i < models.size(); ++i)
            m_pModel->addItem(QString("%1: %2").arg(i + 1).arg(ToQString(models[i])), static_cast<int>(i + 1));
        if (models.empty())
            m_pModel->addItem("(none)", 0);
        // findData() looks for the model number, not the row: a first choice of 2 selects row 1.
        // When the number is not in the list it returns -1, and the maximum turns that into the
        // first row.
        m_pModel->setCurrentIndex(std::max(0, m_pModel->findData(firstChoice)));
    }
    // With one entry or none there is nothing to choose.
    m_pModel->setEnabled(m_pModel->count() > 1);
    // Starts from the new port after the last one and falls back to an existing port that already
    // speaks the protocol. With ports speaking X and Y, choosing Y gives 2 and choosing Z gives 3.
    // The comparison ignores case, and the lowest matching port wins.
    int port = static_cast<int>(m_ports.size()) + 1;
    for (size_t i = 0; i < m_ports.size(); ++i)
        if (m_ports[i].CompareNoCase(protocol) == 0) {
            port = static_cast<int>(i + 1);
            break;
        }
    // The spin box clamps the value to its range, so on a panel with kMaxPorts ports an unmatched
    // protocol shows the last port.
    m_pPort->setValue(port);
}

// Collects the fields as they stand when OK is pressed. The panel is the one given at construction
// and cannot be changed in the dialog. Only the address is trimmed of surrounding blanks; the name
// is passed on as typed.
SNewDevice CNewDeviceDlg::Device() const
{
    SNewDevice device;
    device.panel = m_strPanel;
    device.name = FromQString(m_pName->text());
    device.protocol = FromQString(m_pProtocol->currentText());
    device.port = m_pPort->value();
    device.address = FromQString(m_pAddress->text().trimmed());
    // The count is tested because an empty combo box has no current data, and toInt() would turn
    // that into 0, the value that means a driver without models.
    device.model = m_pModel->count() > 0 ? m_pModel->currentData().toInt() : -1;
    return device;
}

// ---- CScreenNameDlg ------------------------------------------------------------------------

CScreenNameDlg::CScreenNameDlg(const QString& caption, const QString& kind, const QString& name, LONG number,
                               std::function<bool(const CString&, LONG, CString&)> apply, QWidget* parent)
    : CProjectDlg(caption, parent)
{
    auto* form = new QFormLayout;
    form->addRow("Kind:", Named(new QLabel(kind, this), IDC_SCREEN_KIND));
    m_pName = Named(new QLineEdit(name, this), IDC_SCREEN_NAME);
    m_pName->setMaxLength(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSScreenRec), "TagName"));
    // With the old name selected, typing replaces it at once when a screen is renamed.
    m_pName->selectAll();
    form->addRow("Screen &name:", m_pName);
    // A positive number makes this the form for a new screen. RenameScreen passes 0, so no number
    // field is built and m_pNumber stays null, which the apply function below checks.
    if (number > 0) {
        m_pNumber = Named(new QSpinBox(this), IDC_SCREEN_NUMBER);
        // The upper end is the largest value the spin box's signed 32-bit int can hold.
        m_pNumber->setRange(1, 0x7FFFFFFF);
        m_pNumber->setValue(number);
        form->addRow("Screen n&umber:", m_pNumber);
    }
    AddButtons(form);
    // Without a number field the callback gets 0 as the number, and the rename callback ignores
    // that argument.
    m_apply = [this, apply](CString& error) {
        return apply(FromQString(m_pName->text()), m_pNumber ? m_pNumber->value() : 0, error);
    };
}

// ---- CPanelPropertiesDlg -------------------------------------------------------------------

CPanelPropertiesDlg::CPanelPropertiesDlg(const QString& panel, int panelType, const SPanelProperties& now,
                                         const std::vector<CString>& screens,
                                         std::function<bool(const SPanelProperties&, CString&)> apply,
                                         QWidget* parent)
    : CProjectDlg(QString("Panel Properties: %1").arg(panel), parent)
{
    auto* form = new QFormLayout;
    m_pStart = Named(new QComboBox(this), IDC_STARTING_SCREEN);
    // The entry for no starting screen carries an empty string as its data. Properties() reads the
    // data and not the label, so the words "(none)" are never taken for a screen's name.
    m_pStart->addItem("(none)", QString());
    for (const CString& screen : screens)
        m_pStart->addItem(ToQString(screen), ToQString(screen));
    // MatchFixedString compares the whole name without regard to case, so a starting screen stored
    // in other capitals than the screen itself is still found. A name that matches no entry gives
    // -1 and is shown as "(none)".
    const int start = m_pStart->findData(ToQString(now.startingScreen), Qt::UserRole, Qt::MatchFixedString);
    m_pStart->setCurrentIndex(std::max(0, start));
    form->addRow("&Starting screen:", m_pStart);
    // Only a custom graphic panel's display has a size of the project's choice.
    if (panelType == static_cast<int>(EScreenType::eGraphicCustom)) {
        // Both boxes are built by one loop that writes through pointers to the members. The size
        // is judged as a pair: if the stored width is 800 but the height lies below the minimum,
        // the boxes show 640 and 480, not 800 and 480. For other panel types the loop is skipped
        // and both members stay null.
        for (auto [box, id, value, label] : {std::tuple{&m_pWidth, IDC_DISPLAY_WIDTH, now.width, "Display &width:"},
                                             std::tuple{&m_pHeight, IDC_DISPLAY_HEIGHT, now.height, "Display &height:"}}) {
            *box = Named(new QSpinBox(this), id);
            (*box)->setRange(CProjectOperations::kMinDisplaySize, CProjectOperations::kMaxDisplaySize);
            (*box)->setSuffix(" pixels");
            // A size the renderer would not take (a panel made before its size was
            // set) is offered as the graphic model's.
            const bool sized =
                now.width >= CProjectOperations::kMinDisplaySize && now.height >= CProjectOperations::kMinDisplaySize;
            (*box)->setValue(sized ? value : (box == &m_pWidth ? 640 : 480));
            form->addRow(label, *box);
        }
    }
    AddButtons(form);
    m_apply = [this, apply](CString& error) { return apply(Properties(), error); };
}

SPanelProperties CPanelPropertiesDlg::Properties() const
{
    SPanelProperties properties;
    // Marks the starting screen as part of the change even when its name is empty, which is how
    // the choice "(none)" is passed on.
    properties.setStart = true;
    properties.startingScreen = FromQString(m_pStart->currentData().toString());
    // Without the size boxes, width and height keep the values a fresh SPanelProperties has.
    if (m_pWidth && m_pHeight) {
        properties.width = m_pWidth->value();
        properties.height = m_pHeight->value();
    }
    return properties;
}

// ---- CProjectCommands ----------------------------------------------------------------------

CProjectCommands::CProjectCommands(CHostMainWindow& window) : QObject(&window), m_window(window)
{
    // The window's tree must exist before this object is made. Selection changes that arrive
    // before AddMenu() has run are harmless, because UpdateActions() returns while there are no
    // actions.
    connect(window.Tree(), &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
}

// Makes a menu command and files it under its id. UpdateActions() and AddTreeEntries() find it
// again through m_actions, and its object name is the same id in decimal.
QAction* CProjectCommands::Add(QMenu* menu, UINT id, const QString& text, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [run] { run(); });
    m_actions[id] = action;
    return action;
}

void CProjectCommands::AddMenu(QMenuBar* bar)
{
    QMenu* menu = bar->addMenu("P&roject");
    menu->setObjectName("ProjectMenu");
    // The tree is asked when a command is triggered, not when the menu is built. Each handler
    // takes its own copy of this small function, since the local one ends with AddMenu().
    const auto selected = [this] { return m_window.TreeSelection(); };
    Add(menu, ID_PROJECT_NEW_PANEL, "New &Panel...", [this] { NewPanel(); });
    Add(menu, ID_PROJECT_REMOVE_PANEL, "&Remove Panel...", [this, selected] { RemovePanel(selected().panel); });
    Add(menu, ID_PROJECT_PANEL_PROPERTIES, "Panel Propert&ies...", [this, selected] {
        PanelProperties(selected().panel);
    });
    menu->addSeparator();
    Add(menu, ID_PROJECT_NEW_DEVICE, "New &Device...", [this, selected] { NewDevice(selected().panel); });
    menu->addSeparator();
    Add(menu, ID_PROJECT_NEW_SCREEN, "New &Screen...", [this, selected] { NewScreen(selected().panel); });
    Add(menu, ID_PROJECT_RENAME_SCREEN, "Re&name Screen...", [this, selected] {
        RenameScreen(selected().panel, selected().name);
    });
    Add(menu, ID_PROJECT_DELETE_SCREEN, "D&elete Screen...", [this, selected] {
        DeleteScreen(selected().panel, selected().name);
    });
    menu->addSeparator();
    Add(menu, ID_PROJECT_DELETE_POINT, "Delete P&oint...", [this, selected] {
        DeletePoint(selected().panel, selected().name);
    });
    // No selection change has reached the new actions yet, so their first enabled state is set
    // here.
    UpdateActions();
}

// Adds to the tree's context menu the commands that fit the current item. They are the same
// QAction objects as in the menu bar, so they appear enabled or disabled exactly as there.
void CProjectCommands::AddTreeEntries(QMenu& menu)
{
    std::vector<UINT> ids;
    switch (m_window.TreeSelection().node) {
    case CHostMainWindow::ENode::Project:
        ids = {ID_PROJECT_NEW_PANEL};
        break;
    case CHostMainWindow::ENode::Panel:
        ids = {ID_PROJECT_NEW_DEVICE, ID_PROJECT_NEW_SCREEN, ID_PROJECT_PANEL_PROPERTIES, ID_PROJECT_REMOVE_PANEL};
        break;
    case CHostMainWindow::ENode::Screens:
        ids = {ID_PROJECT_NEW_SCREEN};
        break;
    case CHostMainWindow::ENode::Screen:
        ids = {ID_PROJECT_RENAME_SCREEN, ID_PROJECT_DELETE_SCREEN};
        break;
    case CHostMainWindow::ENode::Point:
        ids = {ID_PROJECT_DELETE_POINT};
        break;
    // The points branch and the system points have no command of their own here, and the early
    // return below then keeps a stray separator out of the menu.
    default:
        break;
    }
    if (ids.empty())
        return;
    menu.addSeparator();
    // The count is checked first because m_actions[id] would insert a null action for an unknown
    // id. UpdateActions() would then find the map not empty and use that null pointer.
    for (UINT id : ids)
        if (m_actions.count(id))
            menu.addAction(m_actions[id]);
}

void CProjectCommands::UpdateActions()
{
    // Before AddMenu() the map is empty, and the lookups below would create null actions and call
    // through them.
    if (m_actions.empty())
        return;
    const CHostMainWindow::STreeSelection selected = m_window.TreeSelection();
    // A running transfer disables every command here, so none of them changes the project while a
    // panel is being sent or read.
    const bool open = m_window.Project().IsOpen() && !m_window.IsTransferring();
    const bool panel = open && !selected.panel.isEmpty();
    using ENode = CHostMainWindow::ENode;
    m_actions[ID_PROJECT_NEW_PANEL]->setEnabled(open);
    for (UINT id : {ID_PROJECT_REMOVE_PANEL, ID_PROJECT_NEW_DEVICE, ID_PROJECT_NEW_SCREEN, ID_PROJECT_PANEL_PROPERTIES})
        m_actions[id]->setEnabled(panel);
    // The kind of item is tested too, since items other than screens can also name a panel.
    for (UINT id : {ID_PROJECT_RENAME_SCREEN, ID_PROJECT_DELETE_SCREEN})
        m_actions[id]->setEnabled(panel && selected.node == ENode::Screen);
    m_actions[ID_PROJECT_DELETE_POINT]->setEnabled(panel && selected.node == ENode::Point);
}

// Built anew for each use on the database the project has at that moment, so no object made for an
// earlier project is ever kept.
CProjectOperations CProjectCommands::Operations() const
{
    return CProjectOperations(m_window.Project().Database());
}

// Only an explicit Yes counts as consent.
bool CProjectCommands::Ask(const QString& caption, const QString& question)
{
    return GetUiServices().MessageBox(FromQString(question), FromQString(caption), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// Closes the editors for which `which` answers true and succeeds when there are none. Callers run
// it before they touch the database and stop when it fails; that order is what makes the words
// "nothing was changed" true.
bool CProjectCommands::CloseEditors(const std::function<bool(const CEditorWindows::SRequest&)>& which,
                                    CString& error)
{
    CEditorWindows* editors = m_window.Editors();
    if (!editors || editors->Count() == 0 || editors->CloseEditorsWhere(which))
        return true;
    error = "An editor holding changes stays open; nothing was changed.";
    return false;
}

namespace {

using SRequest = CEditorWindows::SRequest;
using EKind = CEditorWindows::EKind;

bool SamePanel(const SRequest& request, const CString& panel) { return request.panel.CompareNoCase(panel) == 0; }

// Every window that shows a record of the panel: its screens, its points, and the
// points of all panels.
auto ShowsPanel(const CString& panel)
{
    // The panel's name is captured by copy, so the returned test stays valid after its argument is
    // gone. A points window with an empty panel name shows the points of all panels and therefore
    // counts for every panel.
    return [panel](const SRequest& request) {
        return SamePanel(request, panel) || (request.kind == EKind::Points && request.panel.IsEmpty());
    };
}

// The windows that show the panel's points.
auto ShowsPointsOf(const CString& panel)
{
    return [panel](const SRequest& request) {
        return request.kind == EKind::Points && (request.panel.IsEmpty() || SamePanel(request, panel));
    };
}

// The screen editors of the named screens of the panel.
auto ShowsScreens(const CString& panel, std::vector<CString> screens)
{
    return [panel, screens](const SRequest& request) {
        // Points windows are ruled out first; ShowsPointsOf() is the test for those.
        if (request.kind == EKind::Points || !SamePanel(request, panel))
            return false;
        // Names are compared without regard to case, as with panels.
        return std::any_of(screens.begin(), screens.end(),
                           [&](const CString& screen) { return screen.CompareNoCase(request.screen) == 0; });
    };
}

}  // namespace

// The common end of each successful command, called once the database has been changed. An empty
// `panel` leaves the project's remembered panel record alone.
void CProjectCommands::Done(const QString& report, const QString& panel)
{
    // The panel's record is read afresh for the editors' next questions.
    if (!panel.isEmpty())
        m_window.Project().ForgetPanel(FromQString(panel));
    m_window.AddReport("information", report);
    m_window.RefreshTree();
}

// The error goes to the report list as well as to a message box, so it can still be read after the
// box is closed.
void CProjectCommands::Fail(const QString& caption, const CString& error)
{
    const QString text = ToQString(error);
    m_window.AddReport("error", caption + ": " + text);
    GetUiServices().MessageBox(FromQString(text), FromQString(caption), MB_OK | MB_ICONEXCLAMATION);
}

bool CProjectCommands::NewPanel()
{
    if (!m_window.Project().IsOpen())
        return false;
    // Filled by the callback on each attempt, so after a refused one it is overwritten by the
    // next. Once the dialog is accepted it holds the panel that was really added, for the report.
    SNewPanel made;
    CNewPanelDlg dialog(
        [this, &made](const SNewPanel& panel, CString& error) {
            made = panel;
            return Operations().AddPanel(panel, error);
        },
        &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Done(QString("Panel '%1' added (type %2, %3)")
             .arg(ToQString(made.name))
             .arg(made.type)
             .arg(ToQString(PanelTypeDescription(made.type))),
         QString());
    return true;
}

bool CProjectCommands::RemovePanel(const QString& panel)
{
    const QString caption = "Remove Panel";
    if (panel.isEmpty() ||
        !Ask(caption, QString("Remove the panel '%1' from the project, with its screens, points, scripts, recipes "
                              "and images?")
                          .arg(panel)))
        return false;
    CString error;
    // The order matters: an editor that refuses to close ends the command before the panel is
    // removed. Either step leaves its reason in `error`.
    if (!CloseEditors(ShowsPanel(FromQString(panel)), error) || !Operations().RemovePanel(FromQString(panel), error)) {
        Fail(caption, error);
        return false;
    }
    Done(QString("Panel '%1' removed").arg(panel), panel);
    return true;
}

bool CProjectCommands::NewDevice(const QString& panel)
{
    if (panel.isEmpty())
        return false;
    std::vector<CString> ports;
    CString error;
    // The protocols are read first because the dialog derives its port range and preselection from
    // them. The position in the list is the port number less one.
    if (!Operations().PortProtocols(FromQString(panel), ports, error)) {
        Fail("New Device", error);
        return false;
    }
    SNewDevice made;
    CNewDeviceDlg dialog(
        panel, ports,
        [this, &made](const SNewDevice& device, CString& problem) {
            made = device;
            return Operations().AddDevice(device, problem);
        },
        &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Done(QString("Device '%1' added to port %2 of the panel '%3'").arg(ToQString(made.name)).arg(made.port).arg(panel),
         panel);
    return true;
}

bool CProjectCommands::NewScreen(const QString& panel)
{
    if (panel.isEmpty())
        return false;
    const CString panelName = FromQString(panel);
    CString name;
    // After the highest number there is none to offer: the person gives a free one.
    const LONG offered = std::max<LONG>(Operations().NextScreenNumber(panelName), 1);
    // The number offered is at least 1, which also makes the dialog show its number field; with 0
    // it would build the form used for renaming.
    CScreenNameDlg dialog(
        QString("New Screen: %1").arg(panel), Kind(m_window.Project().ScreenType(panelName)), QString(), offered,
        [this, &name, panelName](const CString& chosen, LONG number, CString& error) {
            name = chosen;
            return Operations().AddScreen(panelName, chosen, number, error);
        },
        &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Done(QString("Screen '%1' added to the panel '%2'").arg(ToQString(name), panel), QString());
    return true;
}

bool CProjectCommands::RenameScreen(const QString& panel, const QString& screen)
{
    const QString caption = "Rename Screen";
    if (panel.isEmpty() || screen.isEmpty())
        return false;
    const CString panelName = FromQString(panel);
    const CString screenName = FromQString(screen);
    CString name;
    // The whole rename runs inside the dialog's callback, so a refused name or an editor that
    // stays open brings the person back to the dialog with the typed name intact.
    CScreenNameDlg dialog(
        QString("Rename Screen %1: %2").arg(screen, panel), Kind(m_window.Project().ScreenType(panelName)), screen, 0,
        [this, &name, panelName, screenName](const CString& chosen, LONG, CString& error) {
            name = chosen;
            // The rename rewrites the screen and every record of the panel that
            // names it: their editors close first (asking about their changes),
            // and only they.
            std::vector<SScreenUse> uses;
            // Both questions come before any editor is closed, so a name that cannot be used costs
            // the person no open window.
            if (!Operations().CanRenameScreen(panelName, screenName, chosen, error) ||
                !Operations().ScreenUses(panelName, screenName, uses, error))
                return false;
            std::vector<CString> screens{screenName};
            bool points = false;
            // Sorts the uses into the windows to close. If screen Main is named by the screen Menu
            // and by a point, the editors of Main and Menu close and so do the points windows
            // showing this panel, while the editor of an unrelated screen stays open.
            for (const SScreenUse& use : uses) {
                points = points || use.record == SScreenUse::ERecord::Point;
                if (use.record == SScreenUse::ERecord::Screen || use.record == SScreenUse::ERecord::Group)
                    screens.push_back(use.name);
            }
            const auto showsScreens = ShowsScreens(panelName, screens);
            const auto showsPoints = ShowsPointsOf(panelName);
            // The rename runs only if every affected editor has closed. An editor left open would
            // still hold the old name and could write it back on its next save.
            return CloseEditors([&](const SRequest& request) {
                       return showsScreens(request) || (points && showsPoints(request));
                   },
                                error) &&
                   Operations().RenameScreen(panelName, screenName, chosen, error);
        },
        &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Done(QString("Screen '%1' of the panel '%2' renamed '%3'").arg(screen, panel, ToQString(name)), panel);
    return true;
}

bool CProjectCommands::DeleteScreen(const QString& panel, const QString& screen)
{
    const QString caption = "Delete Screen";
    if (panel.isEmpty() || screen.isEmpty())
        return false;
    const CString panelName = FromQString(panel);
    const CString screenName = FromQString(screen);
    std::vector<SScreenUse> uses;
    CString error;
    // The uses are gathered before the question is put, so that the person can weigh them in the
    // answer.
    if (!Operations().ScreenUses(panelName, screenName, uses, error)) {
        Fail(caption, error);
        return false;
    }
    QString question = QString("Delete the screen '%1' of the panel '%2'?").arg(screen, panel);
    if (!uses.empty())
        question += QString("\nIt is still used by %1; the panel then refers to a screen it does not have.")
                        .arg(ToQString(DescribeScreenUses(uses)));
    if (!Ask(caption, question))
        return false;
    // Deleting the screen rewrites no other screen: only its own editor goes.
    if (!CloseEditors(ShowsScreens(panelName, {screenName}), error) ||
        !Operations().RemoveScreen(panelName, screenName, error, true)) {
        Fail(caption, error);
        return false;
    }
    Done(QString("Screen '%1' deleted from the panel '%2'").arg(screen, panel), panel);
    return true;
}

bool CProjectCommands::DeletePoint(const QString& panel, const QString& point)
{
    const QString caption = "Delete Point";
    if (panel.isEmpty() || point.isEmpty() ||
        !Ask(caption, QString("Delete the point '%1' of the panel '%2'?").arg(point, panel)))
        return false;
    CString error;
    // Every points window showing this panel closes first, including one that lists the points of
    // all panels.
    if (!CloseEditors(ShowsPointsOf(FromQString(panel)), error) ||
        !Operations().RemovePoint(FromQString(panel), FromQString(point), error)) {
        Fail(caption, error);
        return false;
    }
    Done(QString("Point '%1' deleted from the panel '%2'").arg(point, panel), QString());
    return true;
}

bool CProjectCommands::PanelProperties(const QString& panel)
{
    const QString caption = "Panel Properties";
    if (panel.isEmpty())
        return false;
    const CString panelName = FromQString(panel);
    SPanelProperties now;
    int type = -1;
    std::vector<CString> screens;
    CString error;
    // The current values must be readable before the dialog opens, because it starts from them; a
    // failure is reported and no dialog appears.
    if (!Operations().PanelProperties(panelName, now, type, screens, error)) {
        Fail(caption, error);
        return false;
    }
    CPanelPropertiesDlg dialog(
        panel, type, now, screens,
        [this, panelName](const SPanelProperties& properties, CString& problem) {
            return Operations().SetPanelProperties(panelName, properties, problem);
        },
        &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Passing the panel's name makes the project drop its remembered record, so the new starting
    // screen and size are read next time.
    Done(QString("Properties of the panel '%1' set").arg(panel), panel);
    return true;
}
