// The image pages and their previews.
#include "ImagePages.h"

#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "database/imageview/ImageView.h"
#include "propertyeditors/AttrimonStrings.h"
#include "qtui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Lets the user choose images by name for a plain bitmap and for bitmaps switched by a point, with
// previews, and lays out the thumbnail page. UpdatePage copies the stored value into the controls;
// a typed or browsed name goes to CImagePreview::SetImage, which reads the image record from the
// database and keeps it for Paint to scale into the cell. UpdateProperties checks the input first
// and writes the value only when nothing was refused, so a refused page leaves the value as it
// was. The option word is not shown, but is carried from load to store in m_dwOption.
constexpr int kPreviewWidth = 130;
// Less one pixel of frame on each side, 130 by 98 leaves 128 by 96 for the picture.
constexpr int kPreviewHeight = 98;

QPushButton* BrowseButton(QWidget* parent, UINT id)
{
    auto* button = Named(new QPushButton(QStringLiteral("..."), parent), id);
    // A push button in a dialog is auto-default unless told otherwise, and Enter in the name edit
    // could then open the browser.
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    button->setToolTip(QObject::tr("Choose an image of the panel"));
    return button;
}

// The row comes back without a parent; the caller has to add it to a layout, which then owns it.
// An empty label leaves the text out, and the edit takes the spare width.
QHBoxLayout* NameRow(QWidget* parent, const QString& label, QLineEdit* edit, QPushButton* browse)
{
    auto* row = new QHBoxLayout;
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, parent);
        text->setBuddy(edit);
        row->addWidget(text);
    }
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

// Repaints on losing the focus, as the name edits of the image pages do.
class CNameEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Called after the edit has handled the loss of focus; may be left unset. The class has no
    // Q_OBJECT, so it cannot declare a signal of its own for this.
    std::function<void()> focusLost;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (focusLost)
            focusLost();
    }
};

}  // namespace

// The largest rectangle with the image's proportions that fits inside a one-pixel frame, centred;
// small images are enlarged. For a frame of 130 by 98 and an image of 256 by 96 the factor is
// min(128 / 256, 96 / 96) = 0.5, so 128 by 48 is drawn, at left 1 and top (96 - 48) / 2 + 1 = 25,
// giving (1, 25, 129, 73).
CRect ImagePreviewRect(int frameW, int frameH, int w, int h)
{
    const int innerW = frameW - 2, innerH = frameH - 2;
    // Without a usable size the division would fail or the result be meaningless, so an empty
    // rectangle just inside the frame is returned.
    if (w <= 0 || h <= 0 || innerW <= 0 || innerH <= 0)
        return CRect(1, 1, 1, 1);
    const double f = std::min(static_cast<double>(innerW) / w, static_cast<double>(innerH) / h);
    const int drawnW = static_cast<int>(w * f), drawnH = static_cast<int>(h * f);
    const int left = (innerW - drawnW) / 2 + 1, top = (innerH - drawnH) / 2 + 1;
    return CRect(left, top, left + drawnW, top + drawnH);
}

// Tells two things apart: transparent means some pixel is not fully opaque, partial means some
// pixel lies strictly between clear and opaque. An image with only the alpha values 0 and 255 is
// transparent but not partial.
SImageAlpha ScanImageAlpha(const QImage& picture)
{
    SImageAlpha alpha;
    if (!picture.hasAlphaChannel())
        return alpha;
    // In this format each pixel is one 32-bit QRgb with its alpha unmultiplied, which is what the
    // cast of the scan lines below relies on.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a < 255)
                alpha.transparent = true;
            // A partial pixel has already set transparent as well, so both answers are final and
            // the scan can stop. An image without one is read to its last pixel.
            if (a >= 1 && a <= 254) {
                alpha.partial = true;
                return alpha;
            }
        }
    }
    return alpha;
}

// ---- CImagePreview ------------------------------------------------------------------

