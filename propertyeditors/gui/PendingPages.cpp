// CPendingPage.
#include "PendingPages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Stands in for an editor with a page that offers at most a delete button, leaving UpdatePage and
// UpdateProperties to the base class.
CPendingPage::CPendingPage(CAttrimonProperties& owner, const char* deleteWord)
    : CAttrimonPage(owner), m_pszDeleteWord(deleteWord)
{
}

void CPendingPage::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addStretch(1);
    // A null word means no delete button, and the page stays empty.
    if (!m_pszDeleteWord)
        return;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CreateDeleteButton(pPage, m_pszDeleteWord));
    layout->addLayout(row);
}

BOOL CPendingPage::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule();
    return TRUE;
}
