// CDialogFill, CAnalogueColourDlg and the analogue gradient.
#include "FillPage.h"

#include "larkpost/UiServices.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Edits a fill that is either one fixed colour or follows a point, and paints the gradient an
// analogue fill uses. UpdatePage copies the stored fill into the page's working members, and
// UpdateProperties writes them back. In between, Layout is the hub: each change of tag, tick or
// colour runs through it, and it derives the mode from the point's data type, places the cells and
// repaints. An analogue cell opens CAnalogueColourDlg, which edits its own copy of the colour
// table and hands it back on OK. Code that reads a table relies on its values and colours being
// parallel arrays of which the first count entries are in use.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kDefaultLow = 0x00400000;   // dark blue
constexpr COLORREF kDefaultHigh = 0x00FF8080;  // light blue
constexpr int kAreaWidth = 240;
constexpr int kAreaHeight = 56;
// Height of a marker triangle in pixels; PaintScale also reserves twice this width for its
// selection mark.
constexpr int kMarker = 4;

// Rounds to nearest rather than truncating, so Blend(0, 255, 0.5) gives 128; t is expected to lie
// in 0 to 1, since the result is not clamped.
int Blend(int from, int to, double t) { return static_cast<int>(std::lround(from + (to - from) * t)); }

// Mixes each channel on its own. Halfway between kDefaultLow and kDefaultHigh, red and green
// become 64 and blue 160.
COLORREF BlendColour(COLORREF a, COLORREF b, double t)
{
    return RGB(Blend(GetRValue(a), GetRValue(b), t), Blend(GetGValue(a), GetGValue(b), t),
               Blend(GetBValue(a), GetBValue(b), t));
}

// A small black triangle with its point at (x, y), opening up (dy -1) or down.
void Triangle(CPixelCanvas& canvas, int x, int y, int dy)
{
    // Row r is 2r + 1 pixels wide, so with kMarker at 4 the triangle is 4 rows high and 7 pixels
    // wide at its base.
    for (int row = 0; row < kMarker; ++row)
        for (int dx = -row; dx <= row; ++dx)
            canvas.SetPixel(x + dx, y + row * dy, kBlack);
}

// Decides which points get an analogue gradient. Layout tests for eBit before it asks here, and a
// type that fails both tests leaves the page without a cell.
bool IsNumeric(CKSPointRec::eData type)
{
    switch (type) {
    case CKSPointRec::e16Unsigned:
    case CKSPointRec::e16Signed:
    case CKSPointRec::e32Unsigned:
    case CKSPointRec::e32Signed:
    case CKSPointRec::eFloat:
    case CKSPointRec::e8Unsigned:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Bubble sort into ascending order of value, repeated until a pass makes no swap. The strict
// comparison keeps entries of equal value in their old order, so a newly appended duplicate stays
// behind the existing one.
void SortColourTable(SColourTable& table)
{
    // The count is held to the array size before it is used as an index limit.
    const int count = std::clamp<int>(table.count, 0, CWinPropFill::kTableSize);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (table.values[i] > table.values[i + 1]) {
                std::swap(table.values[i], table.values[i + 1]);
                // The colour has to move with its value, or the entry would change colour when
                // sorted.
                std::swap(table.colours[i], table.colours[i + 1]);
                swapped = true;
            }
        }
    }
}