CImagePreview::CImagePreview(CAttrimonProperties& owner, QWidget* parent) : CCanvasCell(parent), m_Owner(owner)
{
    setFixedSize(kPreviewWidth, kPreviewHeight);
    painter = [this](CPixelCanvas& canvas) { Paint(canvas); };
}

CImagePreview::~CImagePreview() = default;

// Loads the named image of the owner's panel and tells whether there is one to show. The old image
// is dropped first, so an empty name, a missing database or a failed read leaves an empty frame
// instead of the previous picture.
bool CImagePreview::SetImage(const CString& name)
{
    m_pImage.reset();
    m_Picture = QImage();
    // Only queues a repaint, so Paint runs after this method has returned and finds the new image,
    // if one was loaded.
    update();
    const SCEPointData& context = m_Owner.m_PointData;
    if (name.IsEmpty() || !context.database)
        return false;
    auto image = std::make_unique<CKSImageRec>();
    // The name and the panel have to be in the record before the read, as they tell the database
    // which image is wanted.
    image->m_TagName = name;
    image->m_PanelName = context.panelName;
    CWinBmp bitmap;
    if (KSDBReadRecord(context.database, image.get()) != KSDB_OK || !WinBmpFromImage(image.get(), bitmap))
        return false;
    // Set together, and only once both the read and the conversion have succeeded. Paint tests
    // m_pImage alone and then relies on the size of m_Picture.
    m_Picture = bitmap.Image();
    m_pImage = std::move(image);
    return true;
}

void CImagePreview::Paint(CPixelCanvas& canvas) const
{
    const RECT frame{0, 0, canvas.Width(), canvas.Height()};
    canvas.FrameRect(frame, RGB(128, 128, 128));
    if (!m_pImage)
        return;
    // Inset by one pixel so the frame drawn above stays visible. The ground also fills the bands
    // beside an image whose proportions differ from the cell's.
    canvas.FillRect(RECT{1, 1, canvas.Width() - 1, canvas.Height() - 1}, kGround);
    const CRect target = ImagePreviewRect(canvas.Width(), canvas.Height(), m_Picture.width(), m_Picture.height());
    // The record is what gets drawn; the decoded picture serves Paint only for its size.
    DrawScaledImage(m_pImage.get(), canvas, &target);
}

// Returns true only when a name was chosen and put into the edit; a cancelled or empty choice
// changes nothing. The caller refreshes its own preview and Finish state.
bool BrowseImage(CAttrimonPage& page, QLineEdit* edit)
{
    const SCEPointData& context = page.GetProperties().m_PointData;
    // The image browser has always been captioned as the point browser.
    const CString title = AttrimonString(IDS_POINT_BROWSER);
    CKSQtSheet* sheet = page.GetSheet();
    const bool pinned = sheet && sheet->IsPinnable();
    // SetKeepState returns the former state, which is put back as soon as the browser closes. That
    // happens before the result is looked at, so a cancelled choice restores it too.
    const bool previousKeep = pinned ? sheet->SetKeepState(true) : false;
    // Limits the list to the images of this panel. Quoting keeps a panel name with special
    // characters one literal in the filter.
    const CString filter = CString("PanelName=") + KSDBQuoteLiteral(context.panelName);
    // Goes in as the current name and comes back as the chosen one.
    CString selection = FromQString(edit->text());
    const UINT result =
        KSDBBrowse(context.database, title, selection, RUNTIME_CLASS(CKSImageRec), filter, nullptr, nullptr, 0);
    if (pinned && sheet)
        sheet->SetKeepState(previousKeep);
    if (result != KSDB_OK || selection.IsEmpty())
        return false;
    // setText does not emit textEdited, so the page has to be marked modified by hand.
    edit->setText(ToQString(selection));
    page.SetModified();
    return true;
}

// ---- CDialogBitmap -------------------------------------------------------------------

