// CDialogTrend, CDialogBarGraph, CDialogAlarm, CDialogMeter and CDialogWebBrowser.
#include "DataObjectPages.h"

#include "propertyeditors/AttrimonStrings.h"
#include "qtui/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Builds and runs the pages for trends, bar graphs, alarm and event logs, meters and the web
// browser. BuildControls creates the widgets, UpdatePage copies the stored value into them, and
// UpdateProperties reads them back. The trend and bar graph pages check every number before they
// store the first one, so a refusal leaves the value unchanged. Handlers listen to signals that
// only the person's actions raise, so loading a value does not mark a page as modified. Trend
// times are stored in seconds and shown as a count and a unit, which STrendTime works out.
const char* const kUnits[] = {"Seconds", "Minutes", "Hours"};

// The connection ends when `context` is destroyed. The page is captured by reference, so `context`
// must not outlive it; the callers pass the page itself for both.
QLineEdit* SizeEdit(QWidget* parent, UINT id, QObject* context, CKSQtPage& page)
{
    auto* edit = Named(new QLineEdit(parent), id);
    edit->setFixedWidth(60);
    QObject::connect(edit, &QLineEdit::textEdited, context, [&page] { page.SetModified(); });
    return edit;
}

// A sample of the bar graph style in a small cell: the frame, and the bar as
// it grows in that style.
void PaintBarStyle(CPixelCanvas& canvas, int style)
{
    const int w = canvas.Width(), h = canvas.Height();
    canvas.FillRect(RECT{0, 0, w, h}, RGB(255, 255, 255));
    canvas.FrameRect(RECT{0, 0, w, h}, RGB(0, 0, 0));
    const COLORREF bar = RGB(0, 0, 160);
    // A fixed margin of 3 pixels on the sides along the bar, not a third of the cell.
    const int third = 3;
    switch (style) {
    // In the 28 by 28 cell of the bar graph page this is the rectangle (3, 14, 25, 27): the lower
    // half, resting on the bottom frame line. Style 1 hangs from the top instead.
    case 0: canvas.FillRect(RECT{third, h / 2, w - third, h - 1}, bar); break;
    case 1: canvas.FillRect(RECT{third, 1, w - third, h / 2}, bar); break;
    // Centred between top and bottom: with a height of 28 the bar runs from 7 to 21.
    case 2: canvas.FillRect(RECT{third, h / 4, w - third, h - h / 4}, bar); break;
    // Styles 3 and 4 lie on their side, starting from the left and the right frame line.
    case 3: canvas.FillRect(RECT{1, third, w / 2, h - third}, bar); break;
    case 4: canvas.FillRect(RECT{w / 2, third, w - 1, h - third}, bar); break;
    // Centred between left and right; this branch also takes any style number above 4.
    default: canvas.FillRect(RECT{w / 4, third, w - w / 4, h - third}, bar); break;
    }
}

void CheckOnly(std::initializer_list<QRadioButton*> buttons, QRadioButton* checked)
{
    // An auto-exclusive button that is checked cannot be unchecked by itself, so the flag is
    // lifted for the change and then put back. Every button is set explicitly, and a null
    // `checked` clears them all.
    for (QRadioButton* button : buttons) {
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(button == checked);
        button->setAutoExclusive(exclusive);
    }
}

}  // namespace

// ---- STrendTime ---------------------------------------------------------------------

STrendTime STrendTime::FromSeconds(LONG seconds)
{
    // Takes the largest unit that fits at least once: 7200 becomes 2 hours, 300 becomes 5 minutes
    // and 45 stays 45 seconds. The division is whole, so 90 shows as 1 minute.
    if (seconds >= 3600)
        return {seconds / 3600, eHours};
    if (seconds >= 60)
        return {seconds / 60, eMinutes};
    return {seconds, eSeconds};
}

// The factors match the thresholds of FromSeconds; any value other than hours or minutes counts as
// seconds.
LONG STrendTime::UnitSeconds(EUnit unit) { return unit == eHours ? 3600 : unit == eMinutes ? 60 : 1; }

// Names the system tag for a unit, with seconds as the fallback. The trend page passes the unit of
// its sample time.
const char* STrendTime::TimeTag(EUnit unit)
{
    return unit == eHours ? "SYS__CK_HOURS" : unit == eMinutes ? "SYS__CK_MINUTES" : "SYS__CK_SECONDS";
}

// ---- CDialogTrend -------------------------------------------------------------------

