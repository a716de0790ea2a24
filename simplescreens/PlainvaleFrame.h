// CZELScreenFrame: the MDI child frame of one text-screen editor window. Its
// creation builds the document, the view over the LCD control, the toolbar,
// the status bar and the floating summary bar; it carries out the editor's
// commands (the Add commands through wizard sheets), the host's notices and help.
#pragma once

#include "EditorProfile.h"
#include "PlainvaleDoc.h"

#include "EditorPlugin.h"
#include "qtui/MDIChildWnd.h"

#include <QWidget>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QStatusBar;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class CZELScreenPanelView;

// The summary bar: the tabs "Display" and "Function Keys" over a report list.
class CZELSummaryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT kDialogId = 103;
    static constexpr UINT kTabId = 18019;
    static constexpr UINT kListId = 19018;

    explicit CZELSummaryBar(QWidget* parent);
    QTabBar* Tabs() const { return m_pTabs; }
    QTreeWidget* List() const { return m_pList; }

Q_SIGNALS:
    void deletePressed();
    void listFocused();
    void rowRightClicked(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_pList;
    QTabBar* m_pTabs;
};

class CZELScreenFrame : public CMDIChildWnd {
    Q_OBJECT
public:
    enum EHelpSelector : int { HelpEditor = 0, HelpSummary = 1, HelpSummaryKeys = 2 };
    static constexpr UINT kToolBarId = 18001;
    static constexpr UINT kStatusBarId = 0xE801;
    static constexpr UINT kStatusPane = 61293;
    static constexpr UINT kHelpEditor = 1512;
    static constexpr UINT kHelpSummary = 1518;
    // The toolbar's commands in order; 0 is a separator.
    static constexpr UINT kToolBar[] = {32780, 32781, 0, 32784, 32803, 33500, 33000, 33001, 33002, 35000, 50000, 50001,
                                        0, 32806, 32807, 0, 32808, 32809, 32810, 32811, 32812, 32813, 32814, 32815,
                                        32816};

    CZELScreenFrame(DWORD_PTR userData = 0, AppNotifyCallback callback = nullptr);
    ~CZELScreenFrame() override;

    SPanelInfo& PanelInfo() { return m_PanelInfo; }
    CZELScreenDoc* GetDoc() const { return m_pDoc.get(); }
    CZELScreenPanelView* GetView() const { return m_pView; }
    CZELSummaryBar* GetSummaryBar() const { return m_pSummaryBar; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QAction* Action(UINT command) const;
    const CEditorProfile& Profile() const { return m_Profile; }
    int HelpSelector() const { return m_nHelpSelector; }
    int CurrentTab() const { return m_nTab; }

    bool IsReadOnlyRecord() const { return GetRecord() && GetRecord()->readOnly; }
    // APPC_SETACCESS.
    void SetAccess(DWORD flags);
    // APPC_UPDATE.
    void UpdateFromRecord(DWORD what);

    void OnCommand(UINT command);
    void UpdateCommandUI();
    void OnHelp();
    void RefreshKeyStates();
    void FillSummary();
    void ReadSummaryTab();
    // The document finished refilling the control.
    void RefreshFinished();
    void ShowPosition(const CString& text);
    // The page printed to a PDF file; the host hears the end of printing.
    bool PrintToFile(const CString& path, CString& error);

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QSize sizeHint() const override;

private:
    bool CreateBars();
    bool Editable() const { return m_pDoc && m_pDoc->m_bEditable; }
    bool Writable() const { return Editable() && !IsReadOnlyRecord(); }
    QAction* MakeAction(UINT command);
    void HideButtonsByType();
    void SizeForView();
    void OnSummaryClicked(QTreeWidgetItem* item, bool right);
    void OnSummaryDoubleClicked(QTreeWidgetItem* item);
    void OnSummaryDelete();
    void AddPoint();
    void AddText();
    void AddImage(bool dynamic);
    void AddBox();
    void AddBargraph();
    void AddTouch();
    void EditSecurity();
    void EditEvents();
    void Print();
    void PrintPreview();

    int m_nHelpSelector = HelpEditor;
    CZELScreenPanelView* m_pView = nullptr;
    SPanelInfo m_PanelInfo;
    std::unique_ptr<CZELScreenDoc> m_pDoc;
    CZELSummaryBar* m_pSummaryBar = nullptr;
    int m_nTab = 0;
    QStatusBar* m_pStatusBar = nullptr;
    QLabel* m_pPane = nullptr;
    QToolBar* m_pToolBar = nullptr;
    std::map<UINT, QAction*> m_Actions;
    CEditorProfile m_Profile{"Plainvale"};
    // The size the view's initial update asked for; the host's sub-window takes it.
    QSize m_WantedSize;
};
