// The pen pages: CDialogPen ("Line") edits the line of a graphic object: colour,
// thickness, style, the 3D colour where 3D is allowed and "No Line" where a new
// object may go without one; CDialogBasicPen ("Pen") edits the thickness of a
// text-panel screen's pen.
#pragma once

#include "AttrimonPage.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

enum : UINT {
    IDC_PEN_COLOUR = 1121,
    IDC_PEN_COLOUR3D = 1122,
    IDC_PEN_THICKNESS = 1156,
    IDC_PEN_THICKNESS_SPIN = 1157,
    IDC_PEN_STYLE_LABEL = 1166,
    IDC_PEN_STYLE = 1005,
};

// The edit and spin of a thickness from 1 to 16 pixels.
class CThicknessControls {
public:
    static constexpr int kMin = 1;
    static constexpr int kMax = 16;

    void Build(QWidget* parent, QObject* context, std::function<void(int)> changed);
    void Show(int thickness);
    // The typed thickness when it is a whole number from 1 to 16.
    std::optional<int> Typed() const;
    // False with the range message, the focus on the edit, when it is not.
    bool Check(CKSQtPage& page, int& thickness) const;

    CDigitsEdit* m_pEdit = nullptr;
    QSpinBox* m_pSpin = nullptr;
};

class CDialogPen : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1017,
        IDC_NO_LINE = 23131,
        IDC_COLOUR_GROUP = 23132,
        IDC_APPEARANCE_GROUP = 23133,
        IDC_THICKNESS_LABEL = 23134,
        IDC_COLOUR3D_GROUP = 23135,
    };
    enum : LONG { kStyle3D = 5 };

    // The "No Line" and 3D offers come from the property object.
    explicit CDialogPen(CPropPen& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    void OnNoLine();
    void OnColour(UINT swatch);
    bool IsAllow3D() const { return m_bAllow3D; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    // Shows, enables and fills the controls for the working values.
    void Repaint();
    int SelectedStyle() const;

    CPropPen& m_Owner;
    CWinPropPen* m_pPen;
    int m_nThickness = 1;
    COLORREF m_Colour = 0;
    COLORREF m_Colour3D = 0;
    bool m_bNoLine = false;
    bool m_bOfferNoLine;
    bool m_bAllow3D;

    QCheckBox* m_pNoLine = nullptr;
    QGroupBox* m_pColourGroup = nullptr;
    QPushButton* m_pColour = nullptr;
    QGroupBox* m_pColour3DGroup = nullptr;
    QPushButton* m_pColour3D = nullptr;
    QGroupBox* m_pAppearance = nullptr;
    QLabel* m_pThicknessLabel = nullptr;
    CThicknessControls m_Thickness;
    QLabel* m_pStyleLabel = nullptr;
    QComboBox* m_pStyle = nullptr;
};

class CDialogBasicPen : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23004 };

    explicit CDialogBasicPen(CPropBasicPen& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropPen* m_pPen;
    CThicknessControls m_Thickness;
    QComboBox* m_pStyle = nullptr;
};
