// The two modal dialogs of the panel view: "Grid Settings" (1043) and
// "Add a Grid of Items..." (1044). Every control carries its control id as
// its object name.
#pragma once

#include "VistrelEditing.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class CGridSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGridSettingsDlg(QWidget* parent = nullptr);
    void SetValues(int spacing, COLORREF colour, bool snap, bool onTop);
    // Takes the controls' values into the members (OK).
    void accept() override;

    int m_nSpacing = 10;
    COLORREF m_Colour = 0x80FFFF;
    bool m_bSnap = false;
    bool m_bOnTop = false;

private:
    void PaintSwatch();
    void ChooseColour();

    QSpinBox* m_pSize;
    QPushButton* m_pSwatch;
    QCheckBox* m_pSnap;
    QCheckBox* m_pOnTop;
};

class CItemGridDlg : public QDialog {
    Q_OBJECT
public:
    explicit CItemGridDlg(QWidget* parent = nullptr);
    void SetValues(const SItemGridSettings& settings);
    void accept() override;

    SItemGridSettings m_Settings;

private:
    QSpinBox* m_pSpacing;
    QSpinBox* m_pCols;
    QSpinBox* m_pRows;
    std::array<QCheckBox*, 8> m_Checks{};
};