CDialogTrend::CDialogTrend(CPropTrend& owner)
    : CAttrimonPage(owner), m_pTrend(&owner.m_Value), m_Point(*this), m_Reset(*this, IDC_RESET)
{
    // Both pickers share this rule, which looks at the trend point alone. Editing the reset tag
    // therefore cannot allow Finish while the trend point is still empty, and an empty reset tag
    // does not hold it back.
    const auto finish = [this] { return !m_Point.GetTag().IsEmpty(); };
    m_Point.finishAllowed = finish;
    m_Reset.finishAllowed = finish;
}

void CDialogTrend::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Point, tr("Point")));
    layout->addLayout(PointTagRow(pPage, m_Reset, tr("Reset")));
    // The page has two pickers, so the buttons of the second get ids of their own to be told apart
    // from the first one's.
    Named(m_Reset.BrowseButton(), IDC_RESET_BROWSE);
    Named(m_Reset.NewPointButton(), IDC_RESET_NEW);

    auto* size = new QGroupBox(tr("Size"), pPage);
    auto* sizeRow = new QHBoxLayout(size);
    m_pWidth = SizeEdit(size, IDC_WIDTH, this, *this);
    m_pHeight = SizeEdit(size, IDC_HEIGHT, this, *this);
    sizeRow->addWidget(new QLabel(tr("Width"), size));
    sizeRow->addWidget(m_pWidth);
    sizeRow->addSpacing(12);
    sizeRow->addWidget(new QLabel(tr("Height"), size));
    sizeRow->addWidget(m_pHeight);
    sizeRow->addStretch(1);
    layout->addWidget(size);

    auto* timing = new QGridLayout;
    // The edit and the combo box are passed as references to pointers, so each call fills the
    // page's own members as well as placing the row.
    const auto timeRow = [&](int row, const QString& text, QLineEdit*& count, UINT countId, QComboBox*& unit, UINT unitId) {
        count = SizeEdit(pPage, countId, this, *this);
        unit = Named(new QComboBox(pPage), unitId);
        // activated is raised by the person's choice only, not when UpdatePage fills the list and
        // selects an entry.
        connect(unit, &QComboBox::activated, this, [this] { SetModified(); });
        timing->addWidget(new QLabel(text, pPage), row, 0);
        timing->addWidget(count, row, 1);
        timing->addWidget(unit, row, 2);
    };
    timeRow(0, tr("Taking samples every..."), m_pSampleCount, IDC_SAMPLE_COUNT, m_pSampleUnit, IDC_SAMPLE_UNIT);
    timeRow(1, tr("Sample over a period of..."), m_pPeriodCount, IDC_PERIOD_COUNT, m_pPeriodUnit, IDC_PERIOD_UNIT);
    timing->setColumnStretch(3, 1);
    layout->addLayout(timing);
    m_pDynamicScale = Named(new QCheckBox(tr("Using a dynamic scale"), pPage), IDC_DYNAMIC_SCALE);
    connect(m_pDynamicScale, &QCheckBox::clicked, this, [this] { SetModified(); });
    layout->addWidget(m_pDynamicScale);
    layout->addStretch(1);
    // Before the value is loaded: no tags, no size, one sample over 60.
    m_pWidth->setText("0");
    m_pHeight->setText("0");
    m_pSampleCount->setText("1");
    m_pPeriodCount->setText("60");
}

bool CDialogTrend::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Point.SetTag(m_pTrend->m_strTrendPoint);
    m_Reset.SetTag(m_pTrend->m_strResetPoint);
    m_pWidth->setText(QString::number(m_pTrend->m_wWidth));
    m_pHeight->setText(QString::number(m_pTrend->m_wHeight));
    const auto show = [](LONG seconds, QLineEdit* count, QComboBox* unit) {
        // The list is filled on every load, so it is emptied first; otherwise a second UpdatePage
        // would list the units twice.
        unit->clear();
        for (const char* text : kUnits)
            unit->addItem(QString::fromLatin1(text));
        const STrendTime time = STrendTime::FromSeconds(seconds);
        count->setText(QString::number(time.count));
        // The unit is used directly as the list index, so the order of kUnits must follow the
        // values of EUnit.
        unit->setCurrentIndex(time.unit);
    };
    // m_nInterval is the whole period shown, and m_nSampleRate is the time between two samples.
    // With 7200 and 300 the page shows a period of 2 hours sampled every 5 minutes.
    show(m_pTrend->m_nInterval, m_pPeriodCount, m_pPeriodUnit);
    show(m_pTrend->m_nSampleRate, m_pSampleCount, m_pSampleUnit);
    m_pDynamicScale->setChecked(m_pTrend->m_dwDynamicScale != 0);
    return true;
}

