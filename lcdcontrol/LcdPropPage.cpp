// The control's property page and the factory for forms.
#include "LcdPropPage.h"
#include "LcdCtrl.h"

#include <QLabel>
#include <QVBoxLayout>

// Creates the control and a property page with one label; Qt's parent owns what it is given, so
// without a parent the caller owns the control.
CLcdCtrl* CreateLcdControl(QWidget* parent) { return new CLcdCtrl(parent); }

CLcdPropPage::CLcdPropPage(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(Caption());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Lcd Control"), this));
}

QString CLcdPropPage::Caption() const { return QStringLiteral("General"); }