CDialogBitmap::CDialogBitmap(CPropBitmap& owner) : CAttrimonPage(owner), m_pBitmap(&owner.m_Value) {}

void CDialogBitmap::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* name = new CNameEdit(pPage);
    m_pName = Named(name, IDC_NAME);
    auto* browse = BrowseButton(pPage, IDC_BROWSE);
    layout->addLayout(NameRow(pPage, tr("Image"), m_pName, browse));
    m_pPreview = new CImagePreview(GetProperties(), pPage);
    m_pPreview->setObjectName("Preview");
    layout->addWidget(m_pPreview, 0, Qt::AlignHCenter);

    // Kept in the value but not offered: loaded and stored unchanged.
    m_pAppearance = Named(new QGroupBox(tr("Appearance"), pPage), IDC_APPEARANCE);
    auto* appearance = new QGridLayout(m_pAppearance);
    m_pTrans = Named(new QCheckBox(tr("Transparency"), m_pAppearance), IDC_TRANSPARENCY);
    m_pAlpha = Named(new QCheckBox(tr("Alpha"), m_pAppearance), IDC_ALPHA);
    m_pFill = Named(new QGroupBox(tr("Background Fill"), m_pAppearance), IDC_BACKGROUND_FILL);
    auto* fill = new QGridLayout(m_pFill);
    m_pRectangle = Named(new QRadioButton(tr("Square/Rectangle"), m_pFill), IDC_RECTANGLE);
    m_pEllipse = Named(new QRadioButton(tr("Circle/Ellipse"), m_pFill), IDC_ELLIPSE);
    m_pScaleLabel = Named(new QLabel(tr("Scale (%)"), m_pFill), IDC_SCALE_LABEL);
    m_Scale.Build(m_pFill, IDC_SCALE, IDC_SCALE_SPIN, 0, 100, this, [this] { SetModified(); });
    fill->addWidget(m_pRectangle, 0, 0);
    fill->addWidget(m_pEllipse, 1, 0);
    fill->addWidget(m_pScaleLabel, 2, 0);
    fill->addWidget(m_Scale.m_pEdit, 2, 1);
    fill->addWidget(m_Scale.m_pSpin, 2, 2);
    appearance->addWidget(m_pTrans, 0, 0);
    appearance->addWidget(m_pAlpha, 1, 0);
    appearance->addWidget(m_pFill, 2, 0);
    layout->addWidget(m_pAppearance);
    m_pAppearance->hide();

    m_pFix = Named(new QCheckBox(tr("Fix to background"), pPage), IDC_FIX);
    layout->addWidget(m_pFix);
    layout->addStretch(1);

    // textEdited comes from typing only, so loading the name in UpdatePage does not mark the page
    // modified. Each keystroke updates just the Finish state; the preview, which reads the
    // database, waits until the edit loses the focus.
    connect(m_pName, &QLineEdit::textEdited, this, [this] {
        SetModified();
        AllowFinish(!m_pName->text().isEmpty());
    });
    name->focusLost = [this] { RedrawPreview(); };
    connect(browse, &QPushButton::clicked, this, [this] {
        if (BrowseImage(*this, m_pName)) {
            AllowFinish(true);
            RedrawPreview();
        }
    });
    m_pPreview->clicked = [this] { RedrawPreview(); };
    for (QCheckBox* box : {m_pTrans, m_pAlpha})
        connect(box, &QCheckBox::clicked, this, [this] {
            SetModified();
            RedrawPreview();
        });
    connect(m_pFix, &QCheckBox::clicked, this, [this] { SetModified(); });
    for (QRadioButton* shape : {m_pRectangle, m_pEllipse})
        connect(shape, &QRadioButton::clicked, this, [this] { SetModified(); });
}