bool CDialogTrend::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    long width = 0, height = 0, samples = 0, period = 0;
    // The checks run in order and stop at the first that fails. The limit of 65535 lets width and
    // height fit a WORD without loss; both counts must lie between 1 and 59.
    if (!CheckInteger(*this, m_pWidth, 0, 65535, width) || !CheckInteger(*this, m_pHeight, 0, 65535, height) ||
        !CheckInteger(*this, m_pSampleCount, 1, 59, samples) || !CheckInteger(*this, m_pPeriodCount, 1, 59, period))
        return false;
    // An empty list has index -1, which falls back to the first unit, seconds.
    const auto unitOf = [](QComboBox* unit) {
        const int index = unit->currentIndex();
        return static_cast<STrendTime::EUnit>(index >= 0 && index <= 2 ? index : 0);
    };
    const STrendTime sample{static_cast<LONG>(samples), unitOf(m_pSampleUnit)};
    const STrendTime interval{static_cast<LONG>(period), unitOf(m_pPeriodUnit)};
    m_pTrend->m_wWidth = static_cast<WORD>(width);
    m_pTrend->m_wHeight = static_cast<WORD>(height);
    m_pTrend->m_strTrendPoint = m_Point.GetTag();
    m_pTrend->m_strResetPoint = m_Reset.GetTag();
    m_pTrend->m_nInterval = interval.Seconds();
    m_pTrend->m_nSampleRate = sample.Seconds();
    // The time tag follows the unit of the sample time, not of the period: sampling every 5
    // minutes over 2 hours stores "SYS__CK_MINUTES".
    m_pTrend->m_strTimeTag = STrendTime::TimeTag(sample.unit);
    m_pTrend->m_dwDynamicScale = m_pDynamicScale->isChecked() ? 1 : 0;
    return true;
}

// ---- CDialogBarGraph ------------------------------------------------------------------

CDialogBarGraph::CDialogBarGraph(CPropBarGraph& owner) : CAttrimonPage(owner), m_pBar(&owner.m_Value), m_Picker(*this) {}

void CDialogBarGraph::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));
    auto* styles = new QGroupBox(tr("Style"), pPage);
    auto* grid = new QGridLayout(styles);
    for (int i = 0; i < kStyles; ++i) {
        // The ids are counted up from IDC_STYLE_0, so the ids of all styles must be consecutive.
        m_Styles[i] = Named(new QRadioButton(styles), IDC_STYLE_0 + i);
        // Automatic exclusion is switched off so that no style need be checked, as when the stored
        // one is unknown. The click handler below keeps the choice single instead.
        m_Styles[i]->setAutoExclusive(false);
        m_Pictures[i] = new CCanvasCell(styles);
        m_Pictures[i]->setFixedSize(28, 28);
        m_Pictures[i]->setCursor(Qt::ArrowCursor);
        // The index is captured by value because the picture is painted long after this loop has
        // ended.
        m_Pictures[i]->painter = [i](CPixelCanvas& canvas) { PaintBarStyle(canvas, i); };
        // Style i takes columns 2i and 2i + 1, so style 2 has its button in column 4 and its
        // picture in column 5. The column after the last picture takes the spare width.
        grid->addWidget(m_Styles[i], 0, i * 2);
        grid->addWidget(m_Pictures[i], 0, i * 2 + 1);
        connect(m_Styles[i], &QRadioButton::clicked, this, [this, i] {
            // Without automatic exclusion a click on the checked button would uncheck it. Setting
            // every button from the index checks it again and clears the others.
            for (int j = 0; j < kStyles; ++j)
                m_Styles[j]->setChecked(j == i);
            SetModified();
        });
    }
    grid->setColumnStretch(kStyles * 2, 1);
    layout->addWidget(styles);
    auto* sizes = new QGridLayout;
    m_pWidth = SizeEdit(pPage, IDC_WIDTH, this, *this);
    m_pHeight = SizeEdit(pPage, IDC_HEIGHT, this, *this);
    m_pDepth = SizeEdit(pPage, IDC_DEPTH, this, *this);
    sizes->addWidget(new QLabel(tr("Width"), pPage), 0, 0);
    sizes->addWidget(m_pWidth, 0, 1);
    sizes->addWidget(new QLabel(tr("Height"), pPage), 1, 0);
    sizes->addWidget(m_pHeight, 1, 1);
    sizes->addWidget(new QLabel(tr("3D Depth (0 - 48)"), pPage), 2, 0);
    sizes->addWidget(m_pDepth, 2, 1);
    sizes->setColumnStretch(2, 1);
    layout->addLayout(sizes);
    layout->addStretch(1);
}

