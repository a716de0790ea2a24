// What the host's dialogs share: widgets named by their control ids, and a dialog's
// rows laid out above its OK and Cancel buttons (control ids 1 and 2).
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

namespace hostdialog {

template <class W>
W* Named(W* widget, unsigned id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

inline void LayOutWithOkCancel(QDialog* dialog, QLayout* rows)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    Named(buttons->button(QDialogButtonBox::Ok), 1u);
    Named(buttons->button(QDialogButtonBox::Cancel), 2u);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(rows);
    layout->addWidget(buttons);
}

}  // namespace hostdialog
