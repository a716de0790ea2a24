// CNodeCoordinatesDlg, CNodesPage (line and shape), and the rectangle, ellipse
// and arc pages.
#include "ShapePages.h"

#include "larkpost/UiServices.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Lets the user edit the geometry of drawing objects: node lists for lines and shapes, sizes for
// rectangles, ellipses and arcs. Each page loads its record into controls or a working list in
// UpdatePage and writes it back in UpdateProperties, so edits stay on the page until then. The
// node page changes its list through the add, edit, remove and move handlers, asks for coordinates
// in a modal dialog, and rebuilds the rows from the list. The size pages share one pair of edits
// and one reader. BuildControls has to run before the other page methods touch the controls.
constexpr int kDefaultDisplayWidth = 640;
constexpr int kDefaultDisplayHeight = 480;

// Gives the area in which nodes may be placed; AskNode turns it into the limits of the node
// dialog.
QSize DisplaySize(const SPanelInfo* info)
{
    if (!info)
        return {kDefaultDisplayWidth, kDefaultDisplayHeight};
    const int w = info->m_rcDisplay.right - info->m_rcDisplay.left;
    const int h = info->m_rcDisplay.bottom - info->m_rcDisplay.top;
    // Each side falls back on its own: a rectangle 800 wide whose bottom equals its top gives 800
    // x 480.
    return {w > 0 ? w : kDefaultDisplayWidth, h > 0 ? h : kDefaultDisplayHeight};
}

}  // namespace

// ---- CNodeCoordinatesDlg ------------------------------------------------------------

CNodeCoordinatesDlg::CNodeCoordinatesDlg(int x, int y, int maxX, int maxY, QWidget* parent)
    : QDialog(parent), m_nX(x), m_nY(y), m_nMaxX(maxX), m_nMaxY(maxY)
{
    setWindowTitle(tr("Node Coordinates"));
    setObjectName(QString("Dialog%1").arg(IDD));
    auto* grid = new QGridLayout(this);
    // Coordinates count from 0, so a display 640 wide allows 0 to 639. The max keeps the upper
    // limit from dropping below the lower one when the size is 0.
    m_X.Build(this, IDC_X, IDC_X_SPIN, 0, std::max(0, maxX - 1), this, nullptr);
    m_Y.Build(this, IDC_Y, IDC_Y_SPIN, 0, std::max(0, maxY - 1), this, nullptr);
    m_X.Show(x);
    m_Y.Show(y);
    int row = 0;
    for (auto [label, spin] : {std::pair{tr("X"), &m_X}, std::pair{tr("Y"), &m_Y}}) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(spin->m_pEdit, row, 1);
        grid->addWidget(spin->m_pSpin, row, 2);
        ++row;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    grid->addWidget(buttons, row, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CNodeCoordinatesDlg::accept()
{
    // Stores the number only when it fits an int. The bounds matter where long has 64 bits,
    // because the cast below would otherwise cut the value. On failure the focus goes back to the
    // edit at fault.
    const auto read = [](QLineEdit* edit, int& value) {
        const std::optional<long> typed = ReadInteger(edit);
        if (!typed || *typed < INT32_MIN || *typed > INT32_MAX) {
            GetUiServices().MessageBox("Please enter an integer.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        value = static_cast<int>(*typed);
        return true;
    };
    // X is stored even when Y is then refused. The dialog stays open in that case, and AskNode
    // reads the members only after an accepted close.
    if (!read(m_X.m_pEdit, m_nX) || !read(m_Y.m_pEdit, m_nY))
        return;
    QDialog::accept();
}

// ---- CNodesPage ------------------------------------------------------------------

CNodesPage::CNodesPage(CAttrimonProperties& owner, CWinPropNodes& value) : CAttrimonPage(owner), m_pNodes(&value) {}

void CNodesPage::BuildControls(QWidget* pPage)
{
    auto* layout = new QHBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    m_pList = Named(new QTreeWidget(pPage), IDC_LIST);
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({tr("Node"), tr("X"), tr("Y")});
    m_pList->setColumnWidth(0, 50);
    m_pList->setColumnWidth(1, 70);
    m_pList->setColumnWidth(2, 70);
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setMinimumWidth(200);
    layout->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    const std::pair<UINT, QString> buttons[] = {{IDC_ADD, tr("Add / Insert")}, {IDC_EDIT, tr("Edit")},
                                                {IDC_REMOVE, tr("Remove")},    {IDC_UP, tr("UP")},
                                                {IDC_DOWN, tr("DOWN")}};
    // The list and its buttons are collected here, and the hints further down, so that
    // OnInitDialog can show one set and hide the other.
    m_ListControls.push_back(m_pList);
    for (const auto& [id, text] : buttons) {
        auto* button = Named(new QPushButton(text, pPage), id);
        button->setAutoDefault(false);
        side->addWidget(button);
        m_ListControls.push_back(button);
        // The id is captured as a new variable because C++17 lambdas cannot capture a structured
        // binding directly. The default branch serves IDC_DOWN, the one id without a case.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
            case IDC_ADD: OnAdd(); break;
            case IDC_EDIT: OnEdit(); break;
            case IDC_REMOVE: OnRemove(); break;
            case IDC_UP: OnMove(-1); break;
            default: OnMove(+1); break;
            }
        });
    }
    side->addStretch(1);
    layout->addLayout(side);
    auto* hint1 = Named(new QLabel(tr("After completing this wizard, left click on the screen to place each 'node'"), pPage),
                        IDC_HINT_1);
    auto* hint2 = Named(
        new QLabel(tr("required for the object. Double click for the last node to complete the shape."), pPage), IDC_HINT_2);
    auto* hints = new QVBoxLayout;
    hints->addWidget(hint1);
    hints->addWidget(hint2);
    hints->addStretch(1);
    layout->addLayout(hints);
    m_Hints = {hint1, hint2};
    // A click signal is used because it also comes for the row that is already selected, which
    // OnRowClicked needs to take the selection away again.
    connect(m_pList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnRowClicked(m_pList->indexOfTopLevelItem(item)); });
}