// Draws one blended column per pixel, then marks the inner entries. The table must already be
// ordered by value, but either direction works.
void PaintAnalogueGradient(CPixelCanvas& canvas, const RECT& rect, const SColourTable& table)
{
    const int count = std::clamp<int>(table.count, 0, CWinPropFill::kTableSize);
    const int width = rect.right - rect.left;
    if (count == 0 || width <= 0)
        return;
    const double low = table.values[0];
    const double high = table.values[count - 1];
    const double span = high - low;
    // Nothing to spread the colours over: the first colour stands for the table.
    if (count == 1 || !(std::fabs(span) > 0.0) || !std::isfinite(span)) {
        canvas.FillRect(rect, table.colours[0]);
        return;
    }
    for (int x = 0; x < width; ++x) {
        // The first column gets exactly the low value and the last the high one, hence width - 1;
        // a single column would divide by zero and takes the low value instead.
        const double value = width == 1 ? low : low + span * x / (width - 1);
        // The entry pair around the value; equal neighbours give way to the later one.
        int i = 0;
        // Stops at count - 2 at the latest, so entry i + 1 exists. With values 0, 50, 50, 100, the
        // value 50 stays in the first pair, while 51 passes both fifties and lands in the pair 50
        // to 100.
        while (i + 2 < count && (span > 0 ? value > table.values[i + 1] : value < table.values[i + 1]))
            ++i;
        const double a = table.values[i], b = table.values[i + 1];
        // Equal values would give 0 / 0, so t is set to 1 and the later colour wins: with 0, 0,
        // 100 the first column shows the second colour. The clamp absorbs rounding beyond the
        // pair's ends.
        const double t = b == a ? 1.0 : std::clamp((value - a) / (b - a), 0.0, 1.0);
        const RECT column{rect.left + x, rect.top, rect.left + x + 1, rect.bottom};
        canvas.FillRect(column, BlendColour(table.colours[i], table.colours[i + 1], t));
    }
    // The first and last entries sit at the edges and get no marker.
    for (int i = 1; i + 1 < count; ++i) {
        // Inverse of the column formula above. In a width of 240, the value 25 in a table from 0
        // to 100 falls at 0.25 * 239, rounded to column 60.
        const int x = rect.left + static_cast<int>(std::lround((table.values[i] - low) / span * (width - 1)));
        Triangle(canvas, x, rect.top, +1);
        Triangle(canvas, x, rect.bottom - 1, -1);
    }
}

// ---- CDialogFill ----------------------------------------------------------------

CDialogFill::CDialogFill(CPropFill& owner) : CAttrimonPage(owner), m_pFill(&owner.m_Value), m_Picker(*this, IDC_TAG)
{
    // A wizard can finish with a point or with a fixed fill; OnFixed repeats this condition when
    // the tick changes. m_pFixed is read when the callback runs and is set in BuildControls.
    m_Picker.finishAllowed = [this] { return !m_Picker.GetTag().IsEmpty() || m_pFixed->isChecked(); };
    // A newly chosen point may have another data type, so the mode and cells are worked out again.
    m_Picker.onPointChosen = [this] { Layout(); };
}

void CDialogFill::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_pFixed = Named(new QCheckBox(tr("Fixed"), pPage), IDC_FIXED);
    layout->addWidget(m_pFixed);

    m_Picker.Build(pPage);
    auto* tagRow = new QHBoxLayout;
    m_pPointLabel = Named(new QLabel(tr("Point"), pPage), IDC_POINT_LABEL);
    m_pPointLabel->setBuddy(m_Picker.Edit());
    tagRow->addWidget(m_pPointLabel);
    tagRow->addWidget(m_Picker.Edit(), 1);
    tagRow->addWidget(m_Picker.BrowseButton());
    tagRow->addWidget(m_Picker.NewPointButton());
    layout->addLayout(tagRow);

    auto* group = new QGroupBox(tr("Colour Selection"), pPage);
    auto* groupLayout = new QVBoxLayout(group);
    m_pArea = Named(new QWidget(group), IDC_COLOUR_AREA);
    // The cells are not in a Qt layout; Layout places them by hand from this fixed size.
    m_pArea->setFixedSize(kAreaWidth, kAreaHeight);
    const UINT cellIds[] = {IDC_CELL_A, IDC_CELL_B, IDC_CELL_C, IDC_CELL_D};
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        m_Cells[i] = Named(new CCanvasCell(m_pArea), cellIds[i]);
        m_Cells[i]->hide();
        // Copied into the lambda by value, so that each cell reports its own id.
        const UINT id = cellIds[i];
        m_Cells[i]->clicked = [this, id] { OnCellClicked(id); };
    }
    groupLayout->addWidget(m_pArea, 0, Qt::AlignHCenter);
    auto* labels = new QHBoxLayout;
    const UINT labelIds[] = {IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3, IDC_LABEL_4};
    for (size_t i = 0; i < m_Labels.size(); ++i) {
        m_Labels[i] = Named(new QLabel(group), labelIds[i]);
        labels->addWidget(m_Labels[i], 1);
    }
    labels->setSpacing(0);
    auto* labelBox = new QWidget(group);
    // As wide as the colour area, with four equally stretched labels, so that in the two-state
    // mode the first two texts come under the left cell and the last two under the right.
    labelBox->setFixedWidth(kAreaWidth);
    labelBox->setLayout(labels);
    labels->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(labelBox, 0, Qt::AlignHCenter);
    layout->addWidget(group);
    layout->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CreateDeleteButton(pPage, "FILL"));
    layout->addLayout(row);

    // Uses clicked, which setChecked does not emit, so loading the page does not mark it as
    // modified.
    connect(m_pFixed, &QCheckBox::clicked, this, [this] {
        OnFixed();
        SetModified();
    });
    // Waits for the end of editing, so the point is looked up once for a finished tag and not at
    // each keystroke.
    connect(m_Picker.Edit(), &QLineEdit::editingFinished, this, [this] { Layout(); });
}

