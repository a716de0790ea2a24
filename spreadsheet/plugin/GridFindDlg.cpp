// The Find dialog of the point sheet (GridFindDlg.h).
#include "GridFindDlg.h"

#include "../FWGridDoc.h"
#include "../GridellaStrings.h"
#include "../GridellaViewStrings.h"
#include "../PointSheet.h"
#include "../PointStore.h"
#include "GridView.h"
#include "GridWidget.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Looks for a text in the cells, walking through the whole point store and not just the rows on
// screen. The constructor builds the controls and ties the two find buttons to Search, which reads
// the controls, steps from the grid's current cell and compares each cell's text, then if asked
// its properties. A hit goes to the view, which brings the point to the grid's first row and puts
// the cursor there, so the next search goes on from that cell. The view has to outlive the dialog,
// whose destructor still calls it.
CGridFindDlg::CGridFindDlg(CFWGridDlgView* view, const CString& text)
    : QDialog(view),
      m_strFind(text),
      m_pView(view),
      m_pDocument(view->GetDocument()),
      m_pText(new QLineEdit(this)),
      m_pByRows(new QRadioButton(QStringLiteral("By &Rows"), this)),
      m_pByColumn(new QRadioButton(QStringLiteral("By &Column"), this)),
      m_pWholeCell(new QCheckBox(QStringLiteral("Match &entire cell contents"), this)),
      m_pMatchCase(new QCheckBox(QStringLiteral("Case &sensitive"), this)),
      m_pProperties(new QCheckBox(QStringLiteral("Include &properties"), this))
{
    setObjectName(QString::number(kFindDialogId));
    setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setBuddy(m_pText);
    layout->addWidget(label, 0, 0);
    m_pText->setObjectName(QString::number(kFindTextId));
    m_pText->setText(ToQString(text));
    layout->addWidget(m_pText, 0, 1);

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* searchLayout = new QVBoxLayout(search);
    m_pByRows->setObjectName(QString::number(kFindByRowsId));
    m_pByColumn->setObjectName(QString::number(kFindByColumnId));
    searchLayout->addWidget(m_pByRows);
    searchLayout->addWidget(m_pByColumn);
    m_pByColumn->setChecked(true);
    layout->addWidget(search, 1, 0);
    auto* options = new QVBoxLayout;
    m_pWholeCell->setObjectName(QString::number(kFindWholeCellId));
    m_pMatchCase->setObjectName(QString::number(kFindMatchCaseId));
    m_pProperties->setObjectName(QString::number(kFindPropertiesId));
    m_pProperties->setChecked(true);
    options->addWidget(m_pWholeCell);
    options->addWidget(m_pMatchCase);
    options->addWidget(m_pProperties);
    layout->addLayout(options, 1, 1);

    auto* buttons = new QVBoxLayout;
    const auto button = [&](UINT id, const char* caption) {
        auto* pushButton = new QPushButton(QString::fromLatin1(caption), this);
        pushButton->setObjectName(QString::number(id));
        // In a QDialog a push button becomes the default when focused unless this is off; here
        // Enter stays with Find Next, the one made default below.
        pushButton->setAutoDefault(false);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    QPushButton* next = button(kFindNextId, "&Find Next");
    next->setDefault(true);
    QPushButton* previous = button(kFindPreviousId, "Find &Previous");
    QPushButton* cancel = button(kFindCancelId, "Cancel");
    QPushButton* help = button(kFindHelpId, "&Help");
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 2, 1);

    connect(next, &QPushButton::clicked, this, [this] { Search(true); });
    connect(previous, &QPushButton::clicked, this, [this] { Search(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { LaunchHelp("Vantrel.chm", kFindHelpContext); });
    // The clicked signal comes from the user and not from setChecked, so the initial choices above
    // leave the members at their declared defaults, which agree with them.
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{m_pByRows, m_pByColumn, m_pWholeCell,
                                                                           m_pMatchCase, m_pProperties})
        connect(option, &QAbstractButton::clicked, this, &CGridFindDlg::ReadControls);
}

CGridFindDlg::~CGridFindDlg()
{
    // The found cell's red mark goes with the dialog.
    m_pView->ClearFoundMark();
}

void CGridFindDlg::ReadControls()
{
    m_strFind = FromQString(m_pText->text());
    m_bByRows = m_pByRows->isChecked() ? 1 : 0;
    m_bWholeCell = m_pWholeCell->isChecked() ? 1 : 0;
    m_bMatchCase = m_pMatchCase->isChecked() ? 1 : 0;
    m_bProperties = m_pProperties->isChecked() ? 1 : 0;
}

bool CGridFindDlg::Search(bool forward)
{
    CWaitCursor wait;
    CPointStore* store = m_pDocument->GetPointStore();
    CPointSheet* sheet = m_pView->GetSheet();
    CGridWidget* grid = m_pView->GetGrid();
    if (!store || !sheet || store->GetCount() == 0)
        return false;
    const long count = store->GetCount();
    // Turns the 1-based grid row into a 0-based store index: page top 40 and grid row 3 give 42.
    // The cursor may stand on an empty row under the last point, hence the limit of count - 1.
    long row = std::min(m_pDocument->m_nPageTop + grid->GetRow() - 1, count - 1);
    long column = grid->GetCol() - 1;
    const long columns = grid->GetCols() - 1;
    // Typing in the text box is not connected to ReadControls, so the text has to be fetched again
    // here before it is used.
    ReadControls();
    CString wanted = m_strFind;
    if (!m_bMatchCase)
        wanted.MakeUpper();

    // Steps to the next cell; false past the end (no wrapping round).
    const auto step = [&]() {
        if (forward && m_bByRows) {
            // By rows, the walk goes right along a point and then down: with 3 columns, row 4
            // column 2 is followed by row 5 column 0.
            if (++column >= columns) {
                column = 0;
                ++row;
            }
            return row < count;
        }
        if (forward) {
            if (++row >= count) {
                row = 0;
                ++column;
            }
            return column < columns;
        }
        if (m_bByRows) {
            if (--column < 0) {
                column = columns - 1;
                --row;
            }
            return row >= 0;
        }
        // Going backwards by column, row 0 of column 2 is followed by the last row of column 1,
        // and the walk ends once the column falls below 0.
        if (--row < 0) {
            row = count - 1;
            --column;
        }
        return column >= 0;
    };
    // The step comes before the test, so the starting cell itself is left out; otherwise a
    // repeated Find Next would stop at the same hit.
    while (step()) {
        store->SelectIndex(static_cast<int>(row));
        CKSPointRec* point = nullptr;
        if (!store->GetRowPoint(static_cast<int>(row), point) || !point)
            continue;
        int disabled = -1;
        // The walk counts columns from 0 while the sheet counts from 1, hence column + 1 here and
        // in the calls below.
        CString text = sheet->CellText(*point, sheet->GlobalColumn(column + 1), disabled);
        if (!m_bMatchCase)
            text.MakeUpper();
        bool match = m_bWholeCell ? text == wanted : text.Find(wanted) >= 0;
        // The properties are asked for only where the visible text failed. The wanted text is
        // already in upper case here unless case matters.
        if (!match && m_bProperties)
            match = sheet->CellMatches(wanted, column + 1, row, m_bWholeCell, m_bMatchCase) != FALSE;
        if (match) {
            m_pView->ShowFound(row, column + 1);
            return true;
        }
    }
    GetUiServices().MessageBox(GridellaString(IDS_TEXT_NOT_FOUND), kGridellaCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

void CGridFindDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        LaunchHelp("Vantrel.chm", kFindHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