BOOL CNodesPage::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    // A new object's nodes are placed with the mouse after the wizard.
    const bool wizard = InWizard();
    for (QWidget* control : m_ListControls)
        control->setVisible(!wizard);
    for (QWidget* hint : m_Hints)
        hint->setVisible(wizard);
    return TRUE;
}

bool CNodesPage::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // The stored count is capped at the array's capacity, so a larger count cannot make the loop
    // read past m_Nodes in the record. The page then edits its own integer copy.
    const int count = std::min<int>(m_pNodes->m_wNumNodes, CWinPropNodes::kMaxNodes);
    m_Nodes.clear();
    for (int i = 0; i < count; ++i)
        m_Nodes.push_back(POINT{winprop::TruncateFloat(m_pNodes->m_Nodes[i].x), winprop::TruncateFloat(m_pNodes->m_Nodes[i].y)});
    Refill();
    return true;
}

// Rebuilds the rows from m_Nodes and drops the selection. Every handler that changes the list ends
// here, because an insert, erase or swap would leave m_nSelected pointing at another node. Rows
// are numbered from 1, while m_nSelected counts from 0 and is -1 for none.
void CNodesPage::Refill()
{
    m_pList->clear();
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_pList, {QString("[%1]").arg(i + 1), QString::number(m_Nodes[i].x),
                                                   QString::number(m_Nodes[i].y)});
        for (int c = 0; c < 3; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    m_pList->clearSelection();
    m_nSelected = -1;
}

// Works as a toggle: the first click on a row selects it, a second click on the same row clears
// the selection through Refill. A row outside the list counts as no selection.
void CNodesPage::OnRowClicked(int row)
{
    if (row == m_nSelected) {
        Refill();
        return;
    }
    m_nSelected = row >= 0 && row < static_cast<int>(m_Nodes.size()) ? row : -1;
}

// Opens the dialog on the node's present coordinates and changes the node only when the user
// accepts, so callers can pass a copy and drop it on cancel.
bool CNodesPage::AskNode(POINT& node)
{
    const QSize display = DisplaySize(GetProperties().m_pPanelInfo);
    CNodeCoordinatesDlg dialog(node.x, node.y, display.width(), display.height(), GetSafeHwnd());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    node = POINT{dialog.m_nX, dialog.m_nY};
    return true;
}

