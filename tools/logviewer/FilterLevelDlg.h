// CFilterLevelDlg: "Select Filter Level", which moves levels 1 to 32 between the
// levels not shown ("Source") and those shown ("Show Levels").
#pragma once

#include "afx/Types.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class CFilterLevelDlg : public QDialog {
    Q_OBJECT
public:
    CFilterLevelDlg(DWORD levelMask, QWidget* parent = nullptr);

    // The mask of the levels under "Show Levels" (valid after OK).
    DWORD GetLevelMask() const { return m_levelMask; }

    // Entry texts, "Level %.2d", as the lists hold them.
    static QString LevelText(int level);
    QListWidget* GetSourceList() const { return m_source; }
    QListWidget* GetShowList() const { return m_show; }
    QPushButton* GetButton(const QString& text) const;

    void OnAddAll();
    void OnClear();
    void OnMoveToShow() { MoveSelected(m_source, m_show); }
    void OnMoveToSource() { MoveSelected(m_show, m_source); }
    void accept() override;

private:
    void Fill(DWORD levelMask);
    static void MoveSelected(QListWidget* from, QListWidget* to);

    QListWidget* m_source;
    QListWidget* m_show;
    DWORD m_levelMask;
};
