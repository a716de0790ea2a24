// QtUiServices: the UiServices seam on Qt widgets. A Qt program installs it once
// (UiServicesScope) after it has made its QApplication.
#pragma once

#include "larkpost/UiServices.h"

#include <QString>

class QWidget;

class QtUiServices : public UiServices {
public:
    int MessageBox(const char* text, const char* caption, UINT type) override;
    BOOL Question(const char* prompt, const char* caption, CString& answer) override;
    BOOL FileDialog(UiFileDialog kind, const char* title, const char* filter, CString& path) override;
    BOOL ColourDialog(COLORREF& colour) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The window a box belongs to: the open modal dialog, else the active window.
    static QWidget* DialogParent();
    // "Text (*.txt)|*.txt|All (*.*)|*.*||" in Qt's form "Text (*.txt);;All (*.*)".
    static QString QtFilter(const char* filter);
};
