// The text-screen item pages: point attributes, fixed strings, text size,
// bitmaps, bar graphs and touch borders.
#include "TextScreenPages.h"

#include "database/KSImageRec.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Auto-default is switched off because a push button in a Qt dialog has it on by default, and
// Enter typed in an edit could then press this button. The object name comes from the control id,
// so the widget can be found by it.
QPushButton* SmallButton(const QString& text, UINT id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    return button;
}

// The page's controls one under the other, with the suite's margins.
QVBoxLayout* PageColumn(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    return layout;
}

// Line edits get stretch 1 and everything else 0, so when the page widens the edits take the extra
// room and labels and buttons keep their size.
QHBoxLayout* EditRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w, qobject_cast<QLineEdit*>(w) ? 1 : 0);
    return row;
}

// Build comes first because the label's buddy and the row both use the widgets that the picker's
// accessors hand out.
void AddPicker(QVBoxLayout* layout, CPointTagPicker& picker, QWidget* parent, const QString& label)
{
    picker.Build(parent);
    auto* text = new QLabel(label, parent);
    text->setBuddy(picker.Edit());
    layout->addLayout(EditRow({text, picker.Edit(), picker.BrowseButton(), picker.NewPointButton()}));
}

// An image edit with its "..." that browses the panel's images.
QLineEdit* AddImageRow(CAttrimonPage& page, QVBoxLayout* layout, QWidget* parent, const QString& label, UINT editId,
                       UINT browseId)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(ControlName(editId));
    auto* browse = SmallButton(QStringLiteral("..."), browseId, parent);
    browse->setToolTip(QObject::tr("Choose an image of the panel"));
    auto* text = new QLabel(label, parent);
    text->setBuddy(edit);
    layout->addLayout(EditRow({text, edit, browse}));
    // textEdited is emitted for typing but not for setText, so filling the edit from stored data
    // does not mark the page as changed. For the same reason the browse handler below has to call
    // SetModified itself after it sets the text.
    QObject::connect(edit, &QLineEdit::textEdited, &page, [&page] { page.SetModified(); });
    QObject::connect(browse, &QPushButton::clicked, &page, [&page, edit] {
        // The selection goes in holding the current text and comes back holding the chosen record.
        // When the browser returns false, neither the edit nor the modified state is touched.
        CString selection = FromQString(edit->text());
        if (BrowsePanelRecords(page, IDS_IMAGE_BROWSER, RUNTIME_CLASS(CKSImageRec), selection)) {
            edit->setText(ToQString(selection));
            page.SetModified();
        }
    });
    return edit;
}

// A null item counts as no tag item, so callers need no test of their own before asking.
bool IsTagItem(const CTagObjData* item)
{
    return item && (item->m_eOpCode == COperationObj::eTag || item->m_eOpCode == COperationObj::eTagEx);
}

bool ShowsAlignment(EScreenType type) { return static_cast<LONG>(type) >= 2; }
}  // namespace

// ---- CAlignButtons ------------------------------------------------------------------

void CAlignButtons::Build(QWidget* parent, QObject* context, const std::array<UINT, 3>& ids,
                          std::function<void()> changed)
{
    // The context owns the group and the parent widget owns the buttons. Each button's group id is
    // its alignment value, 0 to 2 in the order of the texts, which is why Checked can hand the id
    // straight back for storing.
    m_pGroup = new QButtonGroup(context);
    const char* const texts[] = {"|---", ">-<", "---|"};
    for (int align = 0; align < 3; ++align) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[align]), parent);
        button->setObjectName(ControlName(ids[static_cast<size_t>(align)]));
        m_pGroup->addButton(button, align);
        m_Buttons[static_cast<size_t>(align)] = button;
    }
    // idClicked reports clicks and not setChecked, so showing a stored alignment through Check
    // does not run the callback.
    QObject::connect(m_pGroup, &QButtonGroup::idClicked, context, [changed] { changed(); });
}

// An exclusive group will not let its checked button be unchecked, so exclusivity is lifted while
// all three are cleared. A value outside 0 to 2 then leaves none checked: Check(1) selects the
// middle button, Check(-1) selects nothing.
void CAlignButtons::Check(int align)
{
    m_pGroup->setExclusive(false);
    for (QRadioButton* button : m_Buttons)
        button->setChecked(false);
    m_pGroup->setExclusive(true);
    if (align >= 0 && align < 3)
        m_Buttons[static_cast<size_t>(align)]->setChecked(true);
}

// Gives -1 when no button is checked; the pages test for >= 0 before they store an alignment.
int CAlignButtons::Checked() const { return m_pGroup->checkedId(); }

void CAlignButtons::SetVisible(bool visible)
{
    for (QRadioButton* button : m_Buttons)
        button->setVisible(visible);
}

void CAlignButtons::SetEnabled(bool enabled)
{
    for (QRadioButton* button : m_Buttons)
        button->setEnabled(enabled);
}

// ---- CDialogPointAttrib -----------------------------------------------------------------

