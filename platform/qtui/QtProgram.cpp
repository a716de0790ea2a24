// The Qt program scope and its message pump.
#include "QtProgram.h"

#include "toolmere/MessagePump.h"

#include <QCoreApplication>

// Pumps waiting Qt events, or does nothing before an application exists; the scope hooks this in
// and puts the previous pump back afterwards.
void QtProcessWindowMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

CQtProgramScope::CQtProgramScope() : m_previousPump(SetProcessWindowMessagesHook(&QtProcessWindowMessages)) {}

CQtProgramScope::~CQtProgramScope() { SetProcessWindowMessagesHook(m_previousPump); }