void CNodesPage::OnAdd()
{
    // The value holds so many nodes and no more.
    if (static_cast<int>(m_Nodes.size()) >= CWinPropNodes::kMaxNodes) {
        GetUiServices().MessageBox("The object already has the most nodes it can hold.", nullptr,
                                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A selected node lends its coordinates as the starting point; without a selection the dialog
    // starts at 0, 0.
    POINT node = m_nSelected >= 0 ? m_Nodes[m_nSelected] : POINT{0, 0};
    if (AskNode(node)) {
        // The new node goes in front of the selected one, or at the end when none is selected.
        // With nodes A, B, C and B selected, the result is A, new, B, C.
        m_Nodes.insert(m_nSelected >= 0 ? m_Nodes.begin() + m_nSelected : m_Nodes.end(), node);
        SetModified();
    }
    Refill();
}

void CNodesPage::OnEdit()
{
    if (m_nSelected < 0)
        return;
    POINT node = m_Nodes[m_nSelected];
    if (AskNode(node)) {
        m_Nodes[m_nSelected] = node;
        SetModified();
    }
    // Runs after a cancel too, so the selection is cleared either way.
    Refill();
}

void CNodesPage::OnRemove()
{
    if (m_nSelected < 0)
        return;
    m_Nodes.erase(m_Nodes.begin() + m_nSelected);
    SetModified();
    Refill();
}

// Swaps the selected node with its neighbour; step is -1 for up and +1 for down. At either end of
// the list nothing changes and the page is not marked as modified.
void CNodesPage::OnMove(int step)
{
    if (m_nSelected < 0)
        return;
    const int other = m_nSelected + step;
    if (other < 0 || other >= static_cast<int>(m_Nodes.size()))
        return;
    std::swap(m_Nodes[m_nSelected], m_Nodes[other]);
    SetModified();
    Refill();
}

bool CNodesPage::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // The size fits the record's array because UpdatePage caps what it loads and OnAdd refuses to
    // go beyond kMaxNodes. Any new way of adding nodes has to keep that limit. Array entries
    // behind the new count keep their old contents.
    m_pNodes->m_wNumNodes = static_cast<WORD>(m_Nodes.size());
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        m_pNodes->m_Nodes[i] = {static_cast<float>(m_Nodes[i].x), static_cast<float>(m_Nodes[i].y)};
    return true;
}

// ---- CSizePage and its three pages ----------------------------------------------------

void CSizePage::BuildSize(QWidget* pPage, QBoxLayout* layout)
{
    auto* group = new QGroupBox(tr("Size"), pPage);
    auto* grid = new QGridLayout(group);
    m_pWidth = Named(new QLineEdit(group), IDC_WIDTH);
    m_pHeight = Named(new QLineEdit(group), IDC_HEIGHT);
    grid->addWidget(new QLabel(tr("Width"), group), 0, 0);
    grid->addWidget(m_pWidth, 0, 1);
    grid->addWidget(new QLabel(tr("Height"), group), 1, 0);
    grid->addWidget(m_pHeight, 1, 1);
    grid->setColumnStretch(2, 1);
    for (QLineEdit* edit : {m_pWidth, m_pHeight}) {
        edit->setFixedWidth(70);
        // textEdited comes from typing only, so ShowSize can fill the edits without marking the
        // page as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    layout->addWidget(group);
}

void CSizePage::ShowSize(WORD width, WORD height)
{
    m_pWidth->setText(QString::number(width));
    m_pHeight->setText(QString::number(height));
}

// Reads both edits into locals first and sets the outputs only when both are valid. CDialogEllipse
// relies on this, since it passes the record's own fields.
bool CSizePage::ReadSize(WORD& width, WORD& height)
{
    long w = 0, h = 0;
    if (!CheckInteger(*this, m_pWidth, INT32_MIN, INT32_MAX, w) || !CheckInteger(*this, m_pHeight, INT32_MIN, INT32_MAX, h))
        return false;
    // The cast keeps the low 16 bits: -1 is stored as 65535, and 70000 as 4464.
    width = static_cast<WORD>(w);
    height = static_cast<WORD>(h);
    return true;
}

void CDialogRect::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    BuildSize(pPage, layout);
    auto* group = new QGroupBox(tr("Rounded Corners"), pPage);
    auto* row = new QHBoxLayout(group);
    m_pRadius = Named(new QLineEdit(group), IDC_RADIUS);
    m_pRadius->setFixedWidth(70);
    row->addWidget(new QLabel(tr("Radius (0 - 32)"), group));
    row->addWidget(m_pRadius);
    row->addStretch(1);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(m_pRadius, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

bool CDialogRect::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    ShowSize(m_pRect->m_wWidth, m_pRect->m_wHeight);
    // A stored radius above the limit is shown as 32, and that is what the next UpdateProperties
    // writes back.
    m_pRadius->setText(QString::number(std::min<int>(m_pRect->m_wRadius, kMaxRadius)));
    return true;
}

bool CDialogRect::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    WORD width = 0, height = 0;
    long radius = 0;
    // Everything is read before the first assignment, so a refused entry leaves the whole record
    // as it was.
    if (!ReadSize(width, height) || !CheckInteger(*this, m_pRadius, INT32_MIN, INT32_MAX, radius))
        return false;
    m_pRect->m_wWidth = width;
    m_pRect->m_wHeight = height;
    // Out-of-range radii are pulled to the nearest limit without a message: 40 becomes 32 and -3
    // becomes 0.
    m_pRect->m_wRadius = static_cast<WORD>(std::clamp<long>(radius, 0, kMaxRadius));
    return true;
}

void CDialogEllipse::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    BuildSize(pPage, layout);
    layout->addStretch(1);
}

