// Registered message numbers, host windows with sent and posted messages, and the help rule.
#include "HostWindow.h"

#include "larkpost/UiServices.h"
#include "registry/KSRegAccess.h"

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// Gives message names process-wide numbers and carries those messages to host windows. The numbers
// and the set of existing windows are shared under one lock, while the main window is kept per
// thread. Sending calls the window's handler directly; posting queues a call that first checks the
// set. A help request travels as a posted message to the main window, and LaunchHelp falls back to
// a message box when none is posted.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr DWORD kHelpFromFile = 16;
const char kWindowsKey[] = "SOFTWARE\\Kestrine Solutions\\Vantrel\\WINDOWS";

struct NoCaseLess {
    bool operator()(const CString& a, const CString& b) const { return AfxStrCmpNoCase(a, b) < 0; }
};

std::mutex g_lock;
std::map<CString, UINT, NoCaseLess>& MessageNumbers()
{
    // Built on first use, since the header's inline constants register their names during static
    // initialisation, possibly before a global map here would be ready.
    static std::map<CString, UINT, NoCaseLess> numbers;
    return numbers;
}
std::set<const CHostWindow*>& LiveWindows()
{
    static std::set<const CHostWindow*> windows;
    return windows;
}
bool IsLive(const CHostWindow* window)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return LiveWindows().count(window) != 0;
}

thread_local CHostWindow* t_mainWindow = nullptr;

}  // namespace

UINT RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    auto& numbers = MessageNumbers();
    // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001;
    // a known name inserts nothing and keeps its number.
    auto [it, added] = numbers.emplace(CString(name), kFirstRegisteredMessage + static_cast<UINT>(numbers.size()));
    return it->second;
}

CHostWindow::CHostWindow()
{
    std::lock_guard<std::mutex> lock(g_lock);
    LiveWindows().insert(this);
}

CHostWindow::~CHostWindow()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        LiveWindows().erase(this);
    }
    if (t_mainWindow == this)
        t_mainWindow = nullptr;
}

CHostWindow* AfxGetMainHostWindow() { return t_mainWindow; }

CHostWindow* AfxSetMainHostWindow(CHostWindow* window) { return std::exchange(t_mainWindow, window); }

LRESULT SendHostMessage(CHostWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window ? window->OnRegisteredMessage(message, wParam, lParam) : 0;
}

bool PostHostMessage(CHostWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || !QCoreApplication::instance())
        return false;
    // The window may be gone by the time the loop runs: deliver only to a live one.
    QTimer::singleShot(0, QCoreApplication::instance(), [window, message, wParam, lParam] {
        // The pointer is only compared with the set's entries until it is found there, so it is
        // not dereferenced once its window has left the set.
        if (IsLive(window))
            window->OnRegisteredMessage(message, wParam, lParam);
    });
    return true;
}

bool RequestHostHelp(UINT context)
{
    DWORD startup = 0;
    CKSRegAccess().GetKeyValue(HKEY_CURRENT_USER, kWindowsKey, "CStartupDg", &startup);
    if (startup == kHelpFromFile)
        return false;
    // True means the request was queued, not that help was shown.
    return PostHostMessage(AfxGetMainHostWindow(), NMLAUNCHHELP, 0, static_cast<LPARAM>(context));
}

void LaunchHelp(const char* helpFile, UINT context)
{
    if (RequestHostHelp(context))
        return;
    CString text;
    text.Format("No help is installed: the help file \"%s\" (topic %u) is not part of this installation.",
                helpFile && *helpFile ? helpFile : "Vantrel.chm", context);
    GetUiServices().MessageBox(text, "Help", MB_OK | MB_ICONINFORMATION);
}
