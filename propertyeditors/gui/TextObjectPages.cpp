// CDialogStaticText, CDialogPointInfo and CDialogButton.
#include "TextObjectPages.h"

#include "database/KSDB.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Edits the three text-bearing objects of a screen: fixed text, the display of a database point,
// and a button. The fixed-text page writes each change straight into its record. The point and
// button pages load theirs in UpdatePage, keep the edits in the controls, and store them in
// UpdateProperties once every check has passed. On the point page each change of tag, display
// kind, width or format leads to RefreshPreview, which draws a sample from the current controls.
// The button page holds its three colours in an array of its own until they are stored.
constexpr int kTagWidth = 20;  // the tag-name column

// Puts the widgets side by side. The trailing stretch takes up spare width, so they stay at the
// left; callers pass false to let the widgets fill the row.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    if (stretch)
        row->addStretch(1);
    return row;
}

QHBoxLayout* SpinRow(const CEditSpin& spin)
{
    auto* row = new QHBoxLayout;
    // No gap, so that the edit and its arrows read as one control.
    row->setSpacing(0);
    row->addWidget(spin.m_pEdit);
    row->addWidget(spin.m_pSpin);
    row->addStretch(1);
    return row;
}

}  // namespace

// ---- CDialogStaticText --------------------------------------------------------------

CDialogStaticText::CDialogStaticText(CPropStaticText& owner) : CAttrimonPage(owner), m_pText(&owner.m_Value) {}

void CDialogStaticText::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* label = new QLabel(tr("Text"), pPage);
    m_pEdit = Named(new QLineEdit(pPage), IDC_TEXT);
    QFont editFont(QStringLiteral("Arial"));
    editFont.setPixelSize(16);
    m_pEdit->setFont(editFont);
    label->setBuddy(m_pEdit);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    layout->addWidget(Named(new QLabel(tr("Add Symbol Within Text (compatible with most fonts)..."), pPage),
                            IDC_SYMBOL_CAPTION));
    m_pSymbols = Named(new QListWidget(pPage), IDC_SYMBOLS);
    m_pSymbols->setFlow(QListView::LeftToRight);
    m_pSymbols->setWrapping(false);
    m_pSymbols->setFixedHeight(76);
    m_pSymbols->setMinimumWidth(320);
    QFont symbolFont(QStringLiteral("Arial"));
    symbolFont.setPixelSize(32);
    symbolFont.setWeight(QFont::Thin);
    m_pSymbols->setFont(symbolFont);
    for (int code = 128; code <= 255; ++code) {
        // Each code becomes a one-character string in the program's 8-bit text and is then
        // converted for display, so the list shows the same character that AddSymbol will store.
        auto* item = new QListWidgetItem(ToQString(CString(static_cast<char>(code), 1)), m_pSymbols);
        // The number is kept with the item, so a double click does not have to turn the shown
        // character back into a code.
        item->setData(Qt::UserRole, code);
    }
    layout->addWidget(m_pSymbols);
    layout->addStretch(1);
    // The text lives in the value: every change goes there at once.
    m_pEdit->setText(ToQString(m_pText->m_strText));
    // textChanged carries every change into the record, including changes made by code. textEdited
    // below comes from the user's typing only and is therefore the one that marks the page as
    // modified.
    connect(m_pEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_pText->m_strText = FromQString(text);
    });
    connect(m_pEdit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_pSymbols, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddSymbol(item->data(Qt::UserRole).toInt()); });
}

// Appends the character to the end of the stored text, wherever the cursor stands. Codes outside
// 128 to 255, the range the list offers, are ignored.
void CDialogStaticText::AddSymbol(int code)
{
    if (code < 128 || code > 255)
        return;
    m_pText->m_strText += CString(static_cast<char>(code), 1);
    // The record already holds the new text. With the signals blocked, textChanged does not write
    // the converted text over it, and SetModified is called by hand instead.
    QSignalBlocker block(m_pEdit);
    m_pEdit->setText(ToQString(m_pText->m_strText));
    SetModified();
}

// ---- CDialogPointInfo ---------------------------------------------------------------

CDialogPointInfo::CDialogPointInfo(CPropPointInfo& owner)
    : CAttrimonPage(owner), m_pInfo(&owner.m_Value), m_Picker(*this, IDC_TAG)
{
    // Both callbacks use controls that BuildControls creates, so they must not run before the page
    // is built. After a point is chosen the defaults come first, because the preview reads the
    // width and precision they set.
    m_Picker.onTagChanged = [this] { RefreshPreview(); };
    m_Picker.onPointChosen = [this] {
        SetDefaultsFromPoint();
        RefreshPreview();
    };
}

