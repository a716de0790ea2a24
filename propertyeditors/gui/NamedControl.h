// A control named by its resource id, as every control of the editors' pages is.
#pragma once

#include "afx/afx.h"

#include <QString>

template <class W>
W* Named(W* widget, UINT id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
