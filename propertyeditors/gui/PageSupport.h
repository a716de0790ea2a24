// Small pieces the object pages share: naming controls by their ids, whole
// numbers read from edits with the standard range message, and the colour cells
// and swatches painted on the renderer's pixel canvas.
#pragma once

#include "NamedControl.h"

#include "afx/afx.h"
#include "qtui/PixelCanvas.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class CKSQtPage;
class QLineEdit;

// "Please enter an integer between low and high."
CString IntegerRangeText(long low, long high);
// The edit's text as a whole number from low to high; otherwise the range message,
// the page made active and the focus on the edit, and false.
bool CheckInteger(CKSQtPage& page, QLineEdit* edit, long low, long high, long& value);
// The edit's text as a whole number; false for anything else (nothing is shown).
std::optional<long> ReadInteger(const QLineEdit* edit);

// A rectangle painted through the pixel canvas, so what it shows is pixel exact;
// a click on it runs `clicked`.
class CCanvasCell : public QWidget {
    Q_OBJECT
public:
    explicit CCanvasCell(QWidget* parent = nullptr);

    std::function<void(CPixelCanvas&)> painter;
    std::function<void()> clicked;

    // The picture the cell shows at its current size.
    QImage Render() const;
    // Fills the cell with one colour inside a one-pixel dark frame; none: empty.
    void SetColour(std::optional<COLORREF> colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

inline constexpr COLORREF kSwatchFrame = 0x404040;

class CPointTagPicker;
class QHBoxLayout;
class QSpinBox;

// A point picker built into `parent` as one row: its label, the tag edit, "..." and "<".
QHBoxLayout* PointTagRow(QWidget* parent, CPointTagPicker& picker, const QString& label);

// A number edit with up-down arrows beside it: the edit holds the text (digits
// only from the keyboard), the arrows step it within their range.
class CEditSpin {
public:
    void Build(QWidget* parent, UINT editId, UINT spinId, int low, int high, QObject* context,
               std::function<void()> changed);
    void SetRange(int low, int high);
    void Show(long value);

    QLineEdit* m_pEdit = nullptr;
    QSpinBox* m_pSpin = nullptr;
};
