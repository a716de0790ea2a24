// The helpers of PageSupport.h.
#include "PageSupport.h"

#include "AttrimonPage.h"
#include "PointTagPicker.h"

#include "larkpost/UiServices.h"
#include "sheetwork/gui/KSQtPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

// Reads whole numbers from edits, paints colour cells and keeps a number edit in step with its
// arrows. CheckInteger builds on ReadInteger and adds the range test, the message and the return
// of the focus, while CEditSpin uses ReadInteger quietly as the user types. An edit may therefore
// hold a text its arrows cannot show, and the range is enforced when CheckInteger is called.
// CCanvasCell renders to an image first and then draws it, so Render gives the same picture
// without a paint event.
CString IntegerRangeText(long low, long high)
{
    CString text;
    text.Format("Please enter an integer between %ld and %ld.", low, high);
    return text;
}

std::optional<long> ReadInteger(const QLineEdit* edit)
{
    bool ok = false;
    const long value = edit->text().trimmed().toLong(&ok);
    // An empty text, "12a" or a number too large for a long ends here, while " 12 " reads as 12
    // because it was trimmed.
    if (!ok)
        return std::nullopt;
    return value;
}

bool CheckInteger(CKSQtPage& page, QLineEdit* edit, long low, long high, long& value)
{
    const std::optional<long> typed = ReadInteger(edit);
    // Both ends are inclusive, and value is left untouched when the check fails.
    if (typed && *typed >= low && *typed <= high) {
        value = *typed;
        return true;
    }
    GetUiServices().MessageBox(IntegerRangeText(low, high), nullptr, MB_OK | MB_ICONEXCLAMATION);
    // The page comes to the front before the focus is set, because an edit on a hidden page cannot
    // show the focus.
    if (page.GetSheet())
        page.GetSheet()->SetActivePage(&page);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

CCanvasCell::CCanvasCell(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

QImage CCanvasCell::Render() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    // A cell of zero width or height gives a null image, which has no pixels to paint on.
    if (painter && !image.isNull()) {
        CPixelCanvas canvas(image);
        painter(canvas);
    }
    return image;
}

void CCanvasCell::SetColour(std::optional<COLORREF> colour)
{
    if (!colour) {
        painter = nullptr;
    } else {
        // The colour is copied into the painter, which runs long after this call has returned.
        const COLORREF fill = *colour;
        painter = [fill](CPixelCanvas& canvas) {
            const RECT all{0, 0, canvas.Width(), canvas.Height()};
            canvas.FillRect(all, fill);
            canvas.FrameRect(all, kSwatchFrame);
        };
    }
    update();
}

void CCanvasCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void CCanvasCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && clicked)
        clicked();
}

// ---- CEditSpin ------------------------------------------------------------------

void CEditSpin::Build(QWidget* parent, UINT editId, UINT spinId, int low, int high, QObject* context,
                      std::function<void()> changed)
{
    m_pEdit = Named(new CDigitsEdit(parent), editId);
    m_pEdit->setFixedWidth(48);
    m_pSpin = Named(new QSpinBox(parent), spinId);
    m_pSpin->setRange(low, high);
    if (auto* inner = m_pSpin->findChild<QLineEdit*>())
        inner->hide();
    m_pSpin->setFixedWidth(18);
    m_pSpin->setFocusPolicy(Qt::NoFocus);
    // textEdited fires for typing and not for setText, so the arrows' handler below does not come
    // back here. Both handlers capture this, so the object must stay at its address while they are
    // connected.
    QObject::connect(m_pEdit, &QLineEdit::textEdited, context, [this, changed] {
        if (std::optional<long> typed = ReadInteger(m_pEdit)) {
            QSignalBlocker block(m_pSpin);
            // With a range of 1 to 16, typing 99 moves the arrows to 16 but leaves 99 in the edit.
            // Clamping as long also keeps the cast to int from losing digits.
            m_pSpin->setValue(static_cast<int>(std::clamp<long>(*typed, m_pSpin->minimum(), m_pSpin->maximum())));
        }
        if (changed)
            changed();
    });
    QObject::connect(m_pSpin, &QSpinBox::valueChanged, context, [this, changed](int value) {
        m_pEdit->setText(QString::number(value));
        if (changed)
            changed();
    });
}

void CEditSpin::SetRange(int low, int high)
{
    // A narrower range can change the spin's value; the blocked signal keeps that from overwriting
    // the edit's text.
    QSignalBlocker block(m_pSpin);
    m_pSpin->setRange(low, high);
}

void CEditSpin::Show(long value)
{
    QSignalBlocker block(m_pSpin);
    m_pSpin->setValue(static_cast<int>(std::clamp<long>(value, m_pSpin->minimum(), m_pSpin->maximum())));
    m_pEdit->setText(QString::number(value));
}

QHBoxLayout* PointTagRow(QWidget* parent, CPointTagPicker& picker, const QString& label)
{
    picker.Build(parent);
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(label, parent);
    text->setBuddy(picker.Edit());
    text->setMinimumWidth(40);
    row->addWidget(text);
    row->addWidget(picker.Edit(), 1);
    row->addWidget(picker.BrowseButton());
    row->addWidget(picker.NewPointButton());
    return row;
}