CDialogPointAttrib::CDialogPointAttrib(CAttribProp& owner)
    : CAttrimonPage(owner), m_Owner(owner), m_Picker(*this, IDC_TAG, IDC_BROWSE, IDC_NEW_POINT)
{
    m_PanelInfo.SetPanelType(owner.m_PointData.screenType);
    // A width of zero or less from the record class is replaced by 20. The result is also the
    // first value of m_wMaxWidth, which BuildControls needs as the upper bound of the width spin
    // box before an attribute has set a real one.
    const long tagWidth = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0);
    m_wTagWidth = static_cast<WORD>(tagWidth > 0 ? tagWidth : 20);
    m_wMaxWidth = m_wTagWidth;
    // Both callbacks are set before any control exists, and RefreshPreview returns early until the
    // preview label is there. A changed tag just redraws the preview, while choosing a point may
    // also replace the width and precision.
    m_Picker.onTagChanged = [this] { RefreshPreview(); };
    m_Picker.onPointChosen = [this] { PointChosen(); };
}

void CDialogPointAttrib::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    AddPicker(layout, m_Picker, pPage, tr("Point Tag"));

    auto* grid = new QGridLayout;
    m_pAttribute = new QComboBox(pPage);
    m_pAttribute->setObjectName(ControlName(IDC_ATTRIBUTE));
    grid->addWidget(new QLabel(tr("Point Attribute"), pPage), 0, 0);
    grid->addWidget(m_pAttribute, 0, 1, 1, 2);
    m_Width.Build(pPage, this, IDC_WIDTH, IDC_WIDTH_SPIN, 1, m_wMaxWidth);
    m_Precision.Build(pPage, this, IDC_PRECISION, IDC_PRECISION_SPIN, 0, 10);
    const auto spinCell = [](CSpinEdit& edit) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(edit.m_pEdit);
        cell->addWidget(edit.m_pSpin);
        cell->addStretch(1);
        return cell;
    };
    grid->addWidget(new QLabel(tr("Total Width"), pPage), 1, 0);
    grid->addLayout(spinCell(m_Width), 1, 1);
    m_pPrecisionLabel = new QLabel(tr("Precision"), pPage);
    m_pPrecisionLabel->setObjectName(ControlName(IDC_PRECISION_LABEL));
    grid->addWidget(m_pPrecisionLabel, 2, 0);
    grid->addLayout(spinCell(m_Precision), 2, 1);
    m_pLeadingZeros = new QCheckBox(tr("Leading Zeros"), pPage);
    m_pLeadingZeros->setObjectName(ControlName(IDC_LEADING_ZEROS));
    grid->addWidget(m_pLeadingZeros, 3, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    m_Align.Build(pPage, this, {IDC_LEFT, IDC_CENTRE, IDC_RIGHT}, [this] { SetModified(); });
    auto* align = new QHBoxLayout;
    for (QRadioButton* button : m_Align.m_Buttons)
        align->addWidget(button);
    align->addStretch(1);
    layout->addLayout(align);

    m_pPreview = new QLabel(QStringLiteral("0009.9999"), pPage);
    m_pPreview->setObjectName(ControlName(IDC_PREVIEW));
    m_pPreview->setFont(QFont(QStringLiteral("Courier New"), 12));
    m_pPreview->setFrameShape(QFrame::Panel);
    m_pPreview->setFrameShadow(QFrame::Sunken);
    m_pPreview->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pPreview);
    layout->addStretch(1);

    // activated is emitted for a choice made by the user, not for setCurrentIndex. UpdatePage
    // therefore calls AttributeChanged itself once it has loaded a tag item.
    connect(m_pAttribute, &QComboBox::activated, this, [this] {
        SetModified();
        AttributeChanged();
    });
    // textChanged also fires when code sets the text, which keeps the preview in step with values
    // shown by the page. textEdited fires for typing alone, so it is the one that marks the page
    // as changed; the spin box needs its own connection for its arrows.
    for (CSpinEdit* edit : {&m_Width, &m_Precision}) {
        connect(edit->m_pEdit, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
        connect(edit->m_pEdit, &QLineEdit::textEdited, this, [this] { SetModified(); });
        connect(edit->m_pSpin, &QSpinBox::valueChanged, this, [this] { SetModified(); });
    }
    connect(m_pLeadingZeros, &QCheckBox::toggled, this, [this] {
        SetModified();
        RefreshPreview();
    });
}

// The combo index is used directly as the enum value, so the entries must stay in the order of
// ETagType. With nothing selected the point value is assumed.
CTagObjData::ETagType CDialogPointAttrib::Attribute() const
{
    const int index = m_pAttribute->currentIndex();
    return index < 0 ? CTagObjData::eValue : static_cast<CTagObjData::ETagType>(index);
}