void CDialogPointInfo::BuildControls(QWidget* pPage)
{
    auto* grid = new QGridLayout(pPage);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(8);
    m_Picker.Build(pPage);
    m_Picker.Edit()->setMaxLength(kTagWidth);
    m_pAttribute = Named(new QComboBox(pPage), IDC_ATTRIBUTE);
    // Shared by the spin edits and the check boxes: any change marks the page and redraws the
    // sample.
    const auto changed = [this] {
        SetModified();
        RefreshPreview();
    };
    m_Width.Build(pPage, IDC_WIDTH, IDC_WIDTH_SPIN, 1, kMaxWidth, this, changed);
    m_Precision.Build(pPage, IDC_PRECISION, IDC_PRECISION_SPIN, 0, 10, this, changed);
    m_pPrecisionLabel = Named(new QLabel(tr("Precision"), pPage), IDC_PRECISION_LABEL);
    m_pLeadingZero = Named(new QCheckBox(tr("Leading Zero"), pPage), IDC_LEADING_ZERO);
    m_pPassword = Named(new QCheckBox(tr("Password Field"), pPage), IDC_PASSWORD);
    m_pNoDriveOut = Named(new QCheckBox(tr("Disable Driveout"), pPage), IDC_NO_DRIVEOUT);
    m_pPreview = Named(new QLabel(pPage), IDC_PREVIEW);
    m_pPreview->setFrameShape(QFrame::StyledPanel);
    m_pPreview->setMinimumWidth(220);

    grid->addWidget(new QLabel(tr("Point"), pPage), 0, 0);
    grid->addLayout(Row({m_Picker.Edit(), m_Picker.BrowseButton(), m_Picker.NewPointButton()}, false), 0, 1);
    grid->addWidget(new QLabel(tr("Display"), pPage), 1, 0);
    grid->addLayout(Row({m_pAttribute}), 1, 1);
    grid->addWidget(new QLabel(tr("Width"), pPage), 2, 0);
    grid->addLayout(SpinRow(m_Width), 2, 1);
    grid->addWidget(m_pPrecisionLabel, 3, 0);
    grid->addLayout(SpinRow(m_Precision), 3, 1);
    grid->addWidget(m_pLeadingZero, 4, 1);
    grid->addWidget(m_pPassword, 5, 1);
    grid->addWidget(m_pNoDriveOut, 6, 1);
    grid->addWidget(new QLabel(tr("Preview"), pPage), 7, 0);
    grid->addWidget(m_pPreview, 7, 1);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);

    // activated comes from the user's choice only, not from setCurrentIndex, so UpdatePage has to
    // call ApplyAttributeRule itself.
    connect(m_pAttribute, &QComboBox::activated, this, [this] {
        SetModified();
        ApplyAttributeRule();
    });
    for (QCheckBox* box : {m_pLeadingZero, m_pPassword, m_pNoDriveOut})
        connect(box, &QCheckBox::clicked, this, changed);
}

bool CDialogPointInfo::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    {
        QSignalBlocker block(m_pAttribute);
        m_pAttribute->clear();
        // The order is part of the data: the combo index is compared with the display kinds and
        // stored as m_nDisplayKind, so the entries must stay in the order of that enum.
        for (UINT id : {IDS_ATTRIB_VALUE, IDS_ATTRIB_MESSAGE, IDS_ATTRIB_TAG})
            m_pAttribute->addItem(ToQString(AttrimonString(id)));
        const LONG kind = m_pInfo->m_nDisplayKind;
        // An unknown kind leaves the combo without a choice; UpdateProperties then keeps the
        // stored kind.
        m_pAttribute->setCurrentIndex(kind >= 0 && kind <= 2 ? static_cast<int>(kind) : -1);
    }
    m_Width.SetRange(1, kMaxWidth);
    m_Precision.SetRange(0, 10);
    m_Picker.SetTag(m_pInfo->m_strPointTag);
    m_Width.Show(m_pInfo->m_wWidth);
    // Precision has meaning for values only, so the other kinds start at 0 instead of showing a
    // stored number.
    m_Precision.Show(m_pInfo->m_nDisplayKind == CWinPropPointInfo::eValue ? m_pInfo->m_wPrecision : 0);
    m_pLeadingZero->setChecked(m_pInfo->m_bLeadingZero != 0);
    m_pPassword->setChecked(m_pInfo->m_bPasswordField != 0);
    m_pNoDriveOut->setChecked(m_pInfo->m_bDisableDriveOut != 0);
    // Finish depends on the same condition that UpdateProperties insists on: a point tag must be
    // present.
    AllowFinish(!m_Picker.GetTag().IsEmpty());
    // Comes last because it also redraws the preview, which needs the width, precision and check
    // boxes filled in above.
    ApplyAttributeRule();
    return true;
}

