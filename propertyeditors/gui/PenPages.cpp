// CDialogPen and CDialogBasicPen.
#include "PenPages.h"

#include "larkpost/UiServices.h"
#include "qtui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The position in this list is the style number stored in the pen, so reordering it would change
// the meaning of saved pens. The five entries take 0 to 4, which leaves 5, kStyle3D, for the "3D"
// entry appended later.
const char* const kStyles[] = {"SOLID", "DASH", "DOT", "DASH,DOT", "DASH,DOT,DOT"};
const char kStyle3DText[] = "3D";

QString SwatchSheet(std::optional<COLORREF> colour)
{
    // No colour means a paler frame and no fill, which is how a disabled swatch is shown.
    if (!colour)
        return QStringLiteral("QPushButton { border: 1px solid #808080; }");
    return QStringLiteral("QPushButton { border: 1px solid #404040; background-color: rgb(%1, %2, %3); }")
        .arg(GetRValue(*colour))
        .arg(GetGValue(*colour))
        .arg(GetBValue(*colour));
}

QPushButton* MakeSwatch(QWidget* parent, UINT id)
{
    auto* swatch = new QPushButton(parent);
    swatch->setObjectName(ControlName(id));
    // Otherwise Enter in the dialog could press the swatch and open the colour dialog.
    swatch->setAutoDefault(false);
    swatch->setFixedSize(64, 22);
    swatch->setToolTip(QObject::tr("Click to choose the colour"));
    return swatch;
}

QGroupBox* MakeGroup(QWidget* parent, UINT id, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(ControlName(id));
    return group;
}

}  // namespace

// ---- CThicknessControls ---------------------------------------------------------

void CThicknessControls::Build(QWidget* parent, QObject* context, std::function<void(int)> changed)
{
    // The handlers below capture this and call changed without testing it, so the object must stay
    // in place while they are connected, and the caller must pass a real function.
    m_pEdit = new CDigitsEdit(parent);
    m_pEdit->setObjectName(ControlName(IDC_PEN_THICKNESS));
    m_pEdit->setMaxLength(2);
    m_pEdit->setFixedWidth(40);
    // The spin is the up-down arrows beside the edit; the edit holds the text.
    m_pSpin = new QSpinBox(parent);
    m_pSpin->setObjectName(ControlName(IDC_PEN_THICKNESS_SPIN));
    m_pSpin->setRange(kMin, kMax);
    m_pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    if (auto* inner = m_pSpin->findChild<QLineEdit*>())
        inner->hide();
    m_pSpin->setFixedWidth(18);
    m_pSpin->setFocusPolicy(Qt::NoFocus);
    QObject::connect(m_pEdit, &QLineEdit::textEdited, context, [this, changed] {
        // Other texts wait until they read as a thickness.
        if (std::optional<int> typed = Typed()) {
            // Without the blocker, setValue would run the spin's handler, which would rewrite the
            // text during typing, turning "05" into "5", and call changed a second time.
            QSignalBlocker block(m_pSpin);
            m_pSpin->setValue(*typed);
            changed(*typed);
        }
    });
    // setText does not emit textEdited, so a step of the arrows reports one change and does not
    // loop.
    QObject::connect(m_pSpin, &QSpinBox::valueChanged, context, [this, changed](int value) {
        m_pEdit->setText(QString::number(value));
        changed(value);
    });
}

void CThicknessControls::Show(int thickness)
{
    // The spin limits itself to its range but the edit shows the number as given: 20 would put the
    // arrows at 16 and "20" in the edit. The pages pass values already within the range.
    QSignalBlocker block(m_pSpin);
    m_pSpin->setRange(kMin, kMax);
    m_pSpin->setValue(thickness);
    m_pEdit->setText(QString::number(thickness));
}

std::optional<int> CThicknessControls::Typed() const
{
    bool ok = false;
    const int value = m_pEdit->text().trimmed().toInt(&ok);
    // An empty text, "0" and "17" all count as no thickness.
    if (!ok || value < kMin || value > kMax)
        return std::nullopt;
    return value;
}

