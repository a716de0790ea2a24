// CFWGridDlgView: the view of a point sheet. For now it loads the sheet's points,
// shows how many there are and carries the progress bar; the grid itself comes later.
#pragma once

#include "../SheetOwner.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class CFWGridDoc;
class CFWGridFrame;

// The view's progress bar as the point store drives it.
class CQtSheetProgress : public CSheetProgress {
public:
    explicit CQtSheetProgress(QProgressBar* bar) : m_pBar(bar) {}
    void SetRange32(int low, int high) override;
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override;
    void SetPos(int pos) override;

private:
    QProgressBar* m_pBar;
    int m_nStep = 10;
};

class CFWGridDlgView : public QWidget {
    Q_OBJECT
public:
    CFWGridDlgView(CFWGridFrame* frame, CFWGridDoc* document);
    ~CFWGridDlgView() override;

    // The first showing: makes the point store, loads it, registers it with the open
    // sheets and tells frame and host that the load has ended.
    void InitialUpdate();
    // The view's share of a command; false leaves it to the frame.
    bool OnCommand(UINT id);
    // The sheet's checks; true while no sheet model is attached.
    bool Validate();
    // Saves the store; true when the points were written (the host is told).
    bool Save();
    void SetReadOnly(bool readOnly);
    CSheetProgress* GetProgress() { return &m_progress; }
    void Refresh();

private:
    CFWGridFrame* m_pFrame;
    CFWGridDoc* m_pDocument;
    QLabel* m_pSummary;
    QProgressBar* m_pProgressBar;
    CQtSheetProgress m_progress;
};
