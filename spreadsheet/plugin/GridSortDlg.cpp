// The Sort dialog of the point sheet (GridSortDlg.h).
#include "GridSortDlg.h"

#include "../GridellaStrings.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user pick a sort column from a list of titles. The caller adds the title ids in column
// order with AddId, runs exec, which fills the list from them, and after acceptance reads the
// position with GetChosenIndex; it is the order of the AddId calls that ties a position to a
// column.
CGridSortDlg::CGridSortDlg(QWidget* parent) : QDialog(parent), m_pList(new QComboBox(this))
{
    setObjectName(QString::number(kSortDialogId));
    setWindowTitle(QStringLiteral("Sort"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Sort by Column"), this);
    label->setBuddy(m_pList);
    layout->addWidget(label);
    m_pList->setObjectName(QString::number(kSortColumnListId));
    layout->addWidget(m_pList);
    layout->addWidget(new QLabel(QStringLiteral("Sorting may take some time if many items are involved."), this));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QPushButton* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kSortHelpId));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { LaunchHelp("Vantrel.chm", kSortHelpContext); });
    layout->addWidget(buttons);
}

void CGridSortDlg::AddId(UINT titleId) { m_titleIds.push_back(titleId); }

int CGridSortDlg::exec()
{
    // Filling starts from an empty list, so running the dialog twice doesn't double the titles.
    m_pList->clear();
    for (UINT id : m_titleIds)
        m_pList->addItem(ToQString(GridellaString(id)));
    m_pList->setCurrentIndex(m_titleIds.empty() ? -1 : 0);
    return QDialog::exec();
}

void CGridSortDlg::accept()
{
    // The choice is stored on acceptance, so Cancel leaves the earlier index. An empty list has
    // the current index -1, which becomes 0.
    m_nChosen = std::max(0, m_pList->currentIndex());
    QDialog::accept();
}

void CGridSortDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        LaunchHelp("Vantrel.chm", kSortHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
