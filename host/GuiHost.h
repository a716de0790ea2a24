// The windows of vantrel's command line. A command that shows a window opens a
// CGuiSession first (the QApplication, the Qt services and the page factories);
// every other command never touches Qt and runs without a display.
#pragma once

#include "afx/afx.h"

#include <memory>
#include <string>

class CProtocolInfo;

class CGuiSession {
public:
    CGuiSession();
    ~CGuiSession();
    CGuiSession(const CGuiSession&) = delete;
    CGuiSession& operator=(const CGuiSession&) = delete;

    // False, with the reason in Error(), when there is no display to show on.
    bool IsReady() const { return m_pImpl != nullptr; }
    const CString& Error() const { return m_strError; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    CString m_strError;
};

// A stored text (Windows-1252) as the terminal shows it (UTF-8).
std::string TextForTerminal(const CString& text);

// vantrel driver sheet: the driver's device property sheet, then the model chosen.
int RunDriverSheet(CProtocolInfo& driver);

// vantrel without a command: the main window, with `project` open when one is named.
// The exit code.
int RunHostWindow(const std::string& project);