// Shows only the controls that suit the chosen kind: precision, leading zero and password for a
// value, the driveout box for all but the name. Hidden controls keep their contents, and
// UpdateProperties still reads them.
void CDialogPointInfo::ApplyAttributeRule()
{
    const int kind = m_pAttribute->currentIndex();
    const bool value = kind == CWinPropPointInfo::eValue;
    m_pNoDriveOut->setVisible(kind != CWinPropPointInfo::eName);
    // The casts give the list a single element type; a braced list of different pointer types
    // cannot be deduced in a range for.
    for (QWidget* control : {static_cast<QWidget*>(m_pPrecisionLabel), static_cast<QWidget*>(m_Precision.m_pEdit),
                             static_cast<QWidget*>(m_Precision.m_pSpin), static_cast<QWidget*>(m_pLeadingZero),
                             static_cast<QWidget*>(m_pPassword)})
        control->setVisible(value);
    RefreshPreview();
}

// Builds a sample longer than needed and cuts it to the width at the end. An empty or unreadable
// edit counts as 0, which leaves the preview blank.
void CDialogPointInfo::RefreshPreview()
{
    // Negative numbers are raised to 0 because QString::left returns the whole string for a
    // negative length.
    const long width = std::max(0L, ReadInteger(m_Width.m_pEdit).value_or(0));
    const long precision = std::max(0L, ReadInteger(m_Precision.m_pEdit).value_or(0));
    QString sample;
    switch (m_pAttribute->currentIndex()) {
    case CWinPropPointInfo::eValue: {
        sample = QString(32, '9');
        if (precision > 0) {
            const QString whole = m_pLeadingZero->isChecked() ? QString(30, '0') + '9' : QString(32, '9');
            // The decimals and the point are taken off the width first. Width 7 with precision 2
            // leaves 4 digits: 9999.99, or 0009.99 with leading zeros. Width 2 with precision 2
            // leaves none, and the final cut turns .99 into .9.
            const long digits = std::max(0L, width - precision - 1);
            sample = whole.right(static_cast<int>(digits)) + '.' + QString(32, '9').left(static_cast<int>(precision));
        }
        break;
    }
    case CWinPropPointInfo::eText:
        sample = QString(32, 'M');
        break;
    case CWinPropPointInfo::eName:
        sample = m_Picker.Edit()->text();
        break;
    default:
        break;
    }
    m_pPreview->setText(sample.left(static_cast<int>(width)));
}

// Proposes a width, and for floats a precision, from the type of the chosen point, replacing what
// the edits held. If the point cannot be looked up, the edits stay as they are.
void CDialogPointInfo::SetDefaultsFromPoint()
{
    CKSPointRec point;
    if (!m_Picker.LookUpPoint(point))
        return;
    // Anything but a value is sized by the point's string length, whatever its data type.
    if (m_pAttribute->currentIndex() != CWinPropPointInfo::eValue) {
        m_Width.Show(static_cast<long>(point.m_StringLength));
        return;
    }
    switch (point.GetDataType()) {
    case CKSPointRec::eBit:
        m_Width.Show(1);
        break;
    case CKSPointRec::e16Unsigned:
    case CKSPointRec::e16Signed:
    case CKSPointRec::e32Unsigned:
    case CKSPointRec::e32Signed:
        m_Width.Show(5);
        break;
    case CKSPointRec::eFloat:
        // Seven characters with two decimals give four digits before the point, as in 9999.99.
        m_Width.Show(7);
        m_Precision.Show(2);
        break;
    case CKSPointRec::eText:
    case CKSPointRec::ePackedText:
        m_Width.Show(static_cast<long>(point.m_StringLength));
        break;
    default:
        break;
    }
}

