// CMovePage with CDialogMoveX and CDialogMoveY, and CDialogRotate.
#include "MovePages.h"

#include "PageSupport.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/FloatEdit.h"

#include <QCheckBox>
#include <cstdint>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Lets the person edit the move and rotation values of a screen object through pages that share a
// point picker and a delete button. Each page keeps a pointer to the value inside its owner:
// UpdatePage copies that value into the controls, and UpdateProperties parses the controls into
// locals and writes the value only when every check has passed. A refused page therefore leaves
// the stored value whole. Moves are stored as a base and a distance but shown as two positions, so
// the two methods must stay exact inverses.
QHBoxLayout* DeleteRow(QPushButton* del)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(del);
    return row;
}

QLineEdit* NumberEdit(QWidget* parent, UINT id, bool digitsOnly)
{
    QLineEdit* edit = digitsOnly ? new CDigitsEdit(parent) : new QLineEdit(parent);
    Named(edit, id)->setFixedWidth(80);
    return edit;
}

}  // namespace

// ---- CMovePage ------------------------------------------------------------------

CMovePage::CMovePage(CAttrimonProperties& owner, CWinPropMove& value, const char* word, const char* axis)
    : CAttrimonPage(owner), m_pMove(&value), m_pszWord(word), m_pszAxis(axis), m_Picker(*this)
{
}

// Builds both location groups with one lambda, so they differ only in title, IDs and the kind of
// position edit.
void CMovePage::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));
    const QString coordinate = QString::fromLatin1(m_pszAxis) + tr("-Coordinate");
    // The control pointers are taken by reference, because the lambda assigns the page's members
    // through them.
    const auto location = [&](const QString& title, QLineEdit*& pos, UINT posId, bool digits, QLineEdit*& value,
                              UINT valueId, QCheckBox*& crop, UINT cropId) {
        auto* group = new QGroupBox(title, pPage);
        auto* grid = new QGridLayout(group);
        pos = NumberEdit(group, posId, digits);
        auto* label = new QLabel(coordinate, group);
        label->setBuddy(pos);
        value = NumberEdit(group, valueId, false);
        crop = Named(new QCheckBox(tr("Crop"), group), cropId);
        // The value range and cropping are set elsewhere; the page carries them.
        value->hide();
        crop->hide();
        grid->addWidget(label, 0, 0);
        grid->addWidget(pos, 0, 1);
        grid->addWidget(value, 1, 1);
        grid->addWidget(crop, 2, 1);
        grid->setColumnStretch(2, 1);
        layout->addWidget(group);
    };
    // The base position gets a plain edit because OnInitDialog disables it, while the end position
    // gets the digits edit.
    location(tr("Screen Location 1"), m_pBase, IDC_BASE_POS, false, m_pLow, IDC_LOW_VALUE, m_pCropLow, IDC_CROP_LOW);
    location(tr("Screen Location 2"), m_pEnd, IDC_END_POS, true, m_pHigh, IDC_HIGH_VALUE, m_pCropHigh, IDC_CROP_HIGH);
    layout->addStretch(1);
    layout->addLayout(DeleteRow(CreateDeleteButton(pPage, m_pszWord)));
    // textEdited fires for typing but not for setText, so loading the page does not mark it
    // modified. The end position is the only field here that needs it, since the base is disabled
    // and the others are hidden.
    connect(m_pEnd, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

BOOL CMovePage::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule(true);
    // The base is shown for reference only, yet UpdateProperties still reads it back to work out
    // the distance.
    m_pBase->setEnabled(false);
    return TRUE;
}

// Without a window or an owner there is nothing to fill, and that counts as success.
bool CMovePage::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_pMove->m_strPointTag);
    m_pLow->setText(FloatText(m_pMove->m_LowValue));
    m_pHigh->setText(FloatText(m_pMove->m_HighValue));
    m_pBase->setText(QString::number(m_pMove->m_BasePos));
    // The end is the base plus the signed distance: base 100 with movement -30 shows 70. Adding in
    // long long keeps the sum from overflowing 32 bits, so 2147483647 plus 1 shows 2147483648.
    m_pEnd->setText(QString::number(static_cast<long long>(m_pMove->m_BasePos) + m_pMove->m_Movement));
    m_pCropLow->setChecked(m_pMove->m_bCropLow);
    m_pCropHigh->setChecked(m_pMove->m_bCropHigh);
    return true;
}

// Unlike UpdatePage, this fails when there is no owner or no window.
bool CMovePage::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // Everything is parsed into locals first, so a refusal at a later field cannot leave the value
    // half changed.
    float low = 0, high = 0;
    long base = 0, end = 0;
    // The checks stop at the first failure, so a single field is refused at a time. The hidden
    // range fields are parsed too, and must hold valid text even though the person cannot see
    // them.
    if (!UpdateFloat(m_pLow, low) || !UpdateFloat(m_pHigh, high) ||
        !CheckInteger(*this, m_pBase, INT32_MIN, INT32_MAX, base) || !CheckInteger(*this, m_pEnd, INT32_MIN, INT32_MAX, end))
        return false;
    const CString tag = m_Picker.GetTag();
    // A move must name a point, so an empty tag is refused at the picker's edit before anything is
    // stored.
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    m_pMove->m_strPointTag = tag;
    m_pMove->m_LowValue = low;
    m_pMove->m_HighValue = high;
    m_pMove->m_BasePos = static_cast<LONG>(base);
    // Turns the end position back into a distance: 70 minus 100 gives -30. Base and movement are
    // stored together because the end is known only from both.
    m_pMove->m_Movement = static_cast<LONG>(end - base);
    m_pMove->m_bCropLow = m_pCropLow->isChecked();
    m_pMove->m_bCropHigh = m_pCropHigh->isChecked();
    return true;
}

