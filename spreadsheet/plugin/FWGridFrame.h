// CFWGridFrame: the frame of one point sheet window: the editor's menu, toolbar and
// title bar, command routing to the view, the read-only switch and the close rule.
#pragma once

#include "../FWGridDoc.h"
#include "../SheetOwner.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/MenuBuilder.h"

#include <QPointer>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class CFWGridDlgView;
class COpenSheetRegistry;

// Command ids of the sheet's menu 16007, toolbar 16005 and context menu 16001.
namespace GridCommand {
constexpr UINT Empty = 32778;
constexpr UINT Save = 32779;
constexpr UINT Validate = 32802;
constexpr UINT ImportPoints = 32791;
constexpr UINT ExportPoints = 32792;
constexpr UINT Print = 32804;
constexpr UINT PrintPreview = 32785;
constexpr UINT Exit = 32801;
constexpr UINT Cut = 11009;
constexpr UINT Copy = 11006;
constexpr UINT Paste = 11008;
constexpr UINT Insert = 32783;
constexpr UINT Fill = 32795;
constexpr UINT Delete = 32797;
constexpr UINT Find = 32799;
constexpr UINT Sort = 32789;
constexpr UINT Information = 32773;
constexpr UINT Properties = 32774;
constexpr UINT RedrawView = 32786;
constexpr UINT HelpTopics = 32788;
constexpr UINT About = 32790;
constexpr UINT Toolbar = 32777;
constexpr UINT MainMenu = 32780;
constexpr UINT Help = 0xE146;  // F1
}  // namespace GridCommand

constexpr UINT kGridMenuId = 16007;
constexpr UINT kGridToolbarId = 16005;
constexpr UINT kGridContextMenuId = 16001;
constexpr UINT kGridDialogBarId = 103;
constexpr UINT kGridHelpContext = 1500;

// The process's one registry of open sheets, kept by the module.
COpenSheetRegistry& GetOpenSheetRegistry();

class CFWGridFrame : public CMDIChildWnd, public CSheetOwner {
    Q_OBJECT
public:
    CFWGridFrame(DWORD_PTR userData, AppNotifyCallback callback);
    ~CFWGridFrame() override;

    // CSheetOwner
    CZELSimple* GetRecord() const override { return CMDIChildWnd::GetRecord(); }
    BOOL IsGlobalView() const override { return m_bGlobalView; }
    CString GetNewPointPanel() const override { return m_strNewPointPanel; }
    CString GetNewPointDevice() const override { return m_strNewPointDevice; }
    int NotifyHost(int code, void* payload) override { return CMDIChildWnd::NotifyHost(code, payload); }
    void SetNewPointDefaults(const CString& panel, const CString& device) override
    {
        m_strNewPointPanel = panel;
        m_strNewPointDevice = device;
    }

    CFWGridDoc* GetDocument() const { return m_pDocument.get(); }
    CFWGridDlgView* GetView() const { return m_pView; }
    QAction* GetCommand(UINT id) const;
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QToolBar* GetDialogBar() const { return m_pDialogBar; }

    // The host's notices (NotifyApp).
    void OnSave();
    void SetAccess(DWORD flags);
    void UpdateTitle();
    BOOL QueryModified() const;
    DWORD GetAccess() const { return m_dwAccess; }

    // Runs a command: the view first, then the frame. False when nobody handled it.
    bool OnCommand(UINT id);
    // Docks the bars at their default places (after the host accepted the window).
    void DockDefaultBars();

    // The size the window opens at: a screenful of rows and most columns.
    QSize sizeHint() const override;

    // The frame's context menu 16001 (the bars' switches) at a screen point.
    void ShowContextMenu(const QPoint& at);
    // A lone Alt in the grid opens the editor's menu.
    void ActivateMenu() { m_menuBuilder.ActivateMenu(0); }

    // Set by the view when its initial load has ended, also by an error.
    void SetLoaded() { m_bLoaded = TRUE; }
    BOOL IsLoaded() const { return m_bLoaded; }

    // The command enable flags of Validate, Save, Paste, Insert, Fill, Delete,
    // Copy, Find and Sort.
    BOOL IsCommandFlagSet(UINT id) const;

protected:
    int OnCreate() override;
    bool CanCloseFrame() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, UINT id, const char* text, std::initializer_list<QKeySequence> keys = {});
    void BuildMenus();
    void BuildBars();
    void ShowInformation();
    void ShowAbout();
    void ShowHelp(UINT context);
    void UpdateCommandStates();
    void SizeToHost();

    CMenuBuilder m_menuBuilder;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<QMenu> m_pContextMenu;
    std::unique_ptr<CFWGridDoc> m_pDocument;
    CFWGridDlgView* m_pView = nullptr;
    BOOL m_bLoaded = FALSE;
    BOOL m_bGlobalView = FALSE;
    DWORD m_dwAccess = 0;
    QToolBar* m_pToolBar = nullptr;
    QToolBar* m_pDialogBar = nullptr;
    BOOL m_bToolBarShown = TRUE;
    BOOL m_bDialogBarShown = TRUE;
    CString m_strNewPointPanel;
    CString m_strNewPointDevice;
    std::map<UINT, QAction*> m_commands;
    std::map<UINT, BOOL> m_enableFlags;
};