BOOL CDialogFill::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule();
    return TRUE;
}

// Loads from m_pFill; pOwner is only tested for null. Without a window there are no controls to
// fill, and the call still reports success.
bool CDialogFill::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_pFixed->setChecked(!m_pFill->m_bDynamic);
    m_Picker.SetTag(m_pFill->m_bDynamic ? m_pFill->m_strPointTag : CString());
    m_Colours = {m_pFill->m_ColourA, m_pFill->m_ColourB, m_pFill->m_ColourC, m_pFill->m_ColourD};
    m_bDigital2 = m_pFill->m_bDigital2;
    m_bDigital4 = m_pFill->m_bDigital4;
    m_bAnalogue = m_pFill->m_bAnalogue;
    // The stored count is limited here because the table's arrays are indexed by it later.
    m_Table.count = std::clamp<LONG>(m_pFill->m_nRef, 0, CWinPropFill::kTableSize);
    m_Table.values = m_pFill->m_Values;
    m_Table.colours = m_pFill->m_ColourRefs;
    // Runs last because it needs the tick, the tag and the table. For a dynamic fill it replaces
    // the three flags just loaded with those that match the point's present type.
    Layout();
    return true;
}

// Derives the mode, then shows the controls and cells that belong to it. It also changes the
// working data: UpdateProperties stores the flags and table count that the latest run left behind.
void CDialogFill::Layout()
{
    if (!GetSafeHwnd())
        return;
    const bool dynamic = !m_pFixed->isChecked();
    std::array<QString, 4> texts{};
    if (dynamic) {
        m_bDigital2 = m_bDigital4 = m_bAnalogue = false;
        CKSPointRec point;
        // Stays so when the point isn't found or its type has no colouring. The table is left
        // alone in that case, so a mistyped tag does not lose its entries.
        m_Mode = EMode::NoCell;
        if (m_Picker.LookUpPoint(point)) {
            if (point.GetDataType() == CKSPointRec::eBit) {
                m_bDigital2 = true;
                // A two-state fill has no table; with the count at 0, a later numeric point starts
                // from the default entries.
                m_Table.count = 0;
                m_Mode = EMode::TwoState;
            } else if (IsNumeric(point.GetDataType())) {
                m_bAnalogue = true;
                m_Mode = EMode::Analogue;
                // Only an empty table gets defaults, so existing entries survive a change to
                // another numeric point. The two ends come from the point's scaling if that is in
                // use and present, otherwise they are 0 and 100.
                if (m_Table.count == 0) {
                    const SPointScaling* scaling = point.m_Scaling.m_bUsed ? point.m_Scaling.m_pScaling.get() : nullptr;
                    m_Table.count = 2;
                    m_Table.values[0] = scaling ? static_cast<float>(scaling->m_IL) : 0.0f;
                    m_Table.values[1] = scaling ? static_cast<float>(scaling->m_IU) : 100.0f;
                    m_Table.colours[0] = kDefaultLow;
                    m_Table.colours[1] = kDefaultHigh;
                }
            }
        }
    } else {
        // Ticking Fixed discards the table, so unticking it with a numeric point brings back the
        // two default entries.
        m_Table.count = 0;
        m_Mode = EMode::Fixed;
    }
    for (QWidget* control : {static_cast<QWidget*>(m_pPointLabel), static_cast<QWidget*>(m_Picker.Edit()),
                             static_cast<QWidget*>(m_Picker.BrowseButton()),
                             static_cast<QWidget*>(m_Picker.NewPointButton())})
        control->setVisible(dynamic);

    // All cells are hidden first, and each mode then shows just those it uses.
    for (CCanvasCell* cell : m_Cells)
        cell->hide();
    const int w = m_pArea->width(), h = m_pArea->height();
    Qt::Alignment align[4] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter};
    switch (m_Mode) {
    case EMode::Fixed:
        // The single cell takes the middle half: in an area 240 wide it runs from 60 to 180.
        m_Cells[0]->setGeometry(w / 4, 0, w / 2, h);
        m_Cells[0]->show();
        texts = {"", tr("One"), tr("colour"), ""};
        align[1] = Qt::AlignRight | Qt::AlignVCenter;
        align[2] = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    case EMode::TwoState:
        m_Cells[0]->setGeometry(0, 0, w / 2, h);
        // Takes w - w / 2 so that an odd width leaves no uncovered pixel column at the right.
        m_Cells[1]->setGeometry(w / 2, 0, w - w / 2, h);
        m_Cells[0]->show();
        m_Cells[1]->show();
        texts = {"0", tr("(False)"), "1", tr("(True)")};
        break;
    case EMode::Analogue:
        m_Cells[0]->setGeometry(0, 0, w, h);
        m_Cells[0]->show();
        texts = {tr("lower"), "", "", tr("Upper")};
        align[0] = Qt::AlignLeft | Qt::AlignVCenter;
        align[3] = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case EMode::NoCell:
        break;
    }
    for (size_t i = 0; i < m_Labels.size(); ++i) {
        m_Labels[i]->setText(texts[i]);
        m_Labels[i]->setAlignment(align[i]);
        // "One" and "colour" meet in the middle: a little room on their inner sides
        // keeps them two words.
        m_Labels[i]->setIndent(m_Mode == EMode::Fixed && (i == 1 || i == 2) ? 2 : -1);
        m_Labels[i]->show();
    }
    PaintCells();
}