// Resets every control first and then takes one of three ways: no item selects the value attribute
// and draws the preview, an item that is not a tag leaves the reset state with no attribute
// selected, and a tag item is loaded in full.
bool CDialogPointAttrib::UpdatePage(const CKSProperties* pOwner)
{
    if (!pOwner)
        return false;
    // Without a window there are no controls to fill, and that counts as success; a null owner
    // does not.
    if (!GetSafeHwnd())
        return true;
    const bool showAlign = ShowsAlignment(m_Owner.m_PointData.screenType);
    m_Align.SetVisible(showAlign);
    CTagObjData* item = m_Owner.m_pTagItem;
    m_Align.Check(showAlign && item ? static_cast<int>(item->m_eAlign) : -1);
    {
        QSignalBlocker block(m_pAttribute);
        m_pAttribute->clear();
        // This order fixes the index of each entry, and Attribute casts that index to ETagType. A
        // new entry has to go where its enum value says.
        for (UINT id : {IDS_ATTRIB_VALUE, IDS_ATTRIB_MESSAGE, IDS_ATTRIB_TAG})
            m_pAttribute->addItem(ToQString(AttrimonString(id)));
        m_pAttribute->setCurrentIndex(-1);
    }
    m_Picker.SetTag(CString());
    m_Width.SetRange(1, m_wMaxWidth);
    m_Width.Show(10);
    m_Precision.Show(0);
    {
        // The toggled handler would mark the page as changed and redraw the preview from
        // half-loaded controls, so the signal is held back while the box is set.
        QSignalBlocker block(m_pLeadingZeros);
        m_pLeadingZeros->setChecked(false);
    }
    if (!item) {
        m_pAttribute->setCurrentIndex(CTagObjData::eValue);
        RefreshPreview();
        return true;
    }
    if (!IsTagItem(item))
        return true;
    m_pAttribute->setCurrentIndex(static_cast<int>(item->m_eType));
    // Precision has a meaning for the value attribute alone; for message and tag the field shows 0
    // whatever the item holds.
    m_Precision.Show(item->m_eType == CTagObjData::eValue ? item->m_wPrecision : 0);
    m_Picker.SetTag(item->m_strPointTag);
    m_Width.Show(item->m_wWidth);
    {
        QSignalBlocker block(m_pLeadingZeros);
        m_pLeadingZeros->setChecked(item->m_byLeadingZero != 0);
    }
    // Comes after the stored width is shown, because it compares that width with the limit of the
    // attribute just selected. Clearing the modified flag comes last, since the steps before it
    // can set it.
    AttributeChanged();
    SetModified(false);
    return true;
}

// Fetches the width limit of the new attribute first, since both the spin range and the trimming
// depend on it. With a limit of 40, a typed 55 becomes 40 and a typed 12 stays. Precision and
// leading zeros are hidden for attributes other than the value.
void CDialogPointAttrib::AttributeChanged()
{
    const CTagObjData::ETagType type = Attribute();
    m_wMaxWidth = PointAttribMaxWidth(type, m_PanelInfo);
    const bool value = type == CTagObjData::eValue;
    m_pPrecisionLabel->setVisible(value);
    m_Precision.SetVisible(value);
    m_pLeadingZeros->setVisible(value);
    m_Width.SetRange(1, m_wMaxWidth);
    if (TypedWidth() > m_wMaxWidth)
        m_Width.Show(m_wMaxWidth);
    RefreshPreview();
}

// Width and precision go into PointAttribDefaults as typed and are shown again when it returns
// true. If the point cannot be looked up or gives no defaults, the numbers stay as they are; the
// preview is redrawn in each case.
void CDialogPointAttrib::PointChosen()
{
    CKSPointRec point;
    if (m_Picker.LookUpPoint(point)) {
        // A negative result is raised to 0 before the cast, because -1 as a WORD would become
        // 65535.
        WORD width = static_cast<WORD>(std::max(0L, TypedWidth()));
        WORD precision = static_cast<WORD>(std::max(0L, TypedPrecision()));
        if (PointAttribDefaults(point, Attribute(), width, precision)) {
            m_Width.Show(width);
            m_Precision.Show(precision);
        }
    }
    RefreshPreview();
}

QString CDialogPointAttrib::PreviewText() const { return m_pPreview ? m_pPreview->text() : QString(); }

// Draws from the controls and not from the item, so it shows what is being typed before anything
// is stored. Negative numbers are passed on as 0.
void CDialogPointAttrib::RefreshPreview()
{
    if (!m_pPreview)
        return;
    const long width = TypedWidth();
    const long precision = TypedPrecision();
    const CString sample =
        PointAttribPreview(Attribute(), static_cast<WORD>(width > 0 ? width : 0),
                           static_cast<WORD>(precision > 0 ? precision : 0), m_pLeadingZeros->isChecked(),
                           m_Picker.GetTag());
    m_pPreview->setText(ToQString(sample));
}

// The bounds are those of a WORD, so the casts that callers make afterwards lose nothing; 70000
// would otherwise wrap to 4464. A number out of bounds is reported at its own edit.
bool CDialogPointAttrib::ReadNumber(CSpinEdit& edit, long& value)
{
    value = edit.Typed();
    if (value >= 0 && value <= 0xFFFF)
        return true;
    return Refuse(edit.m_pEdit, "Please enter an integer.");
}

