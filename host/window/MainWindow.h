// CHostMainWindow: vantrel's main window. It holds the open project and shows its
// panels, screens and points in a tree, opens the editors as MDI children through
// the editor plug-in interface, and prepares, downloads and uploads panels through
// the transfer library with a progress dialog, listing every report it gets and the
// panels heard on the network.
#pragma once

#include "HostProject.h"
#include "HostSettings.h"
#include "PanelTransfer.h"
#include "TransferDialogs.h"
#include "qtui/HostWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class CEditorWindows;
class CFerrydock;
class CProjectCommands;
class CShortcutArbiter;
class CKSPanelRec;
class QAction;
class QDockWidget;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CHostMainWindow : public QMainWindow, public CHostWindow {
    Q_OBJECT
public:
    // Command ids (the actions' object names) and control ids of the window.
    enum : UINT {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_CLOSE = 57602,
        ID_FILE_SAVE = 57603,
        ID_FILE_MRU_FILE1 = 57616,
        ID_APP_ABOUT = 57664,
        ID_APP_EXIT = 57665,
        ID_HELP_INDEX = 57667,
        ID_WINDOW_CASCADE = 57650,
        ID_WINDOW_TILE_HORZ = 57651,
        ID_FILE_COMPACT = 34001,
        ID_FILE_SAVE_ALL = 34002,
        ID_EDIT_READ_ONLY = 34024,
        ID_PANEL_PREPARE = 34010,
        ID_PANEL_DOWNLOAD = 34011,
        ID_PANEL_UPLOAD = 34012,
        ID_PANEL_COMMS_STATUS = 34013,
        ID_EDIT_POINTS = 34020,
        ID_EDIT_ALL_POINTS = 34021,
        ID_EDIT_SCREEN = 34022,
        ID_POINT_WIZARD = 34023,
        IDC_PROJECT_TREE = 1100,
        IDC_REPORTS = 1101,
        IDC_NETWORK_PANELS = 1102,
        IDC_REPORT_FILTER = 1103,
        IDC_REPORT_LEVEL = 1104,
        IDC_REPORT_COPY = 1105,
        IDC_REPORT_CLEAR = 1106,
        IDR_MAINFRAME = 128,
        IDW_STATUS_BAR = 59393,
        // The help context of the window itself.
        kHelpContext = 1000,
    };

    // What a tree item stands for (its data in the first column's UserRole).
    enum class ENode { Project, Panel, Screens, Screen, Points, Point, SystemPoints, SystemPoint };

    // `watchNetwork`: hear the panels' announcements (every panel id is watched as a
    // networked panel while nothing is transferred).
    explicit CHostMainWindow(bool watchNetwork = true, QWidget* parent = nullptr);
    ~CHostMainWindow() override;

    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // File commands; each reports what went wrong itself and answers success.
    bool OpenProject(const QString& path);
    bool CreateProject(const QString& path);
    // Whether `file` is the project open now.
    bool IsOpenProject(const CString& file) const;
    // Closes the editors (each may refuse) and the project; false when one refused.
    bool CloseProject();
    bool CompactProject(const QString& path);
    CHostProject& Project() { return m_project; }
    QStringList RecentProjects() const;

    // Panel commands on a named panel. `target` null: ask the person for it.
    bool PreparePanel(const QString& panel);
    bool DownloadPanel(const QString& panel, const STransferTarget* target = nullptr);
    bool UploadPanel(const QString& panel, const STransferTarget* target = nullptr);
    void ShowCommsStatus(const STransferTarget* target = nullptr);
    bool IsTransferring() const { return m_bTransferring; }
    // The progress dialog of the transfer under way (null when none runs).
    CTransferProgressDlg* ProgressDialog() const { return m_pProgress.data(); }

    // Editors through the plug-in interface; false (after saying why) when none opened.
    bool OpenPointEditor(const QString& panel);
    bool OpenScreenEditor(const QString& panel, const QString& screen);
    // A new point of the panel (empty: the one selected in the tree).
    void StartPointWizard(const QString& panel = QString());
    // Before a screen or a panel goes from the project: closes the editor of that
    // screen, or every editor showing the panel, asking about unsaved changes first.
    // False when the person cancelled (or a save failed): the editors stay open.
    bool CloseScreenEditor(const QString& panel, const QString& screen);
    bool ClosePanelEditors(const QString& panel);

