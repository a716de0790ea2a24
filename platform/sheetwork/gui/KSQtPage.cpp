// CKSQtPage.
#include "KSQtPage.h"

#include "KSQtSheet.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "sheetwork/KSProperties.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>

CKSQtPage::CKSQtPage(CKSProperties* pOwner, UINT nDialogId, const QString& caption)
    : CKSPage(pOwner, nDialogId), m_caption(caption)
{
}

// A page destroyed while a sheet still shows it takes its window along.
CKSQtPage::~CKSQtPage() { delete m_pWnd.data(); }

QWidget* CKSQtPage::Create(QWidget* pParent, CKSQtSheet* pSheet)
{
    if (m_pWnd)
        return m_pWnd;
    m_pSheet = pSheet;
    m_bModified = false;
    m_pWnd = new QWidget(pParent);  // owned by the sheet from here on
    // The dialog id names the window; a control may carry the same number.
    m_pWnd->setObjectName(QStringLiteral("Dialog%1").arg(GetDialogId()));
    BuildControls(m_pWnd);
    OnInitDialog();
    if (GetOwner())
        ProcessAccess(GetOwner()->GetAccess());
    return m_pWnd;
}

QWidget* CKSQtPage::GetDlgItem(UINT nId) const
{
    return m_pWnd ? m_pWnd->findChild<QWidget*>(QString::number(nId)) : nullptr;
}

BOOL CKSQtPage::OnInitDialog()
{
    UpdatePage(GetOwner());
    return TRUE;
}

BOOL CKSQtPage::OnApply()
{
    if (!m_pWnd)
        return TRUE;  // never shown: nothing of it to write back
    // A read-only page changed nothing, so there is nothing to check or write:
    // a stored value its checks would refuse must not keep the sheet from closing.
    if (GetOwner() && (GetOwner()->GetAccess() & 1))
        return TRUE;
    if (!UpdateProperties(GetOwner()))
        return FALSE;
    SetModified(false);
    return TRUE;
}

void CKSQtPage::SetModified(bool bChanged)
{
    if (m_bModified == bChanged)
        return;
    m_bModified = bChanged;
    emit modifiedChanged(bChanged);
}

void CKSQtPage::ProcessAccess(DWORD dwAccess)
{
    if (!m_pWnd)
        return;
    const bool enable = (dwAccess & 1) == 0;
    for (QWidget* child : m_pWnd->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractButton*>(child) ||
            qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QScrollBar*>(child))
            child->setEnabled(enable);
    }
}

bool CKSQtPage::Refuse(QWidget* pControl, const char* text)
{
    GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    if (pControl) {
        if (m_pSheet)
            m_pSheet->SetActivePage(this);
        pControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(pControl))
            edit->selectAll();
    }
    return false;
}

QFormLayout* CKSQtPage::MakeForm(QWidget* pPage)
{
    auto* form = new QFormLayout(pPage);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setContentsMargins(12, 12, 12, 12);
    return form;
}

QLabel* CKSQtPage::AddLabelledRow(QFormLayout* form, const char* label, QWidget* field)
{
    auto* text = new QLabel(ToQString(label));
    text->setBuddy(field);
    form->addRow(text, field);
    return text;
}