// Checks in the order tag, width, precision and stops at the first refusal. The record is written
// only after the last check, so a refused page leaves it unchanged.
bool CDialogPointInfo::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const CString tag = m_Picker.GetTag();
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    long width = 0;
    // Zero is let through here so that it gets its own message below. The upper bound keeps the
    // number within the 16-bit field.
    if (!CheckInteger(*this, m_Width.m_pEdit, 0, 65535, width))
        return false;
    if (width == 0)
        return Refuse(m_Width.m_pEdit, AttrimonString(IDS_WIDTH_ZERO));
    if (width > kMaxWidth) {
        CString text;
        // The message is given kMaxWidth + 1, the smallest width that is refused.
        text.Format(AttrimonString(IDS_WIDTH_TOO_BIG), kMaxWidth + 1);
        return Refuse(m_Width.m_pEdit, text);
    }
    long precision = 0;
    if (!CheckInteger(*this, m_Precision.m_pEdit, 0, 65535, precision))
        return false;
    // Without a choice in the combo the index is -1, which must not replace the stored kind.
    if (m_pAttribute->currentIndex() >= 0)
        m_pInfo->m_nDisplayKind = m_pAttribute->currentIndex();
    m_pInfo->m_strPointTag = tag;
    m_pInfo->m_wWidth = static_cast<WORD>(width);
    m_pInfo->m_wPrecision = static_cast<WORD>(precision);
    m_pInfo->m_bLeadingZero = m_pLeadingZero->isChecked() ? 1 : 0;
    m_pInfo->m_bPasswordField = m_pPassword->isChecked() ? 1 : 0;
    m_pInfo->m_bDisableDriveOut = m_pNoDriveOut->isChecked() ? 1 : 0;
    return true;
}

// ---- CDialogButton ---------------------------------------------------------------

CDialogButton::CDialogButton(CPropButton& owner) : CAttrimonPage(owner), m_pButton(&owner.m_Value) {}

void CDialogButton::BuildControls(QWidget* pPage)
{
    auto* grid = new QGridLayout(pPage);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(8);
    const auto modified = [this] { SetModified(); };
    m_pLabel = Named(new QLineEdit(pPage), IDC_LABEL);
    m_pWidth = Named(new CDigitsEdit(pPage), IDC_WIDTH);
    m_pHeight = Named(new CDigitsEdit(pPage), IDC_HEIGHT);
    for (QLineEdit* edit : {m_pWidth, m_pHeight})
        edit->setFixedWidth(60);
    m_Bevel.Build(pPage, IDC_BEVEL, IDC_BEVEL_SPIN, 0, 100, this, modified);
    m_pBorder = Named(new QCheckBox(tr("Border"), pPage), IDC_BORDER);
    grid->addWidget(new QLabel(tr("Label"), pPage), 0, 0);
    grid->addWidget(m_pLabel, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Width"), pPage), 1, 0);
    grid->addLayout(Row({m_pWidth}), 1, 1);
    grid->addWidget(new QLabel(tr("Height"), pPage), 2, 0);
    grid->addLayout(Row({m_pHeight}), 2, 1);
    grid->addWidget(new QLabel(tr("Bevel Size"), pPage), 3, 0);
    grid->addLayout(SpinRow(m_Bevel), 3, 1);
    grid->addWidget(m_pBorder, 4, 1);

    auto* colours = new QGroupBox(tr("Colours"), pPage);
    auto* colourGrid = new QGridLayout(colours);
    // The three tables run in step: text, button, busy. m_ColourBoxes, m_Swatches and m_Colours
    // use the same index, and UpdatePage and UpdateProperties rely on that order.
    const UINT boxIds[] = {IDC_TEXT_COLOUR, IDC_BUTTON_COLOUR, IDC_BUSY_COLOUR};
    const UINT swatchIds[] = {IDC_TEXT_SWATCH, IDC_BUTTON_SWATCH, IDC_BUSY_SWATCH};
    const QString texts[] = {tr("Text Colour"), tr("Button Colour"), tr("Busy Colour")};
    for (int i = 0; i < 3; ++i) {
        m_ColourBoxes[i] = Named(new QCheckBox(texts[i], colours), boxIds[i]);
        m_Swatches[i] = Named(new CCanvasCell(colours), swatchIds[i]);
        m_Swatches[i]->setFixedSize(64, 22);
        // The index is captured by value because the loop variable is gone by the time the swatch
        // is clicked.
        m_Swatches[i]->clicked = [this, i] { OnSwatch(i); };
        colourGrid->addWidget(m_ColourBoxes[i], i, 0);
        colourGrid->addWidget(m_Swatches[i], i, 1);
        // Ticking a colour has to repaint as well, since Repaint decides from the boxes which
        // swatches are visible.
        connect(m_ColourBoxes[i], &QCheckBox::clicked, this, [this] {
            SetModified();
            Repaint();
        });
    }
    colourGrid->setColumnStretch(2, 1);
    grid->addWidget(colours, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);
    for (QLineEdit* edit : {m_pLabel, m_pWidth, m_pHeight})
        connect(edit, &QLineEdit::textEdited, this, modified);
    connect(m_pBorder, &QCheckBox::clicked, this, modified);
}

bool CDialogButton::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_pLabel->setText(ToQString(m_pButton->m_strText));
    m_pWidth->setText(QString::number(m_pButton->m_wWidth));
    m_pHeight->setText(QString::number(m_pButton->m_wHeight));
    m_Bevel.SetRange(0, 100);
    m_Bevel.Show(m_pButton->m_wBevelSize);
    // A working copy: swatch clicks change only this array, and the record gets the colours in
    // UpdateProperties.
    m_Colours = {m_pButton->m_ColourText, m_pButton->m_ColourButton, m_pButton->m_ColourBusy};
    m_pBorder->setChecked(m_pButton->m_bBorder);
    m_ColourBoxes[0]->setChecked(m_pButton->m_bTextColour);
    m_ColourBoxes[1]->setChecked(m_pButton->m_bButtonColour);
    m_ColourBoxes[2]->setChecked(m_pButton->m_bBusyColour);
    // setChecked does not emit clicked, so the swatches have to be brought in line with the boxes
    // here.
    Repaint();
    return true;
}