// Reads and checks everything before it writes, in the order width, precision, then tag and width
// together. A null owner succeeds with nothing done, while a page without a window fails.
bool CDialogPointAttrib::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner)
        return true;
    if (!GetSafeHwnd())
        return false;
    long width = 0;
    long precision = 0;
    if (!ReadNumber(m_Width, width))
        return false;
    // The precision field is hidden for the other attributes, so its content must not be able to
    // block them; precision then stays 0.
    if (Attribute() == CTagObjData::eValue && !ReadNumber(m_Precision, precision))
        return false;
    const CString tag = m_Picker.GetTag();
    int control = 0;
    // On failure control tells which field is at fault: 0 means the tag, and other values send the
    // user to the width.
    const CString failure = ValidatePointAttrib(tag, static_cast<WORD>(width), m_wMaxWidth, control);
    if (!failure.IsEmpty())
        return Refuse(control == 0 ? static_cast<QWidget*>(m_Picker.Edit()) : m_Width.m_pEdit, failure);
    // Only a checked item is written: a refused page leaves the caller's item as it was.
    CTagObjData* item = m_Owner.m_pTagItem;
    // The input has passed its checks but there is no item to receive it, and that still counts as
    // success.
    if (!item)
        return true;
    item->m_eType = Attribute();
    item->m_strPointTag = tag;
    // On screens that show no alignment, or when no button is checked, the item keeps the
    // alignment it has.
    if (ShowsAlignment(m_Owner.m_PointData.screenType) && m_Align.Checked() >= 0)
        item->m_eAlign = static_cast<CTagObjData::ETagAlign>(m_Align.Checked());
    item->m_wWidth = static_cast<WORD>(width);
    // The precision is forced to 0 for message and tag, matching what UpdatePage shows for them.
    item->m_wPrecision = static_cast<WORD>(item->m_eType == CTagObjData::eValue ? precision : 0);
    item->m_byLeadingZero = m_pLeadingZeros->isChecked() ? 1 : 0;
    RefreshPreview();
    return true;
}

void CDialogPointAttrib::ProcessAccess(DWORD access)
{
    if (!GetSafeHwnd())
        return;
    // Bit 0 of access means locked: 1 and 3 disable the controls, 0 and 2 enable them.
    const bool enable = (access & 1) == 0;
    // The casts give every element the type QWidget*, without which the braced list would have no
    // single type to loop over.
    for (QWidget* control : {static_cast<QWidget*>(m_pAttribute), static_cast<QWidget*>(m_pLeadingZeros),
                             static_cast<QWidget*>(m_Picker.Edit()), static_cast<QWidget*>(m_Picker.BrowseButton()),
                             static_cast<QWidget*>(m_Picker.NewPointButton())})
        control->setEnabled(enable);
    m_Width.SetEnabled(enable);
    m_Precision.SetEnabled(enable);
}

// ---- CDialogFixedString -----------------------------------------------------------------

CDialogFixedString::CDialogFixedString(CZELTextProp& owner)
    : CAttrimonPage(owner),
      m_Owner(owner),
      m_eType(owner.m_pPanelInfo ? owner.m_pPanelInfo->m_eType : EScreenType::eNone)
{
}

// 0 stands for an unknown line length, and callers read it as no limit from the panel.
int CDialogFixedString::Columns() const { return m_Owner.m_pPanelInfo ? m_Owner.m_pPanelInfo->m_nColumns : 0; }

void CDialogFixedString::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    m_pText = new QLineEdit(pPage);
    m_pText->setObjectName(ControlName(IDC_TEXT));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(16);
    courier.setStyleHint(QFont::TypeWriter);
    m_pText->setFont(courier);
    m_pSymbol = new QLineEdit(pPage);
    m_pSymbol->setObjectName(ControlName(IDC_SYMBOL));
    // Read-only because its content comes from the symbol list. It shares the row with the text
    // edit, and SetSymbolMode shows one of the two at a time.
    m_pSymbol->setReadOnly(true);
    QFont symbol(QStringLiteral("Symbol"));
    symbol.setPixelSize(16);
    m_pSymbol->setFont(symbol);
    m_pClear = new QPushButton(tr("Clear"), pPage);
    m_pClear->setObjectName(ControlName(IDC_CLEAR));
    m_pClear->setAutoDefault(false);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(m_pText, 1);
    textRow->addWidget(m_pSymbol, 1);
    textRow->addWidget(m_pClear);
    layout->addLayout(textRow);

    // Makes a captioned list and hands both widgets back through the reference parameters. Without
    // wrapping the symbols stay in one row that scrolls sideways, and static movement keeps them
    // from being dragged about.
    const auto list = [&](UINT captionId, const QString& caption, UINT listId, QLabel*& label, QListWidget*& widget) {
        label = new QLabel(caption, pPage);
        label->setObjectName(ControlName(captionId));
        widget = new QListWidget(pPage);
        widget->setObjectName(ControlName(listId));
        widget->setViewMode(QListView::IconMode);
        widget->setFlow(QListView::LeftToRight);
        widget->setWrapping(false);
        widget->setMovement(QListView::Static);
        widget->setGridSize(QSize(40, 44));
        widget->setFixedHeight(64);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        layout->addWidget(label);
        layout->addWidget(widget);
    };
    list(IDC_WITHIN_CAPTION, tr("Add Symbol Within Text..."), IDC_WITHIN_LIST, m_pWithinCaption, m_pWithin);
    list(IDC_SINGLE_CAPTION, tr("Add Single Symbol..."), IDC_SINGLE_LIST, m_pSingleCaption, m_pSingle);

    m_Align.Build(pPage, this, {IDC_LEFT, IDC_CENTRE, IDC_RIGHT}, [this] { SetModified(); });
    auto* align = new QHBoxLayout;
    for (QRadioButton* button : m_Align.m_Buttons)
        align->addWidget(button);
    align->addStretch(1);
    layout->addLayout(align);
    layout->addStretch(1);

    connect(m_pText, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_pClear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(m_pWithin, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { AddSymbolWithinText(item); });
    connect(m_pSingle, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { ChooseSingleSymbol(item); });
}

