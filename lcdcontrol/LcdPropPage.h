// The control's identity and its one property page. A Qt form needs no
// registration: it creates the widget by class or through CreateLcdControl and
// finds the names below in the widget's class information.
#pragma once

#include <QWidget>

class CLcdCtrl;

namespace lcd_identity {
inline constexpr const char* kLibrary = "LCDLib";
inline constexpr const char* kLibraryHelp = "lcd ActiveX Control module";
inline constexpr const char* kControlProgId = "LCD.LcdCtrl.1";
inline constexpr const char* kControlTypeName = "Lcd Control";
inline constexpr const char* kPageProgId = "LCD.LcdPropPage.1";
inline constexpr const char* kPageTypeName = "Lcd Property Page";
}  // namespace lcd_identity

// A new control for a form.
CLcdCtrl* CreateLcdControl(QWidget* parent = nullptr);

// The property page: the caption "General" and one static text.
class CLcdPropPage : public QWidget {
    Q_OBJECT
public:
    explicit CLcdPropPage(QWidget* parent = nullptr);
    QString Caption() const;
};
