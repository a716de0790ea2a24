// The general library's helpers for real numbers typed into edit boxes: UpdateFloat
// reads and checks one, CKSFloatEdit only lets a number be typed.
#pragma once

#include "afx/afx.h"

#include <QLineEdit>

using CEdit = QLineEdit;

// The edit's text as a float; false, with the person told and the focus on the
// edit, when it is not a number (or outside low..high in the second form). The
// value is left as it was on false.
bool UpdateFloat(CEdit* pEdit, float& value);
bool UpdateFloat(CEdit* pEdit, float& value, double low, double high);

class CKSFloatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CKSFloatEdit(QWidget* parent = nullptr);

    // Shortest text that reads back as the same float.
    void SetValue(float value);
};