bool CThicknessControls::Check(CKSQtPage& page, int& thickness) const
{
    // On failure thickness keeps its old value, and the page is activated before the focus moves
    // so that the user sees the edit in question.
    std::optional<int> typed = Typed();
    if (!typed) {
        GetUiServices().MessageBox("Please enter an integer between 1 and 16.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        if (page.GetSheet())
            page.GetSheet()->SetActivePage(&page);
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->selectAll();
        return false;
    }
    thickness = *typed;
    return true;
}

// ---- CDialogPen -----------------------------------------------------------------

CDialogPen::CDialogPen(CPropPen& owner)
    : CAttrimonPage(owner), m_Owner(owner), m_pPen(&owner.m_Value), m_bOfferNoLine(owner.m_bOfferNoLine), m_bAllow3D(owner.m_bAllow3D)
{
}

// Edits work on copies held by the page: the colours, the thickness and the "No Line" flag, with
// the style kept in the combo box. UpdatePage fills them from the pen, the handlers change them
// and call Repaint, and UpdateProperties writes them back. Until then the stored pen is unchanged.
void CDialogPen::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    m_pNoLine = new QCheckBox(tr("No Line"), pPage);
    m_pNoLine->setObjectName(ControlName(IDC_NO_LINE));
    layout->addWidget(m_pNoLine);

    auto* colours = new QHBoxLayout;
    m_pColourGroup = MakeGroup(pPage, IDC_COLOUR_GROUP, tr("Colour"));
    m_pColour = MakeSwatch(m_pColourGroup, IDC_PEN_COLOUR);
    (new QHBoxLayout(m_pColourGroup))->addWidget(m_pColour);
    m_pColour3DGroup = MakeGroup(pPage, IDC_COLOUR3D_GROUP, tr("3D Colour"));
    m_pColour3D = MakeSwatch(m_pColour3DGroup, IDC_PEN_COLOUR3D);
    (new QHBoxLayout(m_pColour3DGroup))->addWidget(m_pColour3D);
    colours->addWidget(m_pColourGroup);
    colours->addWidget(m_pColour3DGroup);
    colours->addStretch(1);
    layout->addLayout(colours);

    m_pAppearance = MakeGroup(pPage, IDC_APPEARANCE_GROUP, tr("Appearence"));
    auto* grid = new QGridLayout(m_pAppearance);
    m_pThicknessLabel = new QLabel(tr("Thickness"), m_pAppearance);
    m_pThicknessLabel->setObjectName(ControlName(IDC_THICKNESS_LABEL));
    // The thickness is stored before Repaint, which uses it to decide whether the style list is
    // shown.
    m_Thickness.Build(m_pAppearance, this, [this](int value) {
        m_nThickness = value;
        SetModified();
        Repaint();
    });
    m_pThicknessLabel->setBuddy(m_Thickness.m_pEdit);
    auto* thicknessRow = new QHBoxLayout;
    thicknessRow->setSpacing(0);
    thicknessRow->addWidget(m_Thickness.m_pEdit);
    thicknessRow->addWidget(m_Thickness.m_pSpin);
    thicknessRow->addStretch(1);
    m_pStyleLabel = new QLabel(tr("Style"), m_pAppearance);
    m_pStyleLabel->setObjectName(ControlName(IDC_PEN_STYLE_LABEL));
    m_pStyle = new QComboBox(m_pAppearance);  // its entries only: a typed style would be no style
    m_pStyle->setObjectName(ControlName(IDC_PEN_STYLE));
    for (const char* style : kStyles)
        m_pStyle->addItem(style);
    m_pStyleLabel->setBuddy(m_pStyle);
    grid->addWidget(m_pThicknessLabel, 0, 0);
    grid->addLayout(thicknessRow, 0, 1);
    grid->addWidget(m_pStyleLabel, 1, 0);
    grid->addWidget(m_pStyle, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(m_pAppearance);
    layout->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CreateDeleteButton(pPage, "PEN"));
    layout->addLayout(row);

    // clicked, like activated for the style list below, answers the user alone, so setting the
    // controls from code does not mark the page as modified.
    connect(m_pNoLine, &QCheckBox::clicked, this, [this] {
        OnNoLine();
        SetModified();
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] { OnColour(IDC_PEN_COLOUR); });
    connect(m_pColour3D, &QPushButton::clicked, this, [this] { OnColour(IDC_PEN_COLOUR3D); });
    connect(m_pStyle, &QComboBox::activated, this, [this] {
        SetModified();
        Repaint();
    });
}