int CDialogBarGraph::CheckedStyle() const
{
    // The answer -1 means that no style is checked; UpdateProperties then keeps the stored one.
    for (int i = 0; i < kStyles; ++i)
        if (m_Styles[i]->isChecked())
            return i;
    return -1;
}

bool CDialogBarGraph::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_pBar->m_strPointTag);
    m_pWidth->setText(QString::number(m_pBar->m_wWidth));
    m_pHeight->setText(QString::number(m_pBar->m_wHeight));
    m_pDepth->setText(QString::number(m_pBar->m_w3DDepth));
    // A stored style outside the range matches no button and leaves all of them unchecked.
    for (int i = 0; i < kStyles; ++i)
        m_Styles[i]->setChecked(m_pBar->m_nBarStyle == i);
    // Comes after the tag is loaded, because it decides by the picker's text. It has an effect in
    // a wizard only.
    AllowFinish(!m_Picker.GetTag().IsEmpty());
    return true;
}

bool CDialogBarGraph::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    long width = 0, height = 0, depth = 0;
    // Zero passes the range check for the width, so that it reaches the test below and gets a
    // message of its own. A height or depth of zero is accepted.
    if (!CheckInteger(*this, m_pWidth, 0, 65535, width) || !CheckInteger(*this, m_pHeight, 0, 65535, height) ||
        !CheckInteger(*this, m_pDepth, 0, 48, depth))
        return false;
    const CString tag = m_Picker.GetTag();
    // The tag is tested before the width, so with both at fault the person is told about the point
    // first.
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    if (width < 1)
        return Refuse(m_pWidth, AttrimonString(IDS_WIDTH_ZERO));
    // A refusal stores nothing: the sheet puts every value back anyway.
    if (CheckedStyle() >= 0)
        m_pBar->m_nBarStyle = CheckedStyle();
    m_pBar->m_strPointTag = tag;
    m_pBar->m_wWidth = static_cast<WORD>(width);
    m_pBar->m_wHeight = static_cast<WORD>(height);
    m_pBar->m_w3DDepth = static_cast<WORD>(depth);
    return true;
}

// ---- CDialogAlarm ----------------------------------------------------------------------

CDialogAlarm::CDialogAlarm(CPropAlarm& owner) : CAttrimonPage(owner), m_pAlarm(&owner.m_Value) {}

void CDialogAlarm::BuildControls(QWidget* pPage)
{
    auto* layout = new QHBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* left = new QVBoxLayout;
    auto* size = new QGroupBox(tr("Size"), pPage);
    auto* sizeLayout = new QVBoxLayout(size);
    // The order from the largest to the smallest size fixes the indexes of m_Sizes, on which
    // UpdatePage and UpdateProperties rely. A change here must be made in both.
    const std::pair<UINT, QString> sizes[] = {{IDC_FULL, tr("Full Screen")},
                                              {IDC_THREE_QUARTERS, tr("3/4 Screen")},
                                              {IDC_HALF, tr("1/2 Screen")},
                                              {IDC_QUARTER, tr("1/4 Screen")}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // Radio buttons with the same parent exclude each other by themselves. The sizes belong to
        // one group box and the log kinds to another, so the two choices stay independent.
        m_Sizes[i] = Named(new QRadioButton(sizes[i].second, size), sizes[i].first);
        sizeLayout->addWidget(m_Sizes[i]);
        connect(m_Sizes[i], &QRadioButton::clicked, this, [this] { SetModified(); });
    }
    left->addWidget(size);
    auto* kind = new QGroupBox(tr("Log"), pPage);
    auto* kindLayout = new QVBoxLayout(kind);
    m_pAlarmLog = Named(new QRadioButton(tr("Alarm Log"), kind), IDC_ALARM_LOG);
    m_pEventLog = Named(new QRadioButton(tr("Event Log"), kind), IDC_EVENT_LOG);
    kindLayout->addWidget(m_pAlarmLog);
    kindLayout->addWidget(m_pEventLog);
    left->addWidget(kind);
    left->addStretch(1);
    layout->addLayout(left);

    auto* show = new QGroupBox(tr("Columns"), pPage);
    auto* showLayout = new QVBoxLayout(show);
    m_pTag = Named(new QCheckBox(tr("Show Tag"), show), IDC_SHOW_TAG);
    m_pStatus = Named(new QCheckBox(tr("Show Status"), show), IDC_SHOW_STATUS);
    m_pText = Named(new QCheckBox(tr("Show Entry Text"), show), IDC_SHOW_TEXT);
    m_pValue = Named(new QCheckBox(tr("Show Value"), show), IDC_SHOW_VALUE);
    m_pTime = Named(new QCheckBox(tr("Show Time and Date"), show), IDC_SHOW_TIME);
    for (QCheckBox* box : {m_pTag, m_pStatus, m_pText, m_pValue, m_pTime}) {
        showLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    }
    showLayout->addStretch(1);
    layout->addWidget(show, 1);
    // The log kind also decides which columns can be shown, so a click here applies that rule at
    // once.
    for (QRadioButton* button : {m_pAlarmLog, m_pEventLog})
        connect(button, &QRadioButton::clicked, this, [this] {
            SetModified();
            ApplyLogKindRule();
        });
}

