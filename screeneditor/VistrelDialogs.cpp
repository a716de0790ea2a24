// The dialogs of VistrelDialogs.h.
#include "VistrelDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set here, before any value, because a spin box forces later values into it. The
// parent owns the control.
QSpinBox* Spin(QWidget* parent, int id, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::number(id));
    spin->setRange(low, high);
    return spin;
}

QCheckBox* Check(QWidget* parent, int id, const char* text)
{
    auto* check = new QCheckBox(QString::fromLatin1(text), parent);
    check->setObjectName(QString::number(id));
    return check;
}

// The names "1" and "2" are the ids of OK and Cancel. The accepted signal is connected to
// QDialog::accept, which is virtual, so OK runs the accept() of the dialog at hand and its
// controls are read. Cancel goes to reject(), which reads none of them.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// Only builds the controls. SetValues has to be called before the dialog is shown: until then the
// spin box stands at its minimum of 2, whatever m_nSpacing holds, and the swatch has no colour.
CGridSettingsDlg::CGridSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1043"));
    setWindowTitle(QStringLiteral("Grid Settings"));
    auto* form = new QFormLayout(this);
    m_pSize = Spin(this, 1020, 2, 100);
    form->addRow(QStringLiteral("Grid Size"), m_pSize);
    m_pSwatch = new QPushButton(this);
    m_pSwatch->setObjectName(QStringLiteral("1022"));
    m_pSwatch->setFlat(true);
    m_pSwatch->setAutoFillBackground(true);
    m_pSwatch->setMinimumSize(40, 20);
    connect(m_pSwatch, &QPushButton::clicked, this, [this] { ChooseColour(); });
    form->addRow(QStringLiteral("Grid Colour"), m_pSwatch);
    m_pSnap = Check(this, 1023, "Snap to Grid");
    m_pOnTop = Check(this, 1024, "Grid On Top");
    form->addRow(m_pSnap);
    form->addRow(m_pOnTop);
    form->addRow(OkCancel(this));
}

// Fills members and controls together. A spacing outside 2 to 100 is limited in the control only:
// given 1, the box shows 2 while m_nSpacing stays 1 until OK.
void CGridSettingsDlg::SetValues(int spacing, COLORREF colour, bool snap, bool onTop)
{
    m_nSpacing = spacing;
    m_Colour = colour;
    m_bSnap = snap;
    m_bOnTop = onTop;
    m_pSize->setValue(spacing);
    m_pSnap->setChecked(snap);
    m_pOnTop->setChecked(onTop);
    PaintSwatch();
}

void CGridSettingsDlg::PaintSwatch()
{
    // A COLORREF holds red in its lowest byte, so it is taken apart here and not passed on as a
    // number. The default 0x80FFFF has red FF, green FF and blue 80, and gives the style colour
    // #ffff80.
    const QColor c(GetRValue(m_Colour), GetGValue(m_Colour), GetBValue(m_Colour));
    m_pSwatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
}

void CGridSettingsDlg::ChooseColour()
{
    const QColor initial(GetRValue(m_Colour), GetGValue(m_Colour), GetBValue(m_Colour));
    const QColor chosen = QColorDialog::getColor(initial, this);
    // An invalid colour means the colour dialog was cancelled; the old colour stays.
    if (!chosen.isValid())
        return;
    // The choice goes into m_Colour at once, not at OK, because the swatch is painted from that
    // member.
    m_Colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    PaintSwatch();
}

// The controls are read before the base call, which closes the dialog, so the caller finds the new
// values when it returns. m_Colour is not read here, as ChooseColour has already set it.
void CGridSettingsDlg::accept()
{
    m_bSnap = m_pSnap->isChecked();
    m_bOnTop = m_pOnTop->isChecked();
    m_nSpacing = m_pSize->value();
    QDialog::accept();
}

CItemGridDlg::CItemGridDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1044"));
    setWindowTitle(QStringLiteral("Add a Grid of Items..."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pSpacing = Spin(this, 1020, 0, 100);
    m_pSpacing->setSuffix(QStringLiteral(" (pixels)"));
    m_pCols = Spin(this, 1022, 1, 100);
    m_pRows = Spin(this, 1023, 1, 100);
    form->addRow(QStringLiteral("Spacing :"), m_pSpacing);
    form->addRow(QStringLiteral("Columns :"), m_pCols);
    form->addRow(QStringLiteral("Rows :"), m_pRows);
    layout->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Auto generate next tag in..."), this);
    auto* checks = new QVBoxLayout(group);
    const char* texts[8] = {"General Properties", "Touch Properties",  "Fill Properties",   "Visible Properties",
                            "Blink Properties",   "Move X Properties", "Move Y Properties", "Rotate Properties"};
    // The position in texts is also the index into m_Checks and into the settings' next flags, and
    // gives the ids 1026 to 1033. Reordering the texts would change which flag a box sets.
    for (int i = 0; i < 8; ++i) {
        m_Checks[static_cast<size_t>(i)] = Check(group, 1026 + i, texts[i]);
        checks->addWidget(m_Checks[static_cast<size_t>(i)]);
    }
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
    // Starts the controls and m_Settings from the same defaults, so OK gives usable settings even
    // if the caller sets none.
    SetValues(SItemGridSettings{});
}

void CItemGridDlg::SetValues(const SItemGridSettings& settings)
{
    // The whole structure is kept, and accept() writes the controls' values over it.
    m_Settings = settings;
    m_pSpacing->setValue(settings.spacing);
    m_pCols->setValue(settings.cols);
    m_pRows->setValue(settings.rows);
    for (size_t i = 0; i < m_Checks.size(); ++i)
        m_Checks[i]->setChecked(settings.next[i]);
}

void CItemGridDlg::accept()
{
    m_Settings.spacing = m_pSpacing->value();
    m_Settings.cols = m_pCols->value();
    m_Settings.rows = m_pRows->value();
    for (size_t i = 0; i < m_Checks.size(); ++i)
        m_Settings.next[i] = m_Checks[i]->isChecked();
    QDialog::accept();
}
