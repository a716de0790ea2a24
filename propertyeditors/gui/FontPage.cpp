// CDialogFont.
#include "FontPage.h"

#include "DrawScreen.h"
#include "qtui/PixelCanvas.h"
#include "qtui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// Edits a font value and draws a sample of it as the user works. UpdatePage loads the lists and
// boxes from the value and ends in RedrawSample, which a user action on a control also runs; it
// copies the controls into the value, so UpdateProperties has nothing left to store. RedrawSample
// also keeps a QFont, from which RenderSample takes the size and style but not the face, and the
// sample label paints the resulting image. Loading has to set the controls before RedrawSample
// runs, since otherwise old control states would be written over the stored font.
const int CDialogFont::kHeights[13] = {8, 9, 10, 11, 12, 14, 16, 20, 24, 28, 36, 48, 72};

namespace {
const char kSampleText[] = "Sample";
// The face every picture of the suite draws text in, whatever face is named.
const QString& BundledFamily()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid and the temporary CDrawScreen is made only once.
    static const QString family = CDrawScreen().CreateObjectFont().family();
    return family;
}

// The sample label paints its text through the pixel canvas, so the sample shows
// the pixels the screen pictures will have.
class CSampleLabel : public QLabel {
public:
    // Holds the page by reference, so the page has to exist whenever the label is painted.
    explicit CSampleLabel(QWidget* parent, const CDialogFont& page) : QLabel(parent), m_page(page) {}

protected:
    // QLabel's own painting is not called: the label does carry a text and a font, but what
    // appears is the image from RenderSample.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_page.RenderSample());
    }

private:
    const CDialogFont& m_page;
};
}  // namespace

// m_pFont points into the owner's value, not at a copy, so edits change the property directly and
// the owner must outlive the page.
CDialogFont::CDialogFont(CPropFont& owner) : CAttrimonPage(owner), m_pFont(&owner.m_Value) {}

CDialogFont::~CDialogFont() = default;

void CDialogFont::BuildControls(QWidget* pPage)
{
    auto* grid = new QGridLayout(pPage);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);

    m_pFaces = new QComboBox(pPage);
    m_pFaces->setObjectName(ControlName(IDC_FONTNAME));
    m_pFaces->setMinimumContentsLength(22);
    m_pFaces->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pFaces->setMaxVisibleItems(16);
    m_pHeights = new QComboBox(pPage);
    m_pHeights->setObjectName(ControlName(IDC_FONTSIZE));
    m_pHeights->setMinimumContentsLength(4);
    m_pBold = new QCheckBox(tr("Bold"), pPage);
    m_pBold->setObjectName(ControlName(IDC_BOLD));
    m_pItalic = new QCheckBox(tr("Italic"), pPage);
    m_pItalic->setObjectName(ControlName(IDC_ITALIC));
    m_pUnderline = new QCheckBox(tr("Underline"), pPage);
    m_pUnderline->setObjectName(ControlName(IDC_UNDERLINE));

    auto* faceLabel = new QLabel(tr("Font Name"), pPage);
    faceLabel->setBuddy(m_pFaces);
    auto* heightLabel = new QLabel(tr("Height"), pPage);
    heightLabel->setBuddy(m_pHeights);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(heightLabel, 0, 1);
    grid->addWidget(m_pFaces, 1, 0);
    grid->addWidget(m_pHeights, 1, 1);

    auto* styles = new QVBoxLayout;
    styles->addWidget(m_pBold);
    styles->addWidget(m_pItalic);
    styles->addWidget(m_pUnderline);
    styles->addStretch(1);
    grid->addLayout(styles, 2, 1, Qt::AlignTop);

    auto* sampleGroup = new QGroupBox(tr("Sample"), pPage);
    auto* sampleLayout = new QVBoxLayout(sampleGroup);
    m_pSample = new CSampleLabel(sampleGroup, *this);
    m_pSample->setObjectName(ControlName(IDC_SAMPLE));
    m_pSample->setAlignment(Qt::AlignCenter);
    m_pSample->setMinimumSize(220, 110);
    sampleLayout->addWidget(m_pSample);
    grid->addWidget(sampleGroup, 2, 0);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CreateDeleteButton(pPage, "FONT"));
    grid->addLayout(row, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);

    // Qt does not emit activated or clicked when code calls setCurrentIndex or setChecked, so
    // loading the controls in UpdatePage does not mark the page modified.
    const auto changed = [this] {
        RedrawSample();
        SetModified();
    };
    connect(m_pFaces, &QComboBox::activated, this, changed);
    connect(m_pHeights, &QComboBox::activated, this, changed);
    for (QCheckBox* box : {m_pBold, m_pItalic, m_pUnderline})
        connect(box, &QCheckBox::clicked, this, changed);
    // The sample font lives as long as the window.
    connect(pPage, &QObject::destroyed, this, [this] { m_SampleFont.reset(); });
}

BOOL CDialogFont::OnInitDialog()
{
    CAttrimonPage::OnInitDialog();
    ApplyDeleteRule();
    return TRUE;
}

bool CDialogFont::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    FillFontList();
    {
        // Rebuilding the list on each load drops a height that SelectHeight inserted for an
        // earlier value.
        QSignalBlocker block(m_pHeights);
        m_pHeights->clear();
        for (int height : kHeights)
            m_pHeights->addItem(QString::number(height));
    }
    SelectFace(m_pFont->m_strFaceName);
    m_pBold->setChecked(m_pFont->m_bBold);
    m_pItalic->setChecked(m_pFont->m_bItalic);
    m_pUnderline->setChecked(m_pFont->m_bUnderline);
    SelectHeight(m_pFont->m_nHeight);
    RedrawSample();
    return true;
}