// Every entry carries two codes, since panel and display may number a symbol differently. UserRole
// holds the panel code, which is matched on loading and stored on saving; UserRole + 1 holds the
// display code, which AddSymbolWithinText appends to the text.
void CDialogFixedString::FillList(QListWidget* list, const std::vector<STextSymbol>& symbols, bool symbolFont)
{
    list->clear();
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(32);
    font.setWeight(QFont::Thin);
    list->setFont(font);
    for (const STextSymbol& entry : symbols) {
        const QString shown = symbolFont ? QString(QChar(SymbolFontCharacter(entry.shown)))
                                         : ToQString(CString(static_cast<char>(entry.shown)));
        // Constructing the item with the list as parent both appends it and gives the list
        // ownership, so clear() deletes it later.
        auto* item = new QListWidgetItem(shown, list);
        item->setData(Qt::UserRole, static_cast<int>(entry.panel));
        item->setData(Qt::UserRole + 1, static_cast<int>(entry.shown));
        item->setTextAlignment(Qt::AlignCenter);
    }
}

BOOL CDialogFixedString::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    // The selected single symbol shows once the page stands.
    if (m_bSymbolMode && m_pSingle->currentItem()) {
        m_pSingle->scrollToItem(m_pSingle->currentItem());
        m_pSymbol->setText(m_pSingle->currentItem()->text());
    }
    return TRUE;
}

// The flag decides which branch UpdateProperties stores, so it must change together with the
// widgets. The list of single symbols is left enabled in both modes, which allows one symbol to be
// swapped for another without clearing first.
void CDialogFixedString::SetSymbolMode(bool on)
{
    m_bSymbolMode = on;
    m_pText->setVisible(!on);
    m_pText->setEnabled(!on);
    m_pSymbol->setVisible(on);
    m_pSymbol->setEnabled(on);
    m_pWithin->setEnabled(!on);
    m_pWithinCaption->setEnabled(!on);
}

bool CDialogFixedString::UpdatePage(const CKSProperties* pOwner)
{
    if (!pOwner)
        return false;
    if (!GetSafeHwnd())
        return true;
    // Kept as the reference for UpdateProperties: a text still equal to it is not converted again.
    m_strOpened = ToQString(m_Owner.TextDisplay);
    // A stored text longer than the panel's line is shown whole, never cut.
    m_pText->setMaxLength(std::max<int>(Columns() > 0 ? Columns() : 32767, static_cast<int>(m_strOpened.size())));
    // The maximum length has to be set first, because QLineEdit cuts a text that exceeds it. With
    // 20 columns and a stored text of 24 characters the limit becomes 24, and all of it shows.
    m_pText->setText(m_strOpened);
    m_pSymbol->clear();
    SetSymbolMode(false);
    const bool showAlign = ShowsAlignment(m_eType);
    m_Align.SetVisible(showAlign);
    m_Align.Check(showAlign ? m_Owner.m_nAlign : -1);
    // Types below 5 get the symbol lists and the clear button. The lists are filled for the other
    // types too, but stay hidden.
    const bool lists = static_cast<LONG>(m_eType) < 5;
    for (QWidget* w : {static_cast<QWidget*>(m_pWithin), static_cast<QWidget*>(m_pWithinCaption),
                       static_cast<QWidget*>(m_pSingle), static_cast<QWidget*>(m_pSingleCaption),
                       static_cast<QWidget*>(m_pClear)})
        w->setVisible(lists);
    FillList(m_pWithin, SymbolsWithinText(m_eType), false);
    // Must be filled before the search below, which looks for the stored panel code among these
    // entries.
    FillList(m_pSingle, SingleSymbols(m_eType), true);
    // Where the page offers no symbol lists (types 5 and up) a stored 0x87 is the
    // character it is (the double dagger), shown and edited as text.
    if (lists && m_Owner.IsSingleSymbol()) {
        // Symbol mode is entered before a match is sought. If no entry has the stored code, the
        // symbol field stays empty and no row is current, and UpdateProperties then leaves the
        // panel text alone.
        SetSymbolMode(true);
        m_pText->clear();
        // Going through unsigned char keeps high codes positive: 0x87 gives 135, where a signed
        // char would give -121 and match no positive code in the list.
        const int code = static_cast<unsigned char>(m_Owner.TextPanel[0]);
        for (int i = 0; i < m_pSingle->count(); ++i) {
            if (m_pSingle->item(i)->data(Qt::UserRole).toInt() == code) {
                m_pSingle->setCurrentRow(i);
                m_pSymbol->setText(m_pSingle->item(i)->text());
                break;
            }
        }
    }
    SetModified(false);
    return true;
}

