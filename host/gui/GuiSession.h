// The Qt session of a command of vantrel's GUI module that shows a window: the
// QApplication, the Qt services and the page factories.
#pragma once

#include "afx/afx.h"

#include <memory>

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