BOOL CDialogPen::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule();
    // "No Line" starts off whenever the page is initialised, whatever the property object holds,
    // and the flag is reset together with the box so that the two agree.
    m_pNoLine->setVisible(m_bOfferNoLine);
    m_pNoLine->setChecked(false);
    m_bNoLine = false;
    Repaint();
    return TRUE;
}

bool CDialogPen::UpdatePage(const CKSProperties* pOwner)
{
    // Before the window exists there are no controls to fill, and this counts as success.
    if (!GetSafeHwnd())
        return true;
    // Permission for 3D is only ever raised here: it may come from the property object or from the
    // pen, and a pen without it does not take it away.
    if (pOwner && m_pPen->m_bAllow3D)
        m_bAllow3D = true;
    m_pColour3DGroup->setEnabled(m_bAllow3D);
    m_pColour3D->setEnabled(m_bAllow3D);
    // The count is 5 until "3D" is added and 6 afterwards, so repeated calls add it once. This
    // must precede the selection below, or a stored style of 5 would find no entry and be shown as
    // none.
    if (m_bAllow3D && m_pStyle->count() == kStyle3D)
        m_pStyle->addItem(kStyle3DText);
    // Without an owner just the 3D controls are refreshed, and the user's working values stay as
    // they are.
    if (!pOwner)
        return true;
    m_Colour = m_pPen->m_Colour;
    m_Colour3D = m_pPen->m_Colour3D;
    // A stored style the list does not offer stays selected as none, and stored.
    m_pStyle->setCurrentIndex(m_pPen->m_nStyle >= 0 && m_pPen->m_nStyle < m_pStyle->count() ? m_pPen->m_nStyle : -1);
    // A stored 0 becomes 1 and a stored 40 becomes 16. The limited value is what UpdateProperties
    // writes back, even if the user never touched it.
    m_nThickness = std::clamp<int>(m_pPen->m_nThickness, CThicknessControls::kMin, CThicknessControls::kMax);
    m_Thickness.Show(m_nThickness);
    Repaint();
    return true;
}

int CDialogPen::SelectedStyle() const { return m_pStyle->currentIndex(); }

void CDialogPen::Repaint()
{
    if (!GetSafeHwnd())
        return;
    // With "No Line" on, the states set by OnNoLine must stand, so nothing is enabled here.
    if (!m_bNoLine) {
        // A thick line is drawn solid by the panel: the style is kept, not offered.
        const bool thin = m_nThickness == 1;
        m_pStyle->setVisible(thin);
        m_pStyleLabel->setVisible(thin);
        // The 3D colour needs three things at once: thickness 1, permission and the 3D style. At
        // thickness 2 the hidden list may still stand on entry 5, but the 3D swatch is disabled.
        const bool show3D = thin && m_bAllow3D && SelectedStyle() == kStyle3D;
        m_pColour3DGroup->setEnabled(show3D);
        m_pColour3D->setEnabled(show3D);
    }
    // The swatches follow the enabled state, so this part comes after the states are settled. A
    // disabled swatch looks empty while its colour stays in the working copy and returns when it
    // is enabled again.
    const bool colourShown = m_pColour->isEnabled() && m_pColourGroup->isEnabled();
    m_pColour->setStyleSheet(SwatchSheet(colourShown ? std::optional<COLORREF>(m_Colour) : std::nullopt));
    const bool colour3DShown = m_bAllow3D && m_pColour3D->isEnabled() && m_pColour3DGroup->isEnabled();
    m_pColour3D->setStyleSheet(SwatchSheet(colour3DShown ? std::optional<COLORREF>(m_Colour3D) : std::nullopt));
}

void CDialogPen::OnNoLine()
{
    // The box counts only where "No Line" is offered.
    m_bNoLine = m_bOfferNoLine && m_pNoLine->isChecked();
    const bool enable = !m_bNoLine;
    for (QWidget* control : std::initializer_list<QWidget*>{m_pColourGroup, m_pColour, m_pAppearance, m_pThicknessLabel,
                                                            m_Thickness.m_pEdit, m_Thickness.m_pSpin, m_pStyleLabel,
                                                            m_pStyle})
        control->setEnabled(enable);
    // Where 3D is not allowed, switching "No Line" off skips this step and leaves the 3D controls
    // disabled. Where it is allowed they are enabled here for the moment, and Repaint then narrows
    // that by thickness and style.
    if (m_bAllow3D || m_bNoLine) {
        m_pColour3DGroup->setEnabled(enable);
        m_pColour3D->setEnabled(enable);
    }
    Repaint();
}