// Appends at the end of the text, wherever the cursor stands. A symbol that would exceed the
// maximum length is dropped before setText, which would otherwise cut the text silently.
void CDialogFixedString::AddSymbolWithinText(QListWidgetItem* item)
{
    if (!item || m_bSymbolMode)
        return;
    const auto shown = static_cast<char>(item->data(Qt::UserRole + 1).toInt());
    const QString text = m_pText->text() + ToQString(CString(shown));
    if (m_pText->maxLength() < text.size())
        return;
    m_pText->setText(text);
    SetModified();
}

// The item is made current because UpdateProperties takes the panel code from the list's current
// item, not from the symbol field. The text typed so far stays in the hidden edit but is not
// stored in this mode.
void CDialogFixedString::ChooseSingleSymbol(QListWidgetItem* item)
{
    if (!item)
        return;
    m_pSingle->setCurrentItem(item);
    SetSymbolMode(true);
    m_pSymbol->setText(item->text());
    SetModified();
}

void CDialogFixedString::OnClear()
{
    // Whatever is typed now is a new text, even one that reads like the stored symbol.
    m_strOpened.clear();
    // Text mode must be back before the focus is set below, since a hidden or disabled edit cannot
    // take it.
    SetSymbolMode(false);
    m_pSingle->setCurrentRow(-1);
    m_pText->clear();
    m_pSymbol->clear();
    m_pText->setFocus(Qt::OtherFocusReason);
    SetModified();
}

// Stores either a single symbol or a text, depending on the mode, and adds the alignment in both
// cases. The refusals come before any assignment, so a refused text leaves the owner as it was.
bool CDialogFixedString::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    if (m_bSymbolMode) {
        // The display text becomes the fixed marker character, and the panel text alone says which
        // symbol it is. With no current item the old panel text is kept.
        m_Owner.TextDisplay = CString(static_cast<char>(SINGLE_SYMBOL_DISPLAY));
        if (QListWidgetItem* item = m_pSingle->currentItem())
            m_Owner.TextPanel = CString(static_cast<char>(item->data(Qt::UserRole).toInt()));
    } else {
        const QString typed = m_pText->text();
        if (typed.isEmpty())
            return Refuse(m_pText, AttrimonString(IDS_ENTER_SOME_TEXT));
        // After OnClear the reference text is empty, and an empty entry was refused above, so
        // whatever is typed then counts as changed.
        if (typed != m_strOpened) {
            // The edit's own limit is not enough here, because a long stored text raises it. With
            // 20 columns and a stored text of 24 characters, an edit down to 22 still fits the
            // field but is refused.
            if (Columns() > 0 && typed.size() > Columns()) {
                CString text;
                text.Format("Please enter no more than %d characters.", Columns());
                return Refuse(m_pText, text);
            }
            const CString display = FromQString(typed);
            // Works from the old display and panel texts as well as the new one, so it has to run
            // before TextDisplay is overwritten.
            m_Owner.TextPanel = EditedPanelText(m_Owner.TextDisplay, m_Owner.TextPanel, display, m_eType);
            m_Owner.TextDisplay = display;
        }
        // An unchanged text keeps its stored bytes, display and panel alike.
    }
    if (ShowsAlignment(m_eType) && m_Align.Checked() >= 0)
        m_Owner.m_nAlign = m_Align.Checked();
    return true;
}

// ---- CDialogTextSize --------------------------------------------------------------------

CDialogTextSize::CDialogTextSize(CFontSizeProperties& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogTextSize::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    m_pSize = new QComboBox(pPage);
    m_pSize->setObjectName(ControlName(IDC_SIZE));
    auto* label = new QLabel(tr("Text Size:"), pPage);
    label->setObjectName(ControlName(IDC_SIZE_LABEL));
    label->setBuddy(m_pSize);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pSize);
    row->addStretch(1);
    layout->addLayout(row);
    m_pPreview = new QLabel(QStringLiteral("Aa"), pPage);
    m_pPreview->setObjectName(ControlName(IDC_SIZE_PREVIEW));
    m_pPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_pPreview, 1);
    // currentIndexChanged also fires when code changes the index, so OnInitDialog and UpdatePage
    // block the combo's signals while they fill or set it.
    connect(m_pSize, &QComboBox::currentIndexChanged, this, [this] {
        SetModified();
        ShowPreview();
    });
}

