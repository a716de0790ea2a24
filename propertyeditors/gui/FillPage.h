// The "Colour" page of CPropFill: a fixed colour, two colours chosen by a bit
// point, or an analogue table of value/colour pairs blended along a numeric
// point's range; CAnalogueColourDlg edits that table.
#pragma once

#include "AttrimonPage.h"
#include "PageSupport.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The working table of the Colour page.
struct SColourTable {
    LONG count = 0;
    std::array<float, CWinPropFill::kTableSize> values{};
    std::array<COLORREF, CWinPropFill::kTableSize> colours{};
};

// The table as a horizontal gradient over rect: the first entry's value at the
// left edge, the last's at the right, each column blended per component between
// its two neighbouring entries; inner entries marked by black triangles at the top
// and bottom. A table whose values span nothing is painted in its first colour.
void PaintAnalogueGradient(CPixelCanvas& canvas, const RECT& rect, const SColourTable& table);
// Ascending by value; equal values keep their order.
void SortColourTable(SColourTable& table);

class CDialogFill : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1002,
        IDC_FIXED = 1088,
        IDC_TAG = 1089,
        IDC_POINT_LABEL = 1090,
        IDC_COLOUR_AREA = 1092,
        IDC_CELL_A = 1093,
        IDC_CELL_B = 1094,
        IDC_CELL_C = 1095,
        IDC_CELL_D = 1096,
        IDC_LABEL_1 = 1097,
        IDC_LABEL_2 = 1098,
        IDC_LABEL_3 = 1099,
        IDC_LABEL_4 = 1100,
    };
    enum class EMode { Fixed, TwoState, Analogue, NoCell };

    explicit CDialogFill(CPropFill& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    // Mode, cells and labels for "Fixed" and the point.
    void Layout();
    void OnCellClicked(UINT cell);
    void OnFixed();
    EMode GetMode() const { return m_Mode; }
    SColourTable& Table() { return m_Table; }
    CCanvasCell* Cell(int index) const { return m_Cells[static_cast<size_t>(index)]; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void PaintCells();

    CWinPropFill* m_pFill;
    CPointTagPicker m_Picker;
    EMode m_Mode = EMode::Fixed;
    std::array<COLORREF, 4> m_Colours{};
    bool m_bDigital2 = false;
    bool m_bDigital4 = false;
    bool m_bAnalogue = false;
    SColourTable m_Table;

    QCheckBox* m_pFixed = nullptr;
    QLabel* m_pPointLabel = nullptr;
    QWidget* m_pArea = nullptr;
    std::array<CCanvasCell*, 4> m_Cells{};
    std::array<QLabel*, 4> m_Labels{};
};

class CAnalogueColourDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1025,
        IDC_LIST = 1117,
        IDC_UPDATE = 1118,
        IDC_ADD = 1119,
        IDC_SAMPLE = 1121,
        IDC_DELETE = 1038,
        IDC_VALUE = 19067,
        IDC_SCALE = 23030,
    };

    CAnalogueColourDlg(SColourTable& table, QWidget* parent);

    // The entry of the list's row r is count - 1 - r; -1 selects none.
    void SelectEntry(int entry);
    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnSampleClicked();
    int SelectedEntry() const { return m_nSelected; }
    const SColourTable& Working() const { return m_Table; }
    CCanvasCell* Scale() const { return m_pScale; }
    CCanvasCell* Sample() const { return m_pSample; }

    void accept() override;

private:
    void FillList();
    void UpdateButtons();
    float TypedValue() const;
    void PaintScale(CPixelCanvas& canvas) const;

    SColourTable& m_Target;
    SColourTable m_Table;
    int m_nSelected = -1;
    // Black until an entry is selected or a colour chosen.
    COLORREF m_Colour = 0;
    QListWidget* m_pList = nullptr;
    CCanvasCell* m_pScale = nullptr;
    CCanvasCell* m_pSample = nullptr;
    QLineEdit* m_pValue = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pDelete = nullptr;
};
