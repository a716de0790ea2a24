// CVistrelFrame: the MDI child frame of one graphic screen editor window. Its
// creation builds the document, the panel view, the three toolbars, the status
// bar and the floating summary; it routes commands to the view first, keeps the
// three display modes that lock editing, reports to the host through its
// callback and answers help requests.
#pragma once

#include "EditorProfile.h"
#include "VistrelDoc.h"
#include "VistrelModel.h"

#include "DrawScreen.h"
#include "EditorPlugin.h"
#include "qtui/MDIChildWnd.h"

#include <map>
#include <memory>

class QAction;
class QLabel;
class QStatusBar;
class CVistrelPanelView;
class CVistrelToolBar;
class CVistrelSummaryBar;
class CWinElementProperty;
class CWinObjData;
class CGDIObjData;
struct SSummaryRow;

class CVistrelFrame : public CMDIChildWnd, public CVistrelDocSite {
    Q_OBJECT
public:
    enum EHelpSelector : int { HelpEditor = 0, HelpSummary = 1, HelpSummaryKeys = 2 };
    enum EStatusPane : int { MousePos = 0, ObjPos = 1, ObjType = 2 };
    static constexpr UINT kStatusIndicators[3] = {32861, 32862, 32863};
    static constexpr int kMinWidth = 690;
    static constexpr int kMinHeight = 410;
    static constexpr UINT kHelpEditor = 20306;
    static constexpr UINT kHelpSummary = 1518;

    CVistrelFrame(DWORD_PTR userData = 0, AppNotifyCallback callback = nullptr);
    ~CVistrelFrame() override;

    SPanelInfo& PanelInfo() { return m_PanelInfo; }

    CDrawScreen& Renderer() { return m_Renderer; }
    CVistrelDoc* GetDoc() const { return m_pDoc.get(); }
    CVistrelPanelView* GetView() const { return m_pView; }
    CVistrelSummaryBar* GetSummaryBar() const { return m_pSummaryBar; }
    CVistrelToolBar* GetToolBar(unsigned id) const;
    QStatusBar* GetStatusBar() const { return m_pStatusBar; }
    QLabel* GetPane(int index) const;
    // The action of a command id, named by the id; null for one the frame lacks.
    QAction* Action(UINT command) const;
    const CEditorProfile& Profile() const { return m_Profile; }

    bool IsReadOnlyRecord() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    // The host's read-only request: an editable window stops editing (no
    // commands, no summary, no profile writes); one opened read-only stays so.
    void SetReadOnly(bool readOnly);

    // CVistrelDocSite
    void DocumentModified() override;
    void FillSummary() override;
    bool IsTestMode() const override { return m_bTestMode; }

    void UpdateAttributeBar(CWinObjData* object);
    void SetAttributeButton(UINT command, CWinElementProperty* prop, bool enabled);
    void ShowObjectInfo(CGDIObjData* selected, CGDIObjData* hovered);
    // The MousePos pane (only with a status bar).
    void ShowMousePos(const CString& text);
    // Runs every update rule of the commands and the panes (the idle update).
    void UpdateCommandUI();
    void OnCommand(UINT command);
    void OnHelp();
    int HelpSelector() const { return m_nHelpSelector; }
    void ReadSummaryTab();
    void EditorFocused() { m_nHelpSelector = HelpEditor; }

    // Display modes, as the view's commands set them.
    bool m_bTestMode = false;
    bool m_bShowTouchAreas = false;
    bool m_bShowMovement = false;
    bool AnyDisplayMode() const { return m_bTestMode || m_bShowTouchAreas || m_bShowMovement; }

    // Called by the view's initial update.
    void SizeForView(QSize view);
    void PlaceSummaryBar();
    void SheetClosed();
    // The notices of NotifyApp.
    void UpdateFromRecord(LPARAM what);

protected:
    int OnCreate() override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QSize sizeHint() const override;

private:
    QAction* MakeAction(UINT command);
    bool CreateBars();
    void ReadGridSettings();
    void SetStatusPanes();
    // Fills the summary's list now, shown or not.
    void RefillSummary();
    void FitPaneText(int pane);
    // False when the row selects nothing (display mode, read-only, another tab).
    bool OnSummaryRow(const SSummaryRow* row, bool openProperties);
    void ToggleBar(QWidget* bar);
    bool HandleViewCommand(UINT command);

    int m_nHelpSelector = HelpEditor;
    CVistrelPanelView* m_pView = nullptr;
    std::unique_ptr<CVistrelDoc> m_pDoc;
    SPanelInfo m_PanelInfo;
    CVistrelToolBar* m_pMainBar = nullptr;
    CVistrelToolBar* m_pAttributesBar = nullptr;
    CVistrelToolBar* m_pPageBar = nullptr;
    CVistrelSummaryBar* m_pSummaryBar = nullptr;
    SDrawScreenHost m_RendererHost;
    CDrawScreen m_Renderer;
    QStatusBar* m_pStatusBar = nullptr;
    QLabel* m_Panes[3] = {};
    bool m_bSummaryVisible = false;
    // The screen changed while the summary was hidden: it is filled when shown.
    bool m_bSummaryStale = true;
    // The size the view's initial update gave the window; the sub-window that
    // takes the frame in later asks for it.
    QSize m_WantedSize;
    bool m_bReadOnly = false;
    std::map<UINT, QAction*> m_Actions;
    CEditorProfile m_Profile{"Vistrel"};
};
