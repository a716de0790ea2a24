// CConditionPage with CDialogVisible and CDialogBlink.
#include "ConditionPages.h"

#include "propertyeditors/AttrimonStrings.h"
#include "qtui/FloatEdit.h"
#include "qtui/QtText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Edits a condition on one point: which comparison applies, and the three limits. UpdatePage
// copies the stored condition into the controls, the picker's callbacks adapt the enabled choices
// whenever the point changes, and UpdateProperties checks the input before it writes anything
// back. The five radio buttons sit in two boxes but form one choice, and the button's id in the
// group is the stored condition type. The Visible and Blink pages differ only in the value and the
// words they pass in. The value and both word pointers are kept, not copied, so they must outlive
// the page.
CConditionPage::CConditionPage(CAttrimonProperties& owner, CWinPropCondition& value, const char* word, const char* verb)
    : CAttrimonPage(owner), m_pValue(&value), m_pszWord(word), m_pszVerb(verb), m_Picker(*this)
{
    // Both ways of changing the point ask for the default condition, because the one chosen before
    // may not suit the new point's data type.
    m_Picker.onTagChanged = [this] { EnableForPoint(true); };
    m_Picker.onPointChosen = [this] { EnableForPoint(true); };
}

void CConditionPage::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    m_Picker.Build(pPage);
    auto* tagRow = new QHBoxLayout;
    auto* tagLabel = new QLabel(tr("Point Ref"), pPage);
    tagLabel->setBuddy(m_Picker.Edit());
    tagRow->addWidget(tagLabel);
    tagRow->addWidget(m_Picker.Edit(), 1);
    tagRow->addWidget(m_Picker.BrowseButton());
    tagRow->addWidget(m_Picker.NewPointButton());
    layout->addLayout(tagRow);

    const QString verb = QString::fromLatin1(m_pszVerb);
    m_pTypes = new QButtonGroup(this);
    // The type serves as the id in the button group and as the index in m_Radios, so checkedId
    // gives the stored type directly. A new type needs a larger array too.
    const auto radio = [&](QWidget* parent, UINT id, LONG type, const QString& text) {
        auto* button = new QRadioButton(text, parent);
        button->setObjectName(ControlName(id));
        m_pTypes->addButton(button, type);
        m_Radios[static_cast<size_t>(type)] = button;
        return button;
    };
    const auto limit = [&](QWidget* parent, UINT id) {
        auto* edit = new CDigitsEdit(parent);
        edit->setObjectName(ControlName(id));
        edit->setFixedWidth(90);
        // textEdited reports only what the person types, so the setText calls in UpdatePage do not
        // mark the page as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
        return edit;
    };

    m_pDigital = new QGroupBox(tr("Digital Point"), pPage);
    m_pDigital->setObjectName(ControlName(IDC_DIGITAL_GROUP));
    auto* digital = new QVBoxLayout(m_pDigital);
    digital->addWidget(radio(m_pDigital, IDC_WHEN_OFF, eOff, verb + tr(" When point is OFF")));
    digital->addWidget(radio(m_pDigital, IDC_WHEN_ON, eOn, verb + tr(" when point is ON")));
    layout->addWidget(m_pDigital);

    m_pAnalogue = new QGroupBox(tr("Analogue Point"), pPage);
    m_pAnalogue->setObjectName(ControlName(IDC_ANALOGUE_GROUP));
    auto* analogue = new QGridLayout(m_pAnalogue);
    m_pHigh = limit(m_pAnalogue, IDC_HIGH_LIMIT);
    m_pSetPoint = limit(m_pAnalogue, IDC_SET_POINT);
    m_pLow = limit(m_pAnalogue, IDC_LOW_LIMIT);
    analogue->addWidget(radio(m_pAnalogue, IDC_WHEN_GREATER, eGreater, verb + tr(" when >")), 0, 0);
    analogue->addWidget(m_pHigh, 0, 1);
    analogue->addWidget(radio(m_pAnalogue, IDC_WHEN_EQUAL, eEqual, verb + tr(" when =")), 1, 0);
    analogue->addWidget(m_pSetPoint, 1, 1);
    analogue->addWidget(radio(m_pAnalogue, IDC_WHEN_LESS, eLess, verb + tr(" when <")), 2, 0);
    analogue->addWidget(m_pLow, 2, 1);
    analogue->setColumnStretch(2, 1);
    layout->addWidget(m_pAnalogue);
    layout->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CreateDeleteButton(pPage, m_pszWord));
    layout->addLayout(row);

    // idClicked comes from clicks only; the choices that CheckType makes in code do not mark the
    // page as modified.
    connect(m_pTypes, &QButtonGroup::idClicked, this, [this] { SetModified(); });
}