bool CDialogBitmap::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Scale.SetRange(0, 100);
    m_pName->setText(ToQString(m_pBitmap->m_strImageName));
    // Has no control; kept here until UpdateProperties writes it back.
    m_dwOption = m_pBitmap->m_dwOption;
    m_pTrans->setChecked(m_pBitmap->m_bTrans);
    m_pAlpha->setChecked(m_pBitmap->m_bAlpha);
    (m_pBitmap->m_nBackgroundShape == 1 ? m_pEllipse : m_pRectangle)->setChecked(true);
    // A stored scale above 100 is shown as 100, and that is the number UpdateProperties then
    // stores.
    m_Scale.Show(std::min<LONG>(m_pBitmap->m_nBackgroundScale, 100));
    m_pFix->setChecked(m_pBitmap->m_bFixToBackground);
    // Setting the name above did not run the textEdited handler, so the Finish state is worked out
    // here.
    AllowFinish(!m_pName->text().isEmpty());
    // Comes last because it reads the name and the Transparency box set above.
    RedrawPreview();
    return true;
}

// Loads the typed image and enables the appearance controls step by step: Transparency needs a
// pixel that is not opaque, the background fill needs Transparency ticked as well, and Alpha needs
// a partly transparent pixel on top of that. For an image with only clear and opaque pixels Alpha
// stays disabled even with Transparency ticked. With no image everything is disabled. Disabling
// leaves the ticks as they are, so UpdateProperties still stores them.
void CDialogBitmap::RedrawPreview()
{
    const bool shown = m_pPreview->SetImage(FromQString(m_pName->text()));
    const SImageAlpha alpha = shown ? ScanImageAlpha(m_pPreview->Picture()) : SImageAlpha{};
    m_pAppearance->setEnabled(alpha.transparent);
    m_pTrans->setEnabled(alpha.transparent);
    const bool trans = alpha.transparent && m_pTrans->isChecked();
    m_pAlpha->setEnabled(trans && alpha.partial);
    for (QWidget* control : {static_cast<QWidget*>(m_pRectangle), static_cast<QWidget*>(m_pEllipse),
                             static_cast<QWidget*>(m_Scale.m_pEdit), static_cast<QWidget*>(m_Scale.m_pSpin),
                             static_cast<QWidget*>(m_pScaleLabel), static_cast<QWidget*>(m_pFill)})
        control->setEnabled(trans);
}

bool CDialogBitmap::UpdateProperties(CKSProperties* pOwner)
{
    if (!GetSafeHwnd())
        return false;
    // Brings the preview and the enabled states in line with the name as it is now typed, even if
    // the edit has not lost the focus yet.
    RedrawPreview();
    long scale = 0;
    if (!CheckInteger(*this, m_Scale.m_pEdit, 0, 100, scale) || !pOwner)
        return false;
    const CString name = FromQString(m_pName->text());
    // Only an empty name is refused. Whether the database holds such an image is not asked here:
    // RedrawPreview does not pass on the result of its read.
    if (name.IsEmpty())
        return Refuse(m_pName, AttrimonString(IDS_SELECT_BITMAP));
    // All checks are done by now, so the value is written as a whole or not at all.
    m_pBitmap->m_strImageName = name;
    m_pBitmap->m_dwOption = m_dwOption;
    m_pBitmap->m_bTrans = m_pTrans->isChecked();
    m_pBitmap->m_bAlpha = m_pAlpha->isChecked();
    // Only a stored 1 is loaded as the ellipse; any other number was loaded as the rectangle and
    // becomes 0 here.
    m_pBitmap->m_nBackgroundShape = m_pEllipse->isChecked() ? 1 : 0;
    m_pBitmap->m_bFixToBackground = m_pFix->isChecked();
    m_pBitmap->m_nBackgroundScale = static_cast<LONG>(scale);
    return true;
}

// ---- CDialogDyn2Bitmap --------------------------------------------------------------------

CDialogDyn2Bitmap::CDialogDyn2Bitmap(CPropDyn2Bitmap& owner) : CAttrimonPage(owner), m_pDyn(&owner.m_Value), m_Picker(*this)
{
}