// The base class keeps a pointer to owner.m_Value, so the owner must outlive the page. "MOVE-X"
// goes to the delete button, and "X" becomes the "X-Coordinate" label.
CDialogMoveX::CDialogMoveX(CPropMoveX& owner) : CMovePage(owner, owner.m_Value, "MOVE-X", "X") {}

CDialogMoveY::CDialogMoveY(CPropMoveY& owner) : CMovePage(owner, owner.m_Value, "MOVE-Y", "Y") {}

// ---- CDialogRotate --------------------------------------------------------------

CDialogRotate::CDialogRotate(CPropRotate& owner) : CAttrimonPage(owner), m_pRotate(&owner.m_Value), m_Picker(*this) {}

void CDialogRotate::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));

    auto* angleGroup = new QGroupBox(tr("Angle Of Rotation"), pPage);
    auto* angleGrid = new QGridLayout(angleGroup);
    m_pAngle = NumberEdit(angleGroup, IDC_ANGLE, false);
    auto* angleLabel = new QLabel(tr("Angle (0 - 360)"), angleGroup);
    angleLabel->setBuddy(m_pAngle);
    // Both radio buttons have the same parent, which makes Qt treat them as exclusive: checking
    // one clears the other.
    m_pClockwise = Named(new QRadioButton(tr("Clockwise"), angleGroup), IDC_CLOCKWISE);
    m_pAnticlockwise = Named(new QRadioButton(tr("Anti-Clockwise"), angleGroup), IDC_ANTICLOCKWISE);
    angleGrid->addWidget(angleLabel, 0, 0);
    angleGrid->addWidget(m_pAngle, 0, 1);
    angleGrid->addWidget(m_pClockwise, 1, 0);
    angleGrid->addWidget(m_pAnticlockwise, 2, 0);
    angleGrid->setColumnStretch(2, 1);
    layout->addWidget(angleGroup);

    auto* centreGroup = new QGroupBox(tr("Center of Rotation"), pPage);
    auto* centreGrid = new QGridLayout(centreGroup);
    m_pX = NumberEdit(centreGroup, IDC_CENTRE_X, false);
    m_pY = NumberEdit(centreGroup, IDC_CENTRE_Y, false);
    centreGrid->addWidget(new QLabel(tr("X"), centreGroup), 0, 0);
    centreGrid->addWidget(m_pX, 0, 1);
    centreGrid->addWidget(new QLabel(tr("Y"), centreGroup), 1, 0);
    centreGrid->addWidget(m_pY, 1, 1);
    centreGrid->setColumnStretch(2, 1);
    layout->addWidget(centreGroup);
    layout->addStretch(1);
    layout->addLayout(DeleteRow(CreateDeleteButton(pPage, "ROTATE")));
    // As on the move page, textEdited and clicked come only from the person, so UpdatePage can set
    // these controls without marking the page modified.
    for (QLineEdit* edit : {m_pAngle, m_pX, m_pY})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (QRadioButton* radio : {m_pClockwise, m_pAnticlockwise})
        connect(radio, &QRadioButton::clicked, this, [this] { SetModified(); });
}

BOOL CDialogRotate::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule(true);
    return TRUE;
}

// Checking the button for the stored direction is enough, because the other one is cleared with
// it.
bool CDialogRotate::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_pRotate->m_strPointTag);
    m_pX->setText(QString::number(m_pRotate->m_CentOffsetX));
    m_pY->setText(QString::number(m_pRotate->m_CentOffsetY));
    m_pAngle->setText(FloatText(m_pRotate->m_Angle));
    (m_pRotate->m_bClockwise ? m_pClockwise : m_pAnticlockwise)->setChecked(true);
    // Finishing is allowed only once a point is named, the same condition UpdateProperties
    // enforces.
    AllowFinish(!m_Picker.GetTag().IsEmpty());
    return true;
}

// Follows the move page's order: numbers first, then the point tag, and the stored value last.
bool CDialogRotate::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    long x = 0, y = 0;
    float angle = 0;
    // The centre offsets may be negative and use the full 32-bit range, while the angle is checked
    // against the limits 0 and 360 given in its label.
    if (!CheckInteger(*this, m_pX, INT32_MIN, INT32_MAX, x) || !CheckInteger(*this, m_pY, INT32_MIN, INT32_MAX, y) ||
        !UpdateFloat(m_pAngle, angle, 0.0, 360.0))
        return false;
    const CString tag = m_Picker.GetTag();
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    m_pRotate->m_strPointTag = tag;
    m_pRotate->m_CentOffsetX = static_cast<LONG>(x);
    m_pRotate->m_CentOffsetY = static_cast<LONG>(y);
    m_pRotate->m_Angle = angle;
    // One button is enough to read, since not clockwise means anti-clockwise.
    m_pRotate->m_bClockwise = m_pClockwise->isChecked();
    return true;
}