void CDialogPen::OnColour(UINT swatch)
{
    if (swatch == IDC_PEN_COLOUR3D && !m_bAllow3D)
        return;
    COLORREF colour = 0;  // the dialog opens on black
    // Cancelling leaves the working colours and the modified state alone.
    if (!GetUiServices().ColourDialog(colour))
        return;
    if (swatch == IDC_PEN_COLOUR)
        m_Colour = colour;
    else
        m_Colour3D = colour;
    SetModified();
    Repaint();
}

bool CDialogPen::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    int thickness = 0;
    // The thickness is checked before anything is written, so a refused page leaves the stored pen
    // as it was.
    if (!m_Thickness.Check(*this, thickness))
        return false;
    m_nThickness = thickness;
    m_pPen->m_Colour = m_Colour;
    m_pPen->m_Colour3D = m_Colour3D;
    // With no entry selected the index is -1, and the stored style is kept instead of being
    // overwritten.
    if (SelectedStyle() >= 0)
        m_pPen->m_nStyle = SelectedStyle();
    m_pPen->m_nThickness = thickness;
    m_pPen->m_bAllow3D = m_bAllow3D;
    // The flag goes to the property object, not the pen, and the colours, style and thickness are
    // saved even when "No Line" is on.
    m_Owner.m_bNoLine = m_bNoLine;
    return true;
}

// ---- CDialogBasicPen ------------------------------------------------------------

CDialogBasicPen::CDialogBasicPen(CPropBasicPen& owner) : CAttrimonPage(owner), m_pPen(&owner.m_Value) {}

// Unlike CDialogPen, this page keeps no working copies: the controls hold the values between
// UpdatePage and UpdateProperties, so a change of thickness needs no repaint and just marks the
// page.
void CDialogBasicPen::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* group = new QGroupBox(tr("Appearance"), pPage);
    auto* grid = new QGridLayout(group);
    auto* label = new QLabel(tr("Thickness"), group);
    m_Thickness.Build(group, this, [this](int) { SetModified(); });
    label->setBuddy(m_Thickness.m_pEdit);
    auto* thicknessRow = new QHBoxLayout;
    thicknessRow->setSpacing(0);
    thicknessRow->addWidget(m_Thickness.m_pEdit);
    thicknessRow->addWidget(m_Thickness.m_pSpin);
    thicknessRow->addStretch(1);
    grid->addWidget(label, 0, 0);
    grid->addLayout(thicknessRow, 0, 1);
    // The text panels draw every line solid: the style list stays hidden.
    auto* styleLabel = new QLabel(tr("Style"), group);
    styleLabel->setObjectName(ControlName(IDC_PEN_STYLE_LABEL));
    m_pStyle = new QComboBox(group);
    m_pStyle->setObjectName(ControlName(IDC_PEN_STYLE));
    // The first three styles keep their stored numbers 0 to 2. The hidden list still carries the
    // style from UpdatePage to UpdateProperties.
    for (int i = 0; i < 3; ++i)
        m_pStyle->addItem(kStyles[i]);
    styleLabel->hide();
    m_pStyle->hide();
    grid->addWidget(styleLabel, 1, 0);
    grid->addWidget(m_pStyle, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch(1);
}

bool CDialogBasicPen::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // A stored style of 3 or more selects nothing here, which makes UpdateProperties leave it in
    // the pen.
    m_pStyle->setCurrentIndex(m_pPen->m_nStyle >= 0 && m_pPen->m_nStyle < m_pStyle->count() ? m_pPen->m_nStyle : -1);
    m_Thickness.Show(std::clamp<int>(m_pPen->m_nThickness, CThicknessControls::kMin, CThicknessControls::kMax));
    return true;
}

bool CDialogBasicPen::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    int thickness = 0;
    if (!m_Thickness.Check(*this, thickness))
        return false;
    // Writes the accepted number back in plain form, so "05" becomes "5".
    m_Thickness.Show(thickness);
    if (m_pStyle->currentIndex() >= 0)
        m_pPen->m_nStyle = m_pStyle->currentIndex();
    m_pPen->m_nThickness = thickness;
    return true;
}