// Both sides are built by one local function that differs only in column, title and control ids.
// It takes the edit and preview members by reference and fills them in, so RedrawPreviews can use
// them once both calls are done.
void CDialogDyn2Bitmap::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));
    auto* grid = new QGridLayout;
    const auto side = [&](int column, const QString& title, QLineEdit*& edit, UINT editId, UINT browseId,
                          CImagePreview*& preview, UINT previewId) {
        auto* name = new CNameEdit(pPage);
        edit = Named(name, editId);
        auto* browse = BrowseButton(pPage, browseId);
        preview = Named(new CImagePreview(GetProperties(), pPage), previewId);
        grid->addWidget(new QLabel(title, pPage), 0, column, Qt::AlignHCenter);
        grid->addLayout(NameRow(pPage, QString(), edit, browse), 1, column);
        grid->addWidget(preview, 2, column, Qt::AlignHCenter);
        name->focusLost = [this] { RedrawPreviews(); };
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
        // The edit is captured by value: the parameter is a reference that ends with the call of
        // side, while the click comes much later.
        connect(browse, &QPushButton::clicked, this, [this, edit] {
            if (BrowseImage(*this, edit))
                RedrawPreviews();
        });
        preview->clicked = [this] { RedrawPreviews(); };
    };
    side(0, tr("<-- TRUE"), m_pTrue, IDC_TRUE_NAME, IDC_TRUE_BROWSE, m_pTruePreview, IDC_TRUE_PREVIEW);
    side(1, tr("FALSE -->"), m_pFalse, IDC_FALSE_NAME, IDC_FALSE_BROWSE, m_pFalsePreview, IDC_FALSE_PREVIEW);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Either side's change reloads both images. A name that cannot be read leaves its frame empty.
void CDialogDyn2Bitmap::RedrawPreviews()
{
    m_pTruePreview->SetImage(FromQString(m_pTrue->text()));
    m_pFalsePreview->SetImage(FromQString(m_pFalse->text()));
}

bool CDialogDyn2Bitmap::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_Picker.SetTag(m_pDyn->m_strPointTag);
    // Entry 0 is the image for TRUE and entry 1 the one for FALSE; UpdateProperties writes them
    // back in the same order.
    m_pTrue->setText(ToQString(m_pDyn->m_Bitmaps[0].m_strImageName));
    m_pFalse->setText(ToQString(m_pDyn->m_Bitmaps[1].m_strImageName));
    // Only the first image's option word is read, and UpdateProperties gives it to both.
    m_dwOption = m_pDyn->m_Bitmaps[0].m_dwOption;
    // Finish depends on the point alone when the page is loaded; missing image names are caught in
    // UpdateProperties.
    AllowFinish(!m_Picker.GetTag().IsEmpty());
    RedrawPreviews();
    return true;
}

bool CDialogDyn2Bitmap::UpdateProperties(CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return false;
    const CString tag = m_Picker.GetTag();
    const CString onName = FromQString(m_pTrue->text());
    const CString offName = FromQString(m_pFalse->text());
    // Checked from the top of the page down, stopping at the first gap, so the user is told of one
    // missing entry at a time. Both images are required.
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    if (onName.IsEmpty())
        return Refuse(m_pTrue, AttrimonString(IDS_SELECT_BITMAP));
    if (offName.IsEmpty())
        return Refuse(m_pFalse, AttrimonString(IDS_SELECT_BITMAP));
    m_pDyn->m_strPointTag = tag;
    m_pDyn->m_Bitmaps[0].m_strImageName = onName;
    m_pDyn->m_Bitmaps[1].m_strImageName = offName;
    for (CWinPropBitmap& bitmap : m_pDyn->m_Bitmaps)
        bitmap.m_dwOption = m_dwOption;
    return true;
}

// ---- CDialogDyn16Bitmap --------------------------------------------------------------------