// The sizes and their fonts are made before the base class does its part, so a page update made
// from there finds the list filled. Without panel information both stay empty.
BOOL CDialogTextSize::OnInitDialog()
{
    const SPanelInfo* panel = m_Owner.m_pPanelInfo;
    const int rows = panel ? panel->m_nRows : 0;
    const int columns = panel ? panel->m_nColumns : 0;
    m_Fonts.clear();
    {
        QSignalBlocker block(m_pSize);
        m_pSize->clear();
        // Entry n - 1 stands for size n, so x01 is at index 0; loading, saving and the font list
        // rely on that offset.
        for (int n = 1; n <= rows; ++n)
            m_pSize->addItem(QString::asprintf("x%02d", n));
    }
    // One preview font per size, from the panel's character cell.
    if (rows > 0 && columns > 0) {
        // The panel pointer is not null here, since rows and columns can exceed 0 only when it was
        // set.
        const RECT& display = panel->m_rcDisplay;
        const int cellWidth = (display.right - display.left) / columns;
        const int cellHeight = (display.bottom - display.top) / rows;
        for (int n = 1; n <= rows; ++n) {
            QFont font(QStringLiteral("Courier New"));
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
            font.setWeight(QFont::Thin);
            // Each size is a multiple of the cell height less one pixel. A display 320 high with 8
            // rows has cells of 40, so size 3 gets 3 * 39 = 117 pixels. The lower bound of 1
            // covers tiny cells, as a pixel size must be positive.
            font.setPixelSize(std::max(1, n * (cellHeight - 1)));
            m_Fonts.push_back(font);
            (void)cellWidth;  // the fixed-pitch face sets its own width
        }
    }
    return CAttrimonPage::OnInitDialog();
}

// An index without a font, such as -1 for no selection, leaves the preview in the font it had.
void CDialogTextSize::ShowPreview()
{
    const int index = m_pSize->currentIndex();
    if (index >= 0 && index < static_cast<int>(m_Fonts.size()))
        m_pPreview->setFont(m_Fonts[static_cast<size_t>(index)]);
}

bool CDialogTextSize::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    {
        QSignalBlocker block(m_pSize);
        // A size beyond the list selects nothing: with 4 entries, size 4 gives index 3 and size 5
        // gives -1. The preview is refreshed by hand afterwards because the signal is blocked.
        m_pSize->setCurrentIndex(m_Owner.m_nSize - 1 < m_pSize->count() ? m_Owner.m_nSize - 1 : -1);
    }
    ShowPreview();
    SetModified(false);
    return true;
}

bool CDialogTextSize::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // A stored size the panel has no entry for stays as it is.
    if (m_pSize->currentIndex() >= 0)
        m_Owner.m_nSize = m_pSize->currentIndex() + 1;
    return true;
}

// Tests the combo itself, so a call made before the controls are built does nothing.
void CDialogTextSize::ProcessAccess(DWORD access)
{
    if (m_pSize)
        m_pSize->setEnabled((access & 1) == 0);
}

// ---- CDialogStaticTBitmap ---------------------------------------------------------------

CDialogStaticTBitmap::CDialogStaticTBitmap(CStaticTBitmapProp& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogStaticTBitmap::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    m_pImage = AddImageRow(*this, layout, pPage, tr("Image Tag"), IDC_IMAGE, IDC_IMAGE_BROWSE);
    layout->addStretch(1);
}

bool CDialogStaticTBitmap::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // When a bitmap item exists its tag is the one shown; the owner's own image tag is the
    // fallback.
    const CStaticBitmapObjData* item = m_Owner.m_pStaticBitmapItem;
    m_pImage->setText(ToQString(item ? item->m_strBitmap : m_Owner.m_strImageTag));
    SetModified(false);
    return true;
}

bool CDialogStaticTBitmap::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const CString image = FromQString(m_pImage->text());
    // An empty tag fails the update before the owner is written, so the previous image tag stays.
    if (image.IsEmpty())
        return false;
    m_Owner.m_strImageTag = image;
    return true;
}

// ---- CDialogDynamicTBitmap --------------------------------------------------------------

CDialogDynamicTBitmap::CDialogDynamicTBitmap(CDynamicTBitmapProp& owner)
    : CAttrimonPage(owner), m_Owner(owner), m_Picker(*this, IDC_POINT, IDC_POINT_BROWSE, IDC_NEW_POINT)
{
}

void CDialogDynamicTBitmap::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    AddPicker(layout, m_Picker, pPage, tr("Point"));
    m_pImages[0] = AddImageRow(*this, layout, pPage, tr("Image 0"), IDC_IMAGE0, IDC_IMAGE0_BROWSE);
    m_pImages[1] = AddImageRow(*this, layout, pPage, tr("Image 1"), IDC_IMAGE1, IDC_IMAGE1_BROWSE);
    layout->addStretch(1);
}

bool CDialogDynamicTBitmap::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // Without an item the picker and both image edits keep what they hold.
    if (const CDynamicBitmapObjData* item = m_Owner.m_pDynamicBitmapItem) {
        m_Picker.SetTag(item->m_strPointTag);
        // The first two entries of the list supply image 0 and image 1, in that order. GetNext
        // returns the current entry and moves pos on, and pos becomes null at the end, so a list
        // with one entry leaves the second edit empty.
        POSITION pos = item->m_lstItems.GetHeadPosition();
        for (QLineEdit* edit : m_pImages)
            edit->setText(pos ? ToQString(item->m_lstItems.GetNext(pos)->m_strBitmap) : QString());
    }
    SetModified(false);
    return true;
}