// Shows a swatch only while its box is ticked. The colour stays in m_Colours when the box is
// cleared, so ticking it again brings back the same colour.
void CDialogButton::Repaint()
{
    for (size_t i = 0; i < m_Swatches.size(); ++i) {
        m_Swatches[i]->setVisible(m_ColourBoxes[i]->isChecked());
        m_Swatches[i]->SetColour(m_Colours[i]);
    }
}

void CDialogButton::OnSwatch(int index)
{
    COLORREF colour = 0;  // the dialog opens on black
    // On cancel the local colour is dropped; the swatch keeps its old colour and the page is not
    // marked as modified.
    if (GetUiServices().ColourDialog(colour)) {
        m_Colours[static_cast<size_t>(index)] = colour;
        SetModified();
    }
    Repaint();
}

// A value out of range keeps the sheet open with its message, so the other edits
// on the page are not lost behind a sheet that reported success.
bool CDialogButton::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    const QString label = m_pLabel->text();
    if (label.size() > kMaxLabel) {
        CString text;
        text.Format("Enter no more than %d characters.", kMaxLabel);
        return Refuse(m_pLabel, text);
    }
    long width = 0, height = 0, bevel = 0;
    // The checks stop at the first edit that fails, so the user gets one message at a time. The
    // limits also make the casts to WORD below lossless.
    if (!CheckInteger(*this, m_pWidth, 0, 640, width) || !CheckInteger(*this, m_pHeight, 0, 480, height) ||
        !CheckInteger(*this, m_Bevel.m_pEdit, 0, 100, bevel))
        return false;
    m_pButton->m_strText = FromQString(label);
    m_pButton->m_wWidth = static_cast<WORD>(width);
    m_pButton->m_wHeight = static_cast<WORD>(height);
    m_pButton->m_wBevelSize = static_cast<WORD>(bevel);
    // All three colours are stored, including those whose box is clear; the flags below record
    // separately which boxes were ticked.
    m_pButton->m_ColourText = m_Colours[0];
    m_pButton->m_ColourButton = m_Colours[1];
    m_pButton->m_ColourBusy = m_Colours[2];
    m_pButton->m_bBorder = m_pBorder->isChecked();
    m_pButton->m_bTextColour = m_ColourBoxes[0]->isChecked();
    m_pButton->m_bButtonColour = m_ColourBoxes[1]->isChecked();
    m_pButton->m_bBusyColour = m_ColourBoxes[2]->isChecked();
    return true;
}