bool CDialogEllipse::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    ShowSize(m_pEllipse->m_wWidth, m_pEllipse->m_wHeight);
    return true;
}

bool CDialogEllipse::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    return ReadSize(m_pEllipse->m_wWidth, m_pEllipse->m_wHeight);
}

void CDialogArc::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    BuildSize(pPage, layout);
    auto* group = new QGroupBox(tr("Starting/End Point Side"), pPage);
    auto* grid = new QGridLayout(group);
    // The position in this table is the arc type stored in the record: 0 top, 1 bottom, 2 left, 3
    // right. Reordering it would change the meaning of saved arcs.
    const std::pair<UINT, QString> sides[] = {
        {IDC_TOP, tr("Top")}, {IDC_BOTTOM, tr("Bottom")}, {IDC_LEFT, tr("Left")}, {IDC_RIGHT, tr("Right")}};
    auto* choice = new QButtonGroup(this);
    for (size_t i = 0; i < std::size(sides); ++i) {
        m_Sides[i] = Named(new QRadioButton(sides[i].second, group), sides[i].first);
        choice->addButton(m_Sides[i]);
        // Two buttons per row: top and bottom in the first, left and right in the second.
        grid->addWidget(m_Sides[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
        connect(m_Sides[i], &QRadioButton::clicked, this, [this] { SetModified(); });
    }
    layout->addWidget(group);
    layout->addStretch(1);
}

bool CDialogArc::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    ShowSize(m_pArc->m_wWidth, m_pArc->m_wHeight);
    auto* group = m_Sides[0]->group();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all four are cleared.
    group->setExclusive(false);
    for (QRadioButton* side : m_Sides)
        side->setChecked(false);
    group->setExclusive(true);
    // A type outside 0 to 3 leaves all sides unchecked.
    if (m_pArc->m_nArcType >= 0 && m_pArc->m_nArcType <= 3)
        m_Sides[static_cast<size_t>(m_pArc->m_nArcType)]->setChecked(true);
    return true;
}

bool CDialogArc::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    WORD width = 0, height = 0;
    if (!ReadSize(width, height))
        return false;
    m_pArc->m_wWidth = width;
    m_pArc->m_wHeight = height;
    // With no side checked, the stored arc type stays as it was, even if it is outside 0 to 3.
    for (size_t i = 0; i < m_Sides.size(); ++i)
        if (m_Sides[i]->isChecked())
            m_pArc->m_nArcType = static_cast<LONG>(i);
    return true;
}
