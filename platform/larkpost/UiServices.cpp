// UiServices: the installed services, the headless default and the scripted double.
#include "UiServices.h"

#include "KSLog.h"

#include <atomic>
#include <cerrno>

namespace {

// Sends message boxes, questions, file and colour dialogs to the implementation held in one atomic
// pointer, or to a logging default while that pointer is null. Both AfxMessageBox overloads end in
// GetUiServices().MessageBox, and both implementations here take an unscripted answer from
// UiDefaultAnswer. The scripted one keeps its requests, answer queues and wait depth under a
// single mutex. The pointer owns nothing, so an installed object must stay alive until it is
// replaced.
std::atomic<UiServices*> g_services{nullptr};

// Built on first use, so a message box raised during static initialisation in another translation
// unit still finds a constructed object.
HeadlessUiServices& Headless()
{
    static HeadlessUiServices headless;
    return headless;
}

int LogLevelFor(UINT type)
{
    // The icon is one value within the mask, not separate bits: MB_ICONEXCLAMATION (0x30) contains
    // the bits of both MB_ICONHAND and MB_ICONQUESTION, so the whole field must be compared.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return KS_LOG_ERROR;
    case MB_ICONEXCLAMATION: return KS_LOG_WARNING;
    default: return KS_LOG_INFO;
    }
}

}  // namespace

UiServices& GetUiServices()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread installs services in between.
    UiServices* services = g_services.load();
    return services ? *services : Headless();
}

// The exchange is one atomic step, so the pointer returned is exactly the one replaced;
// UiServicesScope relies on that to restore it.
UiServices* SetUiServices(UiServices* services) { return g_services.exchange(services); }

int UiDefaultAnswer(UINT type)
{
    struct Buttons {
        int ids[3];
        int count;
    };
    // Indexed by the button bits of the type, so the rows must stay in the order MB_OK (0) to
    // MB_RETRYCANCEL (5), with ids in button order.
    static const Buttons kButtons[] = {
        {{IDOK}, 1},
        {{IDOK, IDCANCEL}, 2},
        {{IDABORT, IDRETRY, IDIGNORE}, 3},
        {{IDYES, IDNO, IDCANCEL}, 3},
        {{IDYES, IDNO}, 2},
        {{IDRETRY, IDCANCEL}, 2},
    };
    const UINT set = type & MB_TYPEMASK;
    const Buttons& buttons = set < std::size(kButtons) ? kButtons[set] : kButtons[0];
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: set 4, index 1, hence IDNO. With MB_DEFBUTTON3 the index
    // is 2, not below the count of 2, so IDYES is returned.
    const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return index < buttons.count ? buttons.ids[index] : buttons.ids[0];
}

int HeadlessUiServices::MessageBox(const char* text, const char* caption, UINT type)
{
    const int answer = UiDefaultAnswer(type);
    KSLogMessage(LogLevelFor(type), "%s: %s (answered %d)", caption ? caption : "", text ? text : "", answer);
    return answer;
}

// The unnamed answer parameter is left untouched, so the caller still holds its proposal after
// FALSE.
BOOL HeadlessUiServices::Question(const char* prompt, const char* caption, CString&)
{
    KSLogMessage(KS_LOG_INFO, "%s: %s (no answer without a display)", caption ? caption : "", prompt ? prompt : "");
    return FALSE;
}

BOOL HeadlessUiServices::FileDialog(UiFileDialog, const char* title, const char*, CString&)
{
    KSLogMessage(KS_LOG_INFO, "%s: no file chosen without a display", title ? title : "");
    return FALSE;
}

BOOL HeadlessUiServices::ColourDialog(COLORREF&) { return FALSE; }

void ScriptedUiServices::QueueAnswer(int id)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(id);
}

void ScriptedUiServices::QueueText(std::optional<CString> text)
{
    std::lock_guard lock(m_mutex);
    m_texts.push_back(std::move(text));
}

void ScriptedUiServices::QueueColour(std::optional<COLORREF> colour)
{
    std::lock_guard lock(m_mutex);
    m_colours.push_back(colour);
}

std::vector<ScriptedUiServices::Request> ScriptedUiServices::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<CString> ScriptedUiServices::Texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CString> texts;
    for (const auto& request : m_requests)
        if (request.kind == Kind::MessageBox)
            texts.push_back(request.text);
    return texts;
}

// Must not hold m_mutex itself: Texts and Clear each lock it, and std::mutex is not recursive.
std::vector<std::string> ScriptedUiServices::TakeTexts()
{
    std::vector<std::string> texts;
    for (const CString& text : Texts())
        texts.push_back(text.str());
    Clear();
    return texts;
}

int ScriptedUiServices::WaitCursorDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_waitDepth;
}

// Leaves m_waitDepth alone, so wait cursors still alive can balance their Begin.
void ScriptedUiServices::Clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_answers.clear();
    m_texts.clear();
    m_colours.clear();
}

int ScriptedUiServices::MessageBox(const char* text, const char* caption, UINT type)
{
    std::lock_guard lock(m_mutex);
    int answer = UiDefaultAnswer(type);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_requests.push_back({Kind::MessageBox, text, caption, type, answer});
    return answer;
}

// Question and FileDialog draw from the same queue in call order. A queued nullopt is used up like
// any other entry but leaves value unchanged and returns FALSE.
BOOL ScriptedUiServices::AnswerText(Kind kind, const char* text, const char* caption, CString& value)
{
    std::lock_guard lock(m_mutex);
    BOOL answered = FALSE;
    if (!m_texts.empty()) {
        if (m_texts.front()) {
            value = *m_texts.front();
            answered = TRUE;
        }
        m_texts.pop_front();
    }
    m_requests.push_back({kind, text, caption, 0, answered});
    return answered;
}

BOOL ScriptedUiServices::Question(const char* prompt, const char* caption, CString& answer)
{
    return AnswerText(Kind::Question, prompt, caption, answer);
}

BOOL ScriptedUiServices::FileDialog(UiFileDialog, const char* title, const char* filter, CString& path)
{
    return AnswerText(Kind::FileDialog, title, filter, path);
}

BOOL ScriptedUiServices::ColourDialog(COLORREF& colour)
{
    std::lock_guard lock(m_mutex);
    BOOL answered = FALSE;
    if (!m_colours.empty()) {
        if (m_colours.front()) {
            colour = *m_colours.front();
            answered = TRUE;
        }
        m_colours.pop_front();
    }
    m_requests.push_back({Kind::ColourDialog, CString(), CString(), 0, answered});
    return answered;
}

void ScriptedUiServices::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    ++m_waitDepth;
}

void ScriptedUiServices::EndWaitCursor()
{
    std::lock_guard lock(m_mutex);
    // An End without a Begin is ignored, which keeps the depth from going negative.
    if (m_waitDepth > 0)
        --m_waitDepth;
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT)
{
    return GetUiServices().MessageBox(lpszText ? lpszText : "", program_invocation_short_name, nType);
}

// A string that cannot be loaded still produces a box naming its id, such as "Message 1234".
int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    if (!text.LoadString(nIDPrompt))
        text.Format("Message %u", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}
