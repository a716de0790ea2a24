// CFilterLevelDlg: the two level lists, their buttons and the resulting mask.
#include "FilterLevelDlg.h"

#include "LogDocument.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Splits 32 log levels between two lists and turns the right one into a bit mask. The constructor
// fills the lists from the given mask, buttons and right clicks move rows across, and accept()
// reads m_show back into m_levelMask. Until then the mask is unchanged, so Cancel keeps the old
// choice. A row's text is the only record of its level.
constexpr int kLevels = 32;

QListWidget* MakeList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without this policy Qt does not emit customContextMenuRequested, and a right click would
    // move nothing.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setMinimumWidth(120);
    return list;
}

}  // namespace

CFilterLevelDlg::CFilterLevelDlg(DWORD levelMask, QWidget* parent)
    : QDialog(parent), m_source(MakeList(this)), m_show(MakeList(this)), m_levelMask(levelMask)
{
    setWindowTitle("Select Filter Level");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Source", this), 0, 0);
    grid->addWidget(new QLabel("Show Levels", this), 0, 2);
    grid->addWidget(m_source, 1, 0);
    grid->addWidget(m_show, 1, 2);

    auto* buttons = new QVBoxLayout;
    const struct {
        const char* text;
        void (CFilterLevelDlg::*handler)();
    } kButtons[] = {
        {"Add All", &CFilterLevelDlg::OnAddAll},
        {">>>", &CFilterLevelDlg::OnMoveToShow},
        {"<<<", &CFilterLevelDlg::OnMoveToSource},
        {"Clear", &CFilterLevelDlg::OnClear},
    };
    buttons->addStretch();
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        // Push buttons in a dialog otherwise react to Enter when focused; this leaves Enter to OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CFilterLevelDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CFilterLevelDlg::reject);
    grid->addWidget(box, 2, 0, 1, 3);

    // A right click in a list moves its selected levels across, as the buttons do.
    connect(m_source, &QWidget::customContextMenuRequested, this, &CFilterLevelDlg::OnMoveToShow);
    connect(m_show, &QWidget::customContextMenuRequested, this, &CFilterLevelDlg::OnMoveToSource);
    Fill(levelMask);
}

// Two digits are required because accept() reads the last two characters: 7 becomes "Level 07" and
// comes back as 7.
QString CFilterLevelDlg::LevelText(int level) { return QString::asprintf("Level %.2d", level); }

QPushButton* CFilterLevelDlg::GetButton(const QString& text) const
{
    for (auto* button : findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void CFilterLevelDlg::Fill(DWORD levelMask)
{
    m_source->clear();
    m_show->clear();
    // Each level goes into exactly one list, in ascending order.
    for (int level = 1; level <= kLevels; ++level)
        (levelMask & CKestrineTracewellDoc::LevelBit(level) ? m_show : m_source)->addItem(LevelText(level));
}

void CFilterLevelDlg::OnAddAll() { Fill(CKestrineTracewellDoc::kAllLevels); }

void CFilterLevelDlg::OnClear() { Fill(0); }

void CFilterLevelDlg::MoveSelected(QListWidget* from, QListWidget* to)
{
    std::vector<int> rows;
    for (int row = 0; row < from->count(); ++row)
        if (from->item(row)->isSelected())
            rows.push_back(row);
    for (int row : rows)
        to->addItem(from->item(row)->text());
    // Going from the highest row down keeps the remaining numbers valid: with rows 1 and 3,
    // removing 1 first would turn 3 into 2. takeItem hands over ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

void CFilterLevelDlg::accept()
{
    DWORD mask = 0;
    // Row order does not matter, since the bits are combined with OR; an empty list gives 0.
    for (int row = 0; row < m_show->count(); ++row)
        mask |= CKestrineTracewellDoc::LevelBit(m_show->item(row)->text().right(2).toInt());
    m_levelMask = mask;
    QDialog::accept();
}