    QTreeWidget* Tree() const { return m_pTree; }
    // What the tree's current item stands for: its kind, its panel and its name.
    struct STreeSelection {
        ENode node = ENode::Project;
        QString panel;
        QString name;
    };
    STreeSelection TreeSelection() const;
    // The commands that make and delete panels, devices, screens and points.
    CProjectCommands* ProjectCommands() const { return m_pProjectCommands; }
    QListWidget* Reports() const { return m_pReports; }
    QListWidget* NetworkPanels() const { return m_pNetwork; }
    QMdiArea* MdiArea() const { return m_pMdi; }
    CEditorWindows* Editors() const { return m_pEditors.get(); }
    // Adds one line to the report list ("<kind>: <text>").
    void AddReport(const QString& kind, const QString& text);
    // The report lines shown under the filter, as text (what Copy copies).
    QString ShownReports() const;
    // Enables the commands that can act now (the tree's choice, the editors open).
    void UpdateActions();
    // Refills the tree from the project, keeping the branches open and the item
    // selected that are still there. A panel's points are read when its branch opens.
    void RefreshTree();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ETransfer { Prepare, Download, Upload };

    // The menu bar, one function a menu: File, Panel, Editors, then the editors'
    // merged menus, then Window and Help.
    QAction* AddCommand(QMenu* menu, UINT id, const QString& text, std::function<void()> handler,
                        const QKeySequence& keys = {});
    void BuildMenus();
    void BuildFileMenu();
    void BuildPanelMenu();
    void BuildEditorsMenu();
    void BuildWindowAndHelpMenus();
    // An editor's menu joined the bar: Window and Help stay last, and an editor's
    // own Help menu lends its entries to the host's one.
    void OnMenuBarChanged(QEvent* event);
    void BuildDocks();
    QWidget* BuildReports();
    void ApplyReportFilter(QListWidgetItem* item) const;
    void ApplyReportFilter();
    void CopyReports();
    // The tree's parts.
    void AddPanelNode(QTreeWidgetItem* root, const SHostPanel& panel, const SHostPointCount& count);
    void LoadPoints(QTreeWidgetItem* branch);
    static QString NodeKey(const QTreeWidgetItem* item);
    void UpdateRecentMenu();
    // The project just opened or created: recent list, title, report and tree.
    void ShowOpened(const char* verb);
    void RestorePlacement();
    void SavePlacement() const;
    void Fail(const QString& caption, const QString& text);
    QString SelectedPanel() const;
    void OnTreeActivated(QTreeWidgetItem* item);
    void OnTreeMenu(const QPoint& where);
    void OnOpen();
    void OnNew();
    void OnCompact();
    void OnPanelCommand(ETransfer kind);
    bool AskTarget(const QString& caption, int panelType, STransferTarget& target);
    bool TargetSuits(const QString& caption, const QString& panel, const STransferTarget& target);
    bool RunTransfer(ETransfer kind, const QString& panel, const STransferTarget& target);
    // `problem`, when the preparation failed: the gravest of its reports, the last of them.
    bool RunPreparation(CFerrydock& dock, CKSPanelRec& record, const QString& folder, QString* problem = nullptr);
    static bool TransferCallback(eMessageType type, const char* text, long value, void* user);
    bool OnTransferReport(eMessageType type, const char* text, long value);
    void OnCancelTransfer();
    // The watcher's callback, on its threads: queued to the window.
    static bool WatchCallback(BYTE slot, bool reachable, void* user);
    void OnPanelHeard(int id, bool reachable);
    void StartNetworkWatch();
    void StopNetworkWatch();

    CHostProject m_project;
    CRecentProjects m_recent;
    std::unique_ptr<CEditorWindows> m_pEditors;
    CProjectCommands* m_pProjectCommands = nullptr;
    QMdiArea* m_pMdi = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QListWidget* m_pReports = nullptr;
    QListWidget* m_pNetwork = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    bool m_bMovingMenus = false;
    // An editor's hidden Help menu and the entries it lent to the host's.
    std::map<QAction*, std::vector<QPointer<QAction>>> m_lentHelp;
    QLineEdit* m_pReportFilter = nullptr;
    QComboBox* m_pReportLevel = nullptr;
    std::map<UINT, QAction*> m_actions;
    QPointer<CTransferProgressDlg> m_pProgress;
    bool m_bTransferring = false;
    bool m_bWatchNetwork;
    bool m_bNetworkWatched = false;
    STransferTarget m_activeTarget;
    std::atomic<bool> m_bCancel{false};
    int m_nTransferErrors = 0;  // error reports of the transfers so far
    QString m_lastTransferError;  // the running transfer's last error report
    bool m_bCancelSent = false;
    CHostWindow* m_pPreviousMain = nullptr;
    CShortcutArbiter* m_pShortcuts = nullptr;  // a child of the window
};