// Copies nothing, because RedrawSample has already written each change; it only reports whether
// there is an owner and a window.
bool CDialogFont::UpdateProperties(CKSProperties* pOwner) { return pOwner != nullptr && GetSafeHwnd() != nullptr; }

void CDialogFont::FillFontList()
{
    QSignalBlocker block(m_pFaces);
    m_pFaces->clear();
    BundledFamily();  // the sample's face is installed before the faces are listed
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        // Of names that differ only in case, the first one met is kept.
        const bool listed = std::any_of(faces.begin(), faces.end(), [&](const QString& face) {
            return face.compare(family, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            faces << family;
    }
    // SelectFace walks this order to place a face that is not listed, so both must compare without
    // regard to case.
    faces.sort(Qt::CaseInsensitive);
    m_pFaces->addItems(faces);
}

// A face that is not installed here is kept and shown as stored, in its sorted place.
void CDialogFont::SelectFace(const CString& face)
{
    QSignalBlocker block(m_pFaces);
    const QString name = ToQString(face);
    // With no row selected RedrawSample leaves the stored name alone, so an empty face stays empty
    // until the user picks one.
    if (name.isEmpty()) {
        m_pFaces->setCurrentIndex(-1);
        return;
    }
    int index = m_pFaces->findText(name, Qt::MatchFixedString);  // whole name, any case
    if (index < 0) {
        // Stops at the first face that does not sort before the name: with Arial, Courier and
        // Times listed, Georgia goes in at index 2. A name after the last face is appended.
        index = 0;
        while (index < m_pFaces->count() && m_pFaces->itemText(index).compare(name, Qt::CaseInsensitive) < 0)
            ++index;
        m_pFaces->insertItem(index, name);
    }
    m_pFaces->setCurrentIndex(index);
}

// A height that is not one of the list's is kept and shown in its numeric place.
void CDialogFont::SelectHeight(LONG height)
{
    QSignalBlocker block(m_pHeights);
    // Zero and negative heights select nothing, which lets the stored number survive RedrawSample.
    if (height <= 0) {
        m_pHeights->setCurrentIndex(-1);
        return;
    }
    const QString text = QString::number(height);
    int index = m_pHeights->findText(text, Qt::MatchExactly);
    if (index < 0) {
        // Compared as numbers, since as text "9" would sort after "10". A height of 18 passes 8 to
        // 16 and is inserted at index 7, before 20; 100 passes all thirteen and is appended.
        index = 0;
        while (index < m_pHeights->count() && m_pHeights->itemText(index).toInt() < height)
            ++index;
        m_pHeights->insertItem(index, text);
    }
    m_pHeights->setCurrentIndex(index);
}

void CDialogFont::RedrawSample()
{
    if (!GetSafeHwnd())
        return;
    // Without a selection the stored face or height stays as it was.
    if (m_pFaces->currentIndex() >= 0)
        m_pFont->m_strFaceName = FromQString(m_pFaces->currentText());
    if (m_pHeights->currentIndex() >= 0)
        m_pFont->m_nHeight = m_pHeights->currentText().toInt();
    m_pFont->m_bBold = m_pBold->isChecked();
    m_pFont->m_bItalic = m_pItalic->isChecked();
    m_pFont->m_bUnderline = m_pUnderline->isChecked();

    QFont font(ToQString(m_pFont->m_strFaceName));
    // The division drops the fraction: 12 points give 16 pixels, 11 give 44 / 3 = 14. A result of
    // 0 or less leaves the font at its default size.
    const LONG pixels = m_pFont->m_nHeight * 4 / 3;  // points to pixels at 96 dpi
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setWeight(m_pFont->m_bBold ? QFont::Bold : QFont::Normal);
    font.setItalic(m_pFont->m_bItalic);
    font.setUnderline(m_pFont->m_bUnderline);
    m_SampleFont = font;
    // RenderSample reads the text back from the label, so it has to be there before the repaint.
    m_pSample->setText(QString::fromLatin1(kSampleText));
    m_pSample->setFont(font);
    m_pSample->update();
}

QImage CDialogFont::RenderSample() const
{
    if (!m_pSample)
        return {};
    QImage image(m_pSample->size(), QImage::Format_RGB32);
    image.fill(m_pSample->palette().color(QPalette::Window));
    // Before the first RedrawSample, or once the sample font is gone, the picture is just the
    // background.
    if (!m_SampleFont || image.isNull())
        return image;
    QFont font(BundledFamily());
    // pixelSize() is -1 for a font whose size was not set in pixels; the bundled font then keeps
    // its own size.
    if (m_SampleFont->pixelSize() > 0)
        font.setPixelSize(m_SampleFont->pixelSize());
    font.setWeight(m_SampleFont->weight());
    font.setItalic(m_SampleFont->italic());
    font.setUnderline(m_SampleFont->underline());
    font.setHintingPreference(QFont::PreferFullHinting);
    CPixelCanvas canvas(image);
    canvas.DrawText(RECT{0, 0, image.width(), image.height()}, m_pSample->text(), font, RGB(0, 0, 0),
                    eTextCenter | eTextVCenter | eTextSingleLine);
    return image;
}
