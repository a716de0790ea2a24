// The summary bar of VistrelSummaryBar.h.
#include "VistrelSummaryBar.h"

#include "VistrelStrings.h"
#include "qtui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The dialog's 265 x 110 dialog units at the class library's usual font.
constexpr int kWidth = 398;
// Both sizes follow from a font 6 pixels wide and 13 high, as dialog units are quarters of the
// width and eighths of the height: 265 * 6 / 4 = 397.5, rounded to 398, and 110 * 13 / 8 = 178.75,
// rounded to 179.
constexpr int kHeight = 179;

}  // namespace

// Qt::Tool makes the bar a window of its own even when it has a parent. The tabs are still missing
// after construction; InitTabs adds them.
CVistrelSummaryBar::CVistrelSummaryBar(QWidget* parent)
    : QWidget(parent, Qt::Tool), m_pList(new QTreeWidget(this)), m_pTabs(new QTabBar(this))
{
    setObjectName(QString::number(kDialogId));
    m_pList->setObjectName(QString::number(kListId));
    m_pTabs->setObjectName(QString::number(kTabId));
    m_pTabs->setShape(QTabBar::RoundedSouth);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pTabs);
    resize(kWidth, kHeight);

    // The new index is dropped; a receiver reads the tab through CurrentTab.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this] { emit tabChanged(); });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { emit rowClicked(RowOf(item)); });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { emit rowDoubleClicked(RowOf(item)); });
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on empty space finds no item, so the signal then carries a null row.
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit rowRightClicked(RowOf(m_pList->itemAt(at))); });
    // Focus and key events go to the list, not to this widget; the filter lets eventFilter see
    // them.
    m_pList->installEventFilter(this);
}

void CVistrelSummaryBar::InitTabs()
{
    // Removing and adding tabs changes the current index; without the blocker each change would be
    // emitted as tabChanged.
    const QSignalBlocker block(m_pTabs);
    while (m_pTabs->count())
        m_pTabs->removeTab(0);
    m_pTabs->addTab(ToQString(VistrelString(3)));
    m_pTabs->addTab(ToQString(VistrelString(4)));
    m_pTabs->setCurrentIndex(0);
    // Grid lines and full-row selection of the report list.
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                          "border-bottom: 1px solid #d0d0d0; }"));
}

ESummaryTab CVistrelSummaryBar::CurrentTab() const
{
    // With no tabs yet the index is -1, which counts as Display.
    return m_pTabs->currentIndex() == 1 ? ESummaryTab::FunctionKeys : ESummaryTab::Display;
}

void CVistrelSummaryBar::Fill(ESummaryTab tab, std::vector<SSummaryRow> rows)
{
    ++m_nFills;
    // The items hold indexes into m_Rows, so they go before the rows are replaced. Row pointers
    // handed out earlier are invalid after a fill.
    m_pList->clear();
    m_Rows = std::move(rows);
    const SSummaryColumn* columns = SummaryColumns(tab);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({ToQString(VistrelString(columns[0].header)), ToQString(VistrelString(columns[1].header))});
    m_pList->header()->setDefaultAlignment(Qt::AlignLeft);
    for (int c = 0; c < 2; ++c)
        m_pList->setColumnWidth(c, columns[c].width);
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_pList, {ToQString(m_Rows[i].position), ToQString(m_Rows[i].text)});
        // RowOf reads this index back to get from an item to its row, so it must equal the
        // position in m_Rows.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setData(1, Qt::UserRole, static_cast<uint>(m_Rows[i].itemValue));
    }
}

void CVistrelSummaryBar::Clear()
{
    m_pList->clear();
    m_Rows.clear();
}

const SSummaryRow* CVistrelSummaryBar::RowOf(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const size_t index = item->data(0, Qt::UserRole).toULongLong();
    return index < m_Rows.size() ? &m_Rows[index] : nullptr;
}

int CVistrelSummaryBar::SelectedCount() const { return static_cast<int>(m_pList->selectedItems().size()); }

const SSummaryRow* CVistrelSummaryBar::SelectedRow() const
{
    const auto items = m_pList->selectedItems();
    // Null for an empty selection as well as for more than one item.
    return items.size() == 1 ? RowOf(items.front()) : nullptr;
}

void CVistrelSummaryBar::showEvent(QShowEvent* event)
{
    // The base class runs first, so receivers of shown() find its handling done.
    QWidget::showEvent(event);
    emit shown();
}

bool CVistrelSummaryBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::FocusIn)
        emit listFocused();
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        emit deletePressed();
    // Both events are only observed: the base filter returns false, so the list still handles them
    // itself.
    return QWidget::eventFilter(watched, event);
}