void CDialogFill::PaintCells()
{
    if (m_Mode == EMode::Analogue) {
        // The painter reads m_Table when it draws, so edits to the table appear with the next
        // update without a new painter.
        m_Cells[0]->painter = [this](CPixelCanvas& canvas) {
            PaintAnalogueGradient(canvas, RECT{0, 0, canvas.Width(), canvas.Height()}, m_Table);
        };
        m_Cells[0]->update();
    } else {
        m_Cells[0]->SetColour(m_Colours[0]);
    }
    // Set in each mode, though the cell is visible only in the two-state one.
    m_Cells[1]->SetColour(m_Colours[1]);
}

void CDialogFill::OnCellClicked(UINT cell)
{
    if (cell == IDC_CELL_A && m_Mode == EMode::Analogue) {
        // The dialog changes m_Table only when it is accepted, so a cancel needs no undo here.
        CAnalogueColourDlg dialog(m_Table, GetSafeHwnd());
        if (dialog.exec() == QDialog::Accepted)
            SetModified();
    } else if (cell == IDC_CELL_A || cell == IDC_CELL_B) {
        COLORREF colour = kBlack;  // the dialog opens on black
        if (GetUiServices().ColourDialog(colour)) {
            m_Colours[cell == IDC_CELL_A ? 0 : 1] = colour;
            SetModified();
        }
    }
    // Repaints the cells with the new colour or table; a table that still has entries passes
    // through unchanged.
    Layout();
}

void CDialogFill::OnFixed()
{
    // Layout sets these flags only for a dynamic fill, so they are cleared here for the fixed
    // case.
    m_bDigital2 = m_bDigital4 = m_bAnalogue = false;
    if (InWizard())
        AllowFinish(!m_Picker.GetTag().IsEmpty() || m_pFixed->isChecked());
    Layout();
}

bool CDialogFill::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const bool fixed = m_pFixed->isChecked();
    const CString tag = m_Picker.GetTag();
    // Checked before the first write, so a refused page leaves the stored fill untouched.
    if (!fixed && tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    m_pFill->m_bDynamic = !fixed;
    // A fixed fill stores no tag, even if text is still in the hidden edit.
    m_pFill->m_strPointTag = fixed ? CString() : tag;
    m_pFill->m_ColourA = m_Colours[0];
    m_pFill->m_ColourB = m_Colours[1];
    // The third and fourth colours cannot be edited on this page; they are carried through from
    // UpdatePage unchanged.
    m_pFill->m_ColourC = m_Colours[2];
    m_pFill->m_ColourD = m_Colours[3];
    m_pFill->m_bDigital2 = m_bDigital2;
    m_pFill->m_bDigital4 = m_bDigital4;
    m_pFill->m_bAnalogue = m_bAnalogue;
    // The count tells how much of the two arrays is valid. It is 0 for fixed and two-state fills,
    // whatever older entries the arrays still hold.
    m_pFill->m_nRef = m_Table.count;
    m_pFill->m_Values = m_Table.values;
    m_pFill->m_ColourRefs = m_Table.colours;
    return true;
}