bool CDialogAlarm::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    // Rounding to whole percent avoids comparing floats for equality: a stored 0.75 gives 75 and
    // checks the second button. A size such as 0.3 gives 30, which matches none.
    const int percent = static_cast<int>(std::lround(m_pAlarm->m_flSize * 100.0f));
    QRadioButton* size = percent == 100 ? m_Sizes[0] : percent == 75 ? m_Sizes[1] : percent == 50 ? m_Sizes[2]
                       : percent == 25 ? m_Sizes[3] : nullptr;
    // A null size clears all four buttons, which plain setChecked calls could not do in an
    // auto-exclusive set.
    CheckOnly({m_Sizes[0], m_Sizes[1], m_Sizes[2], m_Sizes[3]}, size);
    m_pTag->setChecked(m_pAlarm->m_bShowTag);
    m_pStatus->setChecked(m_pAlarm->m_bShowStatus);
    m_pText->setChecked(m_pAlarm->m_bShowAlarmText);
    m_pValue->setChecked(m_pAlarm->m_bShowValue);
    m_pTime->setChecked(m_pAlarm->m_bShowTimeDate);
    (m_pAlarm->m_bShowEvents ? m_pEventLog : m_pAlarmLog)->setChecked(true);
    // Must follow the loading of the check boxes and of the log kind: it reads the kind and clears
    // boxes that an event log does not offer.
    ApplyLogKindRule();
    return true;
}

void CDialogAlarm::ApplyLogKindRule()
{
    const bool events = m_pEventLog->isChecked();
    // An event log has no value, status or tag column. The boxes are cleared as well as disabled,
    // so UpdateProperties stores false for them without asking for the kind. Going back to the
    // alarm log enables them but does not bring the ticks back.
    for (QCheckBox* box : {m_pValue, m_pStatus, m_pTag}) {
        box->setEnabled(!events);
        if (events)
            box->setChecked(false);
    }
    m_pTime->setEnabled(true);
    m_pText->setEnabled(true);
}

bool CDialogAlarm::UpdateProperties(CKSProperties* pOwner)
{
    if (!pOwner || !GetSafeHwnd())
        return false;
    // The shares stand in the order of m_Sizes, so the third button stores 0.5. With no button
    // checked the loop stores nothing, and an unusual size survives an edit of the other settings.
    const float shares[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (size_t i = 0; i < m_Sizes.size(); ++i)
        if (m_Sizes[i]->isChecked())
            m_pAlarm->m_flSize = shares[i];
    m_pAlarm->m_bShowEvents = m_pEventLog->isChecked();
    m_pAlarm->m_bShowTag = m_pTag->isChecked();
    m_pAlarm->m_bShowStatus = m_pStatus->isChecked();
    m_pAlarm->m_bShowAlarmText = m_pText->isChecked();
    m_pAlarm->m_bShowValue = m_pValue->isChecked();
    m_pAlarm->m_bShowTimeDate = m_pTime->isChecked();
    return true;
}

// ---- CDialogMeter and CDialogWebBrowser -------------------------------------------------

CDialogMeter::CDialogMeter(CPropMeter& owner) : CAttrimonPage(owner), m_Picker(*this) {}

// The page consists of the point row alone; the stretch below keeps it at the top when the sheet
// is taller.
void CDialogMeter::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));
    layout->addStretch(1);
}

void CDialogWebBrowser::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(tr("Default Page"), pPage);
    auto* edit = Named(new QLineEdit(pPage), IDC_DEFAULT_PAGE);
    label->setBuddy(edit);
    // The edit starts from the text the page holds.
    edit->setText(ToQString(m_strDefaultPage));
    // The page's string follows every keystroke, so it is current at any time and the edit needs
    // no member pointer to be read later.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { m_strDefaultPage = FromQString(text); });
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addStretch(1);
}
