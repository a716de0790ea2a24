// The host window's project dialogs (a new panel, a device on a panel's port, a new
// or renamed screen) and CProjectCommands, the window's commands that make and
// delete panels, devices, screens and points through CProjectOperations.
#pragma once

#include "EditorWindows.h"
#include "ProjectOperations.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <map>
#include <vector>

class CHostMainWindow;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSpinBox;

// A dialog whose OK hands its values to `apply`; while that refuses, the reason is
// shown and the dialog stays open with what was typed.
class CProjectDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT { IDOK_BUTTON = 1, IDCANCEL_BUTTON = 2 };
    using Apply = std::function<bool(CString& error)>;

protected:
    CProjectDlg(const QString& caption, QWidget* parent);
    // Adds the OK and Cancel buttons under the rows.
    void AddButtons(QLayout* rows);
    void accept() override;
    Apply m_apply;
};

class CNewPanelDlg : public CProjectDlg {
    Q_OBJECT
public:
    enum : UINT { IDC_PANEL_NAME = 1400, IDC_PANEL_TYPE = 1401, IDC_REVISION = 1402 };
    CNewPanelDlg(std::function<bool(const SNewPanel&, CString&)> apply, QWidget* parent = nullptr);
    SNewPanel Panel() const;

private:
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pType = nullptr;
    QComboBox* m_pRevision = nullptr;
};

class CNewDeviceDlg : public CProjectDlg {
    Q_OBJECT
public:
    enum : UINT {
        IDC_DEVICE_NAME = 1410,
        IDC_PROTOCOL = 1411,
        IDC_MODEL = 1412,
        IDC_PORT = 1413,
        IDC_DEVICE_ADDRESS = 1414,
    };
    // `ports`: the protocol entry of each of the panel's ports, port 1 first.
    CNewDeviceDlg(const QString& panel, const std::vector<CString>& ports,
                  std::function<bool(const SNewDevice&, CString&)> apply, QWidget* parent = nullptr);
    SNewDevice Device() const;

private:
    void OnProtocolChosen();

    CString m_strPanel;
    std::vector<CString> m_ports;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pProtocol = nullptr;
    QComboBox* m_pModel = nullptr;
    QSpinBox* m_pPort = nullptr;
    QLineEdit* m_pAddress = nullptr;
};

// A new screen (name and number) or a screen's new name (the number not asked).
class CScreenNameDlg : public CProjectDlg {
    Q_OBJECT
public:
    enum : UINT { IDC_SCREEN_NAME = 1420, IDC_SCREEN_NUMBER = 1421, IDC_SCREEN_KIND = 1422 };
    // `number` 0: only the name is asked (a rename).
    CScreenNameDlg(const QString& caption, const QString& kind, const QString& name, LONG number,
                   std::function<bool(const CString& name, LONG number, CString&)> apply, QWidget* parent = nullptr);

private:
    QLineEdit* m_pName = nullptr;
    QSpinBox* m_pNumber = nullptr;
};

// A panel's properties: the screen it starts with and, for a custom graphic panel,
// its display's size in pixels.
class CPanelPropertiesDlg : public CProjectDlg {
    Q_OBJECT
public:
    enum : UINT { IDC_STARTING_SCREEN = 1430, IDC_DISPLAY_WIDTH = 1431, IDC_DISPLAY_HEIGHT = 1432 };
    CPanelPropertiesDlg(const QString& panel, int panelType, const SPanelProperties& now,
                        const std::vector<CString>& screens,
                        std::function<bool(const SPanelProperties&, CString&)> apply, QWidget* parent = nullptr);
    SPanelProperties Properties() const;

private:
    QComboBox* m_pStart = nullptr;
    QSpinBox* m_pWidth = nullptr;
    QSpinBox* m_pHeight = nullptr;
};

class CProjectCommands : public QObject {
    Q_OBJECT
public:
    enum : UINT {
        ID_PROJECT_NEW_PANEL = 34030,
        ID_PROJECT_REMOVE_PANEL = 34031,
        ID_PROJECT_NEW_DEVICE = 34032,
        ID_PROJECT_NEW_SCREEN = 34033,
        ID_PROJECT_RENAME_SCREEN = 34034,
        ID_PROJECT_DELETE_SCREEN = 34035,
        ID_PROJECT_DELETE_POINT = 34036,
        ID_PROJECT_PANEL_PROPERTIES = 34037,
    };

    explicit CProjectCommands(CHostMainWindow& window);

    // The Project menu, added to the window's menu bar.
    void AddMenu(QMenuBar* bar);
    // The commands that act on the tree's item under the mouse.
    void AddTreeEntries(QMenu& menu);

    // Each asks what it needs (and, before it deletes, whether it may), changes the
    // project in one transaction and shows the tree afresh; false when nothing was
    // changed, after saying why unless the person cancelled.
    bool NewPanel();
    bool RemovePanel(const QString& panel);
    bool NewDevice(const QString& panel);
    bool NewScreen(const QString& panel);
    bool RenameScreen(const QString& panel, const QString& screen);
    bool DeleteScreen(const QString& panel, const QString& screen);
    bool DeletePoint(const QString& panel, const QString& point);
    bool PanelProperties(const QString& panel);

private:
    QAction* Add(QMenu* menu, UINT id, const QString& text, std::function<void()> run);
    void UpdateActions();
    bool Ask(const QString& caption, const QString& question);
    // The editors of the records a confirmed change deletes or rewrites go before
    // it, and no others; false (with `error` set) when one holding changes stays open.
    bool CloseEditors(const std::function<bool(const CEditorWindows::SRequest&)>& which, CString& error);
    void Done(const QString& report, const QString& panel);
    void Fail(const QString& caption, const CString& error);
    CProjectOperations Operations() const;

    CHostMainWindow& m_window;
    std::map<UINT, QAction*> m_actions;
};