// ---- CAnalogueColourDlg ------------------------------------------------------------

CAnalogueColourDlg::CAnalogueColourDlg(SColourTable& table, QWidget* parent)
    : QDialog(parent), m_Target(table), m_Table(table)
{
    setWindowTitle(tr("Analogue Colour Selection"));
    setObjectName(QString("Dialog%1").arg(IDD));
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(tr("Colours at Set Values"), this);
    auto* groupLayout = new QHBoxLayout(group);
    m_pList = Named(new QListWidget(group), IDC_LIST);
    m_pList->setFixedWidth(110);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pScale = Named(new CCanvasCell(group), IDC_SCALE);
    m_pScale->setFixedWidth(40);
    m_pScale->setCursor(Qt::ArrowCursor);
    m_pScale->painter = [this](CPixelCanvas& canvas) { PaintScale(canvas); };
    groupLayout->addWidget(m_pList);
    groupLayout->addWidget(m_pScale);
    layout->addWidget(group);

    auto* side = new QVBoxLayout;
    auto* valueLabel = new QLabel(tr("Value"), this);
    m_pValue = Named(new QLineEdit(this), IDC_VALUE);
    valueLabel->setBuddy(m_pValue);
    m_pSample = Named(new CCanvasCell(this), IDC_SAMPLE);
    m_pSample->setFixedSize(80, 24);
    m_pSample->painter = [this](CPixelCanvas& canvas) {
        const RECT all{0, 0, canvas.Width(), canvas.Height()};
        canvas.FillRect(all, m_Colour);
        canvas.FrameRect(all, kSwatchFrame);
    };
    m_pSample->clicked = [this] { OnSampleClicked(); };
    m_pAdd = Named(new QPushButton(tr("Add"), this), IDC_ADD);
    m_pUpdate = Named(new QPushButton(tr("Update"), this), IDC_UPDATE);
    m_pDelete = Named(new QPushButton(tr("Delete"), this), IDC_DELETE);
    side->addWidget(valueLabel);
    side->addWidget(m_pValue);
    side->addWidget(new QLabel(tr("Colour"), this));
    side->addWidget(m_pSample);
    for (QPushButton* button : {m_pAdd, m_pUpdate, m_pDelete}) {
        // A push button in a dialog is auto-default unless told otherwise, and Enter in the value
        // field could then press one of these.
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    side->addWidget(buttons);
    layout->addLayout(side);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pUpdate, &QPushButton::clicked, this, [this] { OnUpdate(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The list shows the highest value on top while the table ascends, so rows and entries run
        // in opposite directions: with 3 entries, row 0 is entry 2.
        SelectEntry(m_Table.count - 1 - m_pList->row(item));
    });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        SelectEntry(m_Table.count - 1 - m_pList->row(item));
    });
    // Keys move the selection; the list taking the focus alone selects nothing.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_pList->hasFocus())
            SelectEntry(m_Table.count - 1 - row);
    });
    // Must precede FillList, which indexes the table from count - 1 downwards.
    m_Table.count = std::clamp<LONG>(m_Table.count, 0, CWinPropFill::kTableSize);
    FillList();
    m_pValue->setFocus(Qt::OtherFocusReason);
    resize(sizeHint());
}

