// Helpers of the control's tests: a control of a panel type and reading pixels.
#pragma once

#include "LcdCtrl.h"
#include "qtui/testing/GuiTestSupport.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(" ").toStdString() << ']'; }
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

inline std::unique_ptr<CLcdCtrl> MakeLcd(short type)
{
    kstest::App();
    auto ctrl = std::make_unique<CLcdCtrl>();
    ctrl->SetPanelType(type);
    return ctrl;
}

inline COLORREF PixelAt(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }
