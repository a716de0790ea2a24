// What a Qt program of the suite installs once its QApplication exists: the Qt
// form of UiServices and the message pump behind ProcessWindowMessages. Both are
// put back as they were when the scope ends.
#pragma once

#include "QtUiServices.h"

#include <functional>

// Dispatches the Qt events waiting on the calling thread, then returns.
void QtProcessWindowMessages();

class CQtProgramScope {
public:
    CQtProgramScope();
    ~CQtProgramScope();
    CQtProgramScope(const CQtProgramScope&) = delete;
    CQtProgramScope& operator=(const CQtProgramScope&) = delete;

private:
    QtUiServices m_services;
    UiServicesScope m_servicesScope{m_services};
    std::function<void()> m_previousPump;
};