void CAnalogueColourDlg::FillList()
{
    {
        // Clearing and refilling moves the current row; unblocked, that signal could select an
        // entry while the list is half built.
        QSignalBlocker block(m_pList);
        m_pList->clear();
        for (int i = m_Table.count - 1; i >= 0; --i) {
            CString text;
            text.Format("  %10f", static_cast<double>(m_Table.values[i]));
            auto* item = new QListWidgetItem(ToQString(text), m_pList);
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
    // Sorting may have moved the entry, so the old index is no longer valid and the selection is
    // dropped.
    m_nSelected = -1;
    UpdateButtons();
}

// Copies the entry's value and colour into the edit fields. An index out of range only clears the
// selection and keeps what the fields hold.
void CAnalogueColourDlg::SelectEntry(int entry)
{
    if (entry < 0 || entry >= m_Table.count) {
        m_nSelected = -1;
    } else {
        m_nSelected = entry;
        CString text;
        text.Format("%f", static_cast<double>(m_Table.values[entry]));
        m_pValue->setText(ToQString(text));
        m_Colour = m_Table.colours[entry];
        // Keeps setCurrentRow from calling back into this method through currentRowChanged.
        QSignalBlocker block(m_pList);
        m_pList->setCurrentRow(m_Table.count - 1 - entry);
    }
    UpdateButtons();
}

void CAnalogueColourDlg::UpdateButtons()
{
    m_pAdd->setEnabled(m_Table.count < CWinPropFill::kTableSize);
    m_pUpdate->setEnabled(m_nSelected >= 0);
    // Needs three entries or more, so that deleting one leaves at least the two ends of a
    // gradient.
    m_pDelete->setEnabled(m_nSelected >= 0 && m_Table.count >= 3);
    // The scale shows the selection mark and the sample shows m_Colour, and both may have changed
    // along with the buttons.
    m_pScale->update();
    m_pSample->update();
}

float CAnalogueColourDlg::TypedValue() const
{
    bool ok = false;
    // toFloat expects a decimal point whatever the locale: "12.5" is read as 12.5, but "12,5"
    // fails and gives 0.
    const float value = m_pValue->text().trimmed().toFloat(&ok);
    return ok ? value : 0.0f;  // a text that is no number reads 0
}

void CAnalogueColourDlg::OnAdd()
{
    if (m_Table.count >= CWinPropFill::kTableSize) {
        QApplication::beep();
        return;
    }
    // Appended at the end and then sorted into place: adding 50 to 0 and 100 gives 0, 50, 100. A
    // value already in the table is accepted as a second entry.
    m_Table.values[m_Table.count] = TypedValue();
    m_Table.colours[m_Table.count] = m_Colour;
    ++m_Table.count;
    SortColourTable(m_Table);
    FillList();
}

void CAnalogueColourDlg::OnUpdate()
{
    if (m_nSelected < 0)
        return;
    // Replaces both value and colour, and a changed value may move the entry when the table is
    // sorted.
    m_Table.values[m_nSelected] = TypedValue();
    m_Table.colours[m_nSelected] = m_Colour;
    SortColourTable(m_Table);
    FillList();
}

void CAnalogueColourDlg::OnDelete()
{
    if (m_nSelected < 0 || m_Table.count < 3)
        return;
    // Closes the gap by moving later entries down: deleting entry 1 of 4 copies 2 to 1 and 3 to 2,
    // and the count drops to 3.
    for (int i = m_nSelected; i + 1 < m_Table.count; ++i) {
        m_Table.values[i] = m_Table.values[i + 1];
        m_Table.colours[i] = m_Table.colours[i + 1];
    }
    --m_Table.count;
    SortColourTable(m_Table);
    FillList();
}

void CAnalogueColourDlg::OnSampleClicked()
{
    COLORREF colour = kBlack;
    // The choice is held in m_Colour and reaches the table only through Add or Update.
    if (GetUiServices().ColourDialog(colour))
        m_Colour = colour;
    m_pSample->update();
}

void CAnalogueColourDlg::PaintScale(CPixelCanvas& canvas) const
{
    canvas.FillRect(RECT{0, 0, canvas.Width(), canvas.Height()}, kWhite);
    const int band = QFontMetrics(font()).ascent() + 1;
    for (int row = 0; row < m_Table.count; ++row) {
        // Bands follow the list's order, with the highest value on top.
        const int entry = m_Table.count - 1 - row;
        const int top = row * band;
        // The left 8 pixels stay white, leaving room for the selection mark drawn at columns 2 to
        // 5.
        canvas.FillRect(RECT{kMarker * 2, top, canvas.Width(), top + band}, m_Table.colours[entry]);
        if (entry == m_nSelected) {
            // A triangle pointing right at the band.
            for (int col = 0; col < kMarker; ++col)
                for (int dy = -(kMarker - 1 - col); dy <= kMarker - 1 - col; ++dy)
                    canvas.SetPixel(col + 2, top + band / 2 + dy, kBlack);
        }
    }
}

void CAnalogueColourDlg::accept()
{
    // The caller's table is written only here, so Cancel drops all edits. m_Target is a reference,
    // and the table must outlive the dialog.
    m_Target = m_Table;
    QDialog::accept();
}