BOOL CConditionPage::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    // Runs after the base class has set up the page, since the rule does nothing while there is no
    // button.
    ApplyDeleteRule();
    return TRUE;
}

void CConditionPage::CheckType(LONG type)
{
    // The five buttons are one choice across both groups.
    m_pTypes->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // five are cleared.
    for (QRadioButton* button : m_Radios)
        button->setChecked(false);
    m_pTypes->setExclusive(true);
    // A type outside 0 to 4 leaves every button unchecked, and CheckedType then answers -1.
    if (type >= eOff && type <= eLess)
        m_Radios[static_cast<size_t>(type)]->setChecked(true);
}

LONG CConditionPage::CheckedType() const { return m_pTypes->checkedId(); }

bool CConditionPage::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_pValue->m_strPointTag);
    // The type is checked after the tag is set, so the stored condition has the last word over any
    // default the picker's callbacks may choose.
    CheckType(m_pValue->m_nType);
    m_pHigh->setText(FloatText(m_pValue->m_HighLimit));
    m_pSetPoint->setText(FloatText(m_pValue->m_SetPoint));
    m_pLow->setText(FloatText(m_pValue->m_LowLimit));
    // With false only the enabling is adapted; true would replace the loaded condition by the
    // default for the point.
    EnableForPoint(false);
    return true;
}

void CConditionPage::EnableForPoint(bool setDefaults)
{
    // The picker's callbacks may arrive before the controls exist.
    if (!GetSafeHwnd())
        return;
    QWidget* const digital[] = {m_pDigital, m_Radios[eOff], m_Radios[eOn]};
    QWidget* const analogue[] = {m_pAnalogue, m_Radios[eGreater], m_Radios[eEqual], m_Radios[eLess],
                                 m_pHigh,     m_pSetPoint,         m_pLow};
    // Everything is disabled first, so an unknown tag or a text point leaves no condition to
    // choose.
    for (QWidget* control : digital)
        control->setEnabled(false);
    for (QWidget* control : analogue)
        control->setEnabled(false);
    CKSPointRec point;
    if (!m_Picker.LookUpPoint(point))
        return;
    // A bit point enables the OFF and ON box and defaults to ON (1); the numeric types enable the
    // limits box and default to "=" (3).
    switch (point.GetDataType()) {
    case CKSPointRec::eBit:
        for (QWidget* control : digital)
            control->setEnabled(true);
        if (setDefaults)
            CheckType(eOn);
        break;
    case CKSPointRec::e16Unsigned:
    case CKSPointRec::e16Signed:
    case CKSPointRec::e32Unsigned:
    case CKSPointRec::e32Signed:
    case CKSPointRec::eFloat:
    case CKSPointRec::e8Unsigned:
        for (QWidget* control : analogue)
            control->setEnabled(true);
        if (setDefaults)
            CheckType(eEqual);
        break;
    default:  // texts offer no condition
        break;
    }
}

bool CConditionPage::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    float high = 0;
    float setPoint = 0;
    float low = 0;
    // All three limits are read into locals first, so a bad number or an empty tag leaves the
    // stored condition as it was. The limits that the chosen condition does not use must be valid
    // as well.
    if (!UpdateFloat(m_pHigh, high) || !UpdateFloat(m_pSetPoint, setPoint) || !UpdateFloat(m_pLow, low)) {
        // Brings this page to the front, since the sheet may be showing another one when it
        // commits.
        if (GetSheet())
            GetSheet()->SetActivePage(this);
        return false;
    }
    const CString tag = m_Picker.GetTag();
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    m_pValue->m_strPointTag = tag;
    // With no button checked the id is -1, and the stored type is kept.
    if (CheckedType() >= 0)
        m_pValue->m_nType = CheckedType();
    m_pValue->m_HighLimit = high;
    m_pValue->m_SetPoint = setPoint;
    m_pValue->m_LowLimit = low;
    return true;
}

CDialogVisible::CDialogVisible(CPropVisible& owner) : CConditionPage(owner, owner.m_Value, "VISIBLE", "Visible") {}

CDialogBlink::CDialogBlink(CPropBlink& owner) : CConditionPage(owner, owner.m_Value, "BLINK", "Blink") {}