CDialogDyn16Bitmap::CDialogDyn16Bitmap(CPropDyn16Bitmap& owner)
    : CAttrimonPage(owner), m_pDyn(&owner.m_Value), m_Picker(*this)
{
}

void CDialogDyn16Bitmap::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(PointTagRow(pPage, m_Picker, tr("Point")));
    auto* body = new QHBoxLayout;
    // Holds the working set of names, one row per state: the number in column 0, the image in
    // column 1. The name edit beside it is only a scratch field, and its text counts once OnAdd
    // has put it into a row.
    m_pList = Named(new QTreeWidget(pPage), IDC_LIST);
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({ToQString(AttrimonString(IDS_COLUMN_VALUE)), ToQString(AttrimonString(IDS_COLUMN_BITMAP))});
    m_pList->setColumnWidth(0, 50);
    m_pList->setColumnWidth(1, 100);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setFixedWidth(190);
    body->addWidget(m_pList);
    auto* middle = new QVBoxLayout;
    auto* add = Named(new QPushButton(tr("<< Add"), pPage), IDC_ADD);
    auto* remove = Named(new QPushButton(tr(">> Remove"), pPage), IDC_REMOVE);
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch(1);
    body->addLayout(middle);
    auto* right = new QVBoxLayout;
    auto* name = new CNameEdit(pPage);
    m_pName = Named(name, IDC_NAME);
    auto* browse = BrowseButton(pPage, IDC_BROWSE);
    right->addLayout(NameRow(pPage, QString(), m_pName, browse));
    m_pPreview = Named(new CImagePreview(GetProperties(), pPage), IDC_PREVIEW);
    right->addWidget(m_pPreview, 0, Qt::AlignHCenter);
    right->addStretch(1);
    body->addLayout(right);
    layout->addLayout(body, 1);

    for (QPushButton* button : {add, remove, browse})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (BrowseImage(*this, m_pName))
            m_pPreview->SetImage(FromQString(m_pName->text()));
    });
    // Emitted for mouse clicks, not for setCurrentItem, so SelectRow can set the current item
    // without calling itself again.
    connect(m_pList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectRow(m_pList->indexOfTopLevelItem(item)); });
    name->focusLost = [this] { m_pPreview->SetImage(FromQString(m_pName->text())); };
    m_pPreview->clicked = [this] { m_pPreview->SetImage(FromQString(m_pName->text())); };
}

bool CDialogDyn16Bitmap::UpdatePage(const CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return true;
    m_pList->clear();
    // Row n stands for state n, and UpdateProperties relies on that. Each item is owned by the
    // list it is created in, so clear() above deletes the old ones.
    for (int n = 0; n < kStates; ++n)
        new QTreeWidgetItem(m_pList, {QString::number(n), ToQString(m_pDyn->m_Bitmaps[n].m_strImageName)});
    // Gives OnAdd and OnRemove a row to work on from the start. No click is emitted here, so the
    // name and the preview for state 0 are set separately below.
    m_pList->setCurrentItem(m_pList->topLevelItem(0));
    m_Picker.SetTag(m_pDyn->m_strPointTag);
    m_pName->setText(ToQString(m_pDyn->m_Bitmaps[0].m_strImageName));
    m_dwOption = m_pDyn->m_Bitmaps[0].m_dwOption;
    AllowFinish(!m_Picker.GetTag().IsEmpty());
    m_pPreview->SetImage(FromQString(m_pName->text()));
    return true;
}

// The current item can be without a selection, so both are asked for; -1 means there is no row to
// act on.
int CDialogDyn16Bitmap::SelectedRow() const
{
    QTreeWidgetItem* item = m_pList->currentItem();
    return item && item->isSelected() ? m_pList->indexOfTopLevelItem(item) : -1;
}

