// The pages of the drawing objects: the nodes of polylines and polygons (with
// the node dialog), and the sizes of rectangles, ellipses and arcs.
#pragma once

#include "AttrimonPage.h"
#include "PageSupport.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <QDialog>

#include <array>
#include <vector>

class QBoxLayout;
class QRadioButton;
class QTreeWidget;

// One node's coordinates, each from 0 to the display's size less one.
class CNodeCoordinatesDlg : public QDialog {
    Q_OBJECT
public:
    enum : UINT { IDD = 1041, IDC_X = 1178, IDC_Y = 1179, IDC_X_SPIN = 1180, IDC_Y_SPIN = 1181 };

    CNodeCoordinatesDlg(int x, int y, int maxX, int maxY, QWidget* parent);
    int m_nX;
    int m_nY;
    void accept() override;

private:
    CEditSpin m_X;
    CEditSpin m_Y;
    int m_nMaxX;
    int m_nMaxY;
};

class CNodesPage : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_ADD = 1034,
        IDC_EDIT = 1038,
        IDC_LIST = 1160,
        IDC_REMOVE = 1170,
        IDC_DOWN = 1172,
        IDC_UP = 1173,
        IDC_HINT_1 = 23148,
        IDC_HINT_2 = 23149,
    };

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    void OnRowClicked(int row);
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnMove(int step);
    const std::vector<POINT>& Nodes() const { return m_Nodes; }
    int Selected() const { return m_nSelected; }

protected:
    CNodesPage(CAttrimonProperties& owner, CWinPropNodes& value);
    void BuildControls(QWidget* pPage) override;

private:
    void Refill();
    // The node dialog on (x, y); false when cancelled.
    bool AskNode(POINT& node);

    CWinPropNodes* m_pNodes;
    std::vector<POINT> m_Nodes;
    int m_nSelected = -1;
    QTreeWidget* m_pList = nullptr;
    std::vector<QWidget*> m_ListControls;
    std::vector<QWidget*> m_Hints;
};

class CDialogLine : public CNodesPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1038 };
    explicit CDialogLine(CPropLine& owner) : CNodesPage(owner, owner.m_Value) {}
};

class CDialogShape : public CNodesPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1037 };
    explicit CDialogShape(CPropShape& owner) : CNodesPage(owner, owner.m_Value) {}
};

// Width and height edits (1122, 1123) shared by the rectangle, ellipse and arc.
class CSizePage : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDC_WIDTH = 1122, IDC_HEIGHT = 1123 };

protected:
    using CAttrimonPage::CAttrimonPage;
    // The edits in a "Size" group inside `layout`.
    void BuildSize(QWidget* pPage, QBoxLayout* layout);
    void ShowSize(WORD width, WORD height);
    // Signed whole numbers, kept as 16-bit values; false with the message otherwise.
    bool ReadSize(WORD& width, WORD& height);

    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
};

class CDialogRect : public CSizePage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1039, IDC_RADIUS = 23136 };
    static constexpr int kMaxRadius = 32;

    explicit CDialogRect(CPropRect& owner) : CSizePage(owner), m_pRect(&owner.m_Value) {}
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropRect* m_pRect;
    QLineEdit* m_pRadius = nullptr;
};

class CDialogEllipse : public CSizePage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1040 };

    explicit CDialogEllipse(CPropEllipse& owner) : CSizePage(owner), m_pEllipse(&owner.m_Value) {}
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropEllipse* m_pEllipse;
};

class CDialogArc : public CSizePage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23021, IDC_RIGHT = 23137, IDC_TOP = 23138, IDC_BOTTOM = 23139, IDC_LEFT = 23140 };

    explicit CDialogArc(CPropArc& owner) : CSizePage(owner), m_pArc(&owner.m_Value) {}
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropArc* m_pArc;
    std::array<QRadioButton*, 4> m_Sides{};  // by arc type: top, bottom, left, right
};