bool CDialogDynamicTBitmap::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const CString point = m_Picker.GetTag();
    const CString image0 = FromQString(m_pImages[0]->text());
    const CString image1 = FromQString(m_pImages[1]->text());
    // The point and both images are required together, and SetStates is reached with all three or
    // not at all.
    if (point.IsEmpty() || image0.IsEmpty() || image1.IsEmpty())
        return false;
    m_Owner.SetStates(point, image0, image1);
    return true;
}

// ---- CDialogTouchBargraph ---------------------------------------------------------------

CDialogTouchBargraph::CDialogTouchBargraph(CTouchBargraphProp& owner)
    : CAttrimonPage(owner), m_Owner(owner), m_Picker(*this, IDC_POINT, IDC_POINT_BROWSE, IDC_NEW_POINT)
{
}

void CDialogTouchBargraph::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    AddPicker(layout, m_Picker, pPage, tr("Point"));
    auto* style = new QGroupBox(tr("Style"), pPage);
    auto* styles = new QHBoxLayout(style);
    auto* group = new QButtonGroup(this);
    m_pLeftToRight = new QRadioButton(QStringLiteral("\u2192 \u2590\u2588\u2588\u2591"), style);
    m_pLeftToRight->setObjectName(ControlName(IDC_LEFT_TO_RIGHT));
    m_pLeftToRight->setToolTip(tr("The bar grows from left to right"));
    m_pBottomToTop = new QRadioButton(QStringLiteral("\u2191 \u2584\u2586\u2588"), style);
    m_pBottomToTop->setObjectName(ControlName(IDC_BOTTOM_TO_TOP));
    m_pBottomToTop->setToolTip(tr("The bar grows from bottom to top"));
    group->addButton(m_pLeftToRight);
    group->addButton(m_pBottomToTop);
    styles->addWidget(m_pLeftToRight);
    styles->addWidget(m_pBottomToTop);
    styles->addStretch(1);
    layout->addWidget(style);
    m_pBorder = new QCheckBox(tr("Show border"), pPage);
    m_pBorder->setObjectName(ControlName(IDC_SHOW_BORDER));
    layout->addWidget(m_pBorder);
    layout->addStretch(1);
    // One group signal covers both directions and reports clicks alone. The border's toggled
    // signal below also fires for setChecked, which is why UpdatePage clears the modified flag
    // after setting the box.
    connect(group, &QButtonGroup::idClicked, this, [this] { SetModified(); });
    connect(m_pBorder, &QCheckBox::toggled, this, [this] { SetModified(); });
}

// A stored style other than eBottomToTop is shown as left to right, so one of the two buttons is
// checked after loading. UpdateProperties then stores one of these two styles, and any non-zero
// border flag comes back as 1.
bool CDialogTouchBargraph::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_Owner.m_strPointTag);
    m_pBorder->setChecked(m_Owner.m_bShowBorder != 0);
    (m_Owner.m_nBarStyle != CTouchBargraphProp::eBottomToTop ? m_pLeftToRight : m_pBottomToTop)->setChecked(true);
    SetModified(false);
    return true;
}

bool CDialogTouchBargraph::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const CString tag = m_Picker.GetTag();
    // Refused before the first assignment, so the owner keeps its tag, border and style together.
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    m_Owner.m_strPointTag = tag;
    m_Owner.m_bShowBorder = m_pBorder->isChecked() ? 1 : 0;
    m_Owner.m_nBarStyle = m_pLeftToRight->isChecked() ? CTouchBargraphProp::eLeftToRight : CTouchBargraphProp::eBottomToTop;
    return true;
}

// ---- CDialogTouchBorder -----------------------------------------------------------------

CDialogTouchBorder::CDialogTouchBorder(CTouchBorderProp& owner) : CAttrimonPage(owner), m_Owner(owner) {}

void CDialogTouchBorder::BuildControls(QWidget* pPage)
{
    QVBoxLayout* layout = PageColumn(pPage);
    m_pStyle = new QComboBox(pPage);
    m_pStyle->setObjectName(ControlName(IDC_STYLE));
    // The index is the stored style, 0 for a border and 1 for none, so the order of these entries
    // must not change.
    m_pStyle->addItems({tr("Show border"), tr("No borders")});
    auto* label = new QLabel(tr("Style"), pPage);
    label->setBuddy(m_pStyle);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pStyle);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(m_pStyle, &QComboBox::activated, this, [this] { SetModified(); });
}

bool CDialogTouchBorder::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // A stored style of 2 or more has no entry and selects nothing. UpdateProperties skips the
    // assignment for index -1, so opening and saving the page leaves such a value intact.
    m_pStyle->setCurrentIndex(m_Owner.m_byBorderStyle < m_pStyle->count() ? m_Owner.m_byBorderStyle : -1);
    SetModified(false);
    return true;
}

bool CDialogTouchBorder::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // A stored style the list does not offer stays as it is.
    if (m_pStyle->currentIndex() >= 0)
        m_Owner.m_byBorderStyle = static_cast<BYTE>(m_pStyle->currentIndex());
    return true;
}