// Shows the row's image in the name edit and the preview, replacing text that was typed but not
// added. topLevelItem gives null for a row outside the list, -1 included, and such a row is
// ignored.
void CDialogDyn16Bitmap::SelectRow(int row)
{
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (!item)
        return;
    m_pList->setCurrentItem(item);
    m_pName->setText(item->text(1));
    m_pPreview->SetImage(FromQString(m_pName->text()));
}

// Puts the name into the selected row in place of the one there; no row is added. An empty edit
// clears the row, just as OnRemove does.
void CDialogDyn16Bitmap::OnAdd()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_pList->topLevelItem(row)->setText(1, m_pName->text());
    SetModified();
}

void CDialogDyn16Bitmap::OnRemove()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Only the name is cleared. The row itself must stay, because UpdateProperties reads a row for
    // every state and row numbers are state numbers.
    m_pList->topLevelItem(row)->setText(1, QString());
    SetModified();
}

bool CDialogDyn16Bitmap::UpdateProperties(CKSProperties* pOwner)
{
    if (!GetSafeHwnd() || !pOwner)
        return false;
    const CString tag = m_Picker.GetTag();
    if (tag.IsEmpty())
        return Refuse(m_Picker.Edit(), AttrimonString(IDS_NO_POINT_CHOSEN));
    // One named state is enough. The others may stay empty and are stored with empty names.
    bool named = false;
    for (int n = 0; n < kStates; ++n)
        named = named || !m_pList->topLevelItem(n)->text(1).isEmpty();
    if (!named)
        return Refuse(m_pName, AttrimonString(IDS_SELECT_BITMAP));
    for (int n = 0; n < kStates; ++n) {
        m_pDyn->m_Bitmaps[n].m_strImageName = FromQString(m_pList->topLevelItem(n)->text(1));
        // Every state gets the option word that was loaded from state 0.
        m_pDyn->m_Bitmaps[n].m_dwOption = m_dwOption;
    }
    m_pDyn->m_strPointTag = tag;
    return true;
}

// ---- CDialogThumbnail --------------------------------------------------------------------

void CDialogThumbnail::BuildControls(QWidget* pPage)
{
    auto* layout = new QVBoxLayout(pPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* name = Named(new QLineEdit(pPage), IDC_PAGE_NAME);
    layout->addLayout(NameRow(pPage, tr("Page"), name, BrowseButton(pPage, IDC_BROWSE)));
    auto* size = new QGroupBox(tr("Size"), pPage);
    auto* grid = new QGridLayout(size);
    const char* const choices[] = {"Small (64x48)", "Medium (96x72)", "Large (128x96)", "Other"};
    // Radio buttons with the same parent exclude one another, so the four need no button group.
    // They are named Size0 to Size3 after their rows.
    for (int i = 0; i < 4; ++i) {
        auto* choice = new QRadioButton(tr(choices[i]), size);
        choice->setObjectName(QString("Size%1").arg(i));
        grid->addWidget(choice, i, 0);
    }
    // The size edits start at 0; the thumbnail value has no size of its own.
    auto* width = Named(new CDigitsEdit(size), IDC_WIDTH);
    auto* height = Named(new CDigitsEdit(size), IDC_HEIGHT);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(width), static_cast<QLineEdit*>(height)}) {
        edit->setText("0");
        edit->setFixedWidth(50);
    }
    auto* other = new QHBoxLayout;
    other->addWidget(width);
    other->addWidget(new QLabel(QStringLiteral("x"), size));
    other->addWidget(height);
    other->addStretch(1);
    // Row 3 is that of "Other", so the two size edits stand beside the choice they belong to.
    grid->addLayout(other, 3, 1);
    layout->addWidget(size);
    auto* memory = new QHBoxLayout;
    memory->addWidget(new QLabel(tr("Memory Used:"), pPage));
    memory->addWidget(Named(new QLabel(QStringLiteral("0 bytes"), pPage), IDC_MEMORY));
    memory->addStretch(1);
    layout->addLayout(memory);
    layout->addStretch(1);
}
