// UiServices: the one seam through which non-GUI code shows a message box, asks a
// question, picks a file or a colour, or shows the wait cursor. GUI programs
// install their Qt form; without one the headless default logs the text and gives
// the default answer; tests install ScriptedUiServices. The MB_* and ID* constants
// of the Windows message box live here too.
#pragma once

#include "afx/afx.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Message box types: buttons, icon and default button, combined with |.
#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#endif

// Message box answers.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif

enum class UiFileDialog { Open, Save };

class UiServices {
public:
    virtual ~UiServices() = default;
    // Returns the button chosen: IDOK, IDCANCEL, IDYES, IDNO, ...
    virtual int MessageBox(const char* text, const char* caption, UINT type) = 0;
    // A question answered with one line of text; `answer` holds the proposal on
    // entry. FALSE when the person cancelled.
    virtual BOOL Question(const char* prompt, const char* caption, CString& answer) = 0;
    // `filter` in the class library's form "Text (*.txt)|*.txt|All (*.*)|*.*||";
    // `path` holds the proposed name on entry, the chosen one on TRUE.
    virtual BOOL FileDialog(UiFileDialog kind, const char* title, const char* filter, CString& path) = 0;
    // `colour` holds the current colour on entry, the chosen one on TRUE.
    virtual BOOL ColourDialog(COLORREF& colour) = 0;
    // Nested: the cursor returns when every Begin has had its End.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// The services in use; never null (the headless default when none is installed).
UiServices& GetUiServices();
// Installs services (null restores the headless default); returns the previous
// ones, or null when the default was in use. The caller keeps ownership.
UiServices* SetUiServices(UiServices* services);

// The answer of a message box of this type when nobody is there to choose: its
// default button (MB_DEFBUTTONn of its buttons, the first when out of range).
int UiDefaultAnswer(UINT type);

// No display: every text goes to the log, every box gets its default answer and
// every dialog is cancelled.
class HeadlessUiServices : public UiServices {
public:
    int MessageBox(const char* text, const char* caption, UINT type) override;
    BOOL Question(const char* prompt, const char* caption, CString& answer) override;
    BOOL FileDialog(UiFileDialog kind, const char* title, const char* filter, CString& path) override;
    BOOL ColourDialog(COLORREF& colour) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// The test double: records every request and answers from queues. With a queue
// empty, a message box gets its default answer and a dialog is cancelled.
class ScriptedUiServices : public UiServices {
public:
    enum class Kind { MessageBox, Question, FileDialog, ColourDialog };
    struct Request {
        Kind kind;
        CString text;     // message, prompt or dialog title
        CString caption;  // caption, or the file filter
        UINT type = 0;    // message box type
        int answer = 0;   // the message box answer given, or TRUE/FALSE
    };

    void QueueAnswer(int id);
    // An answer to the next Question or FileDialog; nullopt cancels it.
    void QueueText(std::optional<CString> text);
    void QueueColour(std::optional<COLORREF> colour);

    std::vector<Request> Requests() const;
    // The texts of every message box so far, in order.
    std::vector<CString> Texts() const;
    // The same texts as plain strings; then forgets every request and queued answer (Clear).
    std::vector<std::string> TakeTexts();
    int WaitCursorDepth() const;
    void Clear();

    int MessageBox(const char* text, const char* caption, UINT type) override;
    BOOL Question(const char* prompt, const char* caption, CString& answer) override;
    BOOL FileDialog(UiFileDialog kind, const char* title, const char* filter, CString& path) override;
    BOOL ColourDialog(COLORREF& colour) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    BOOL AnswerText(Kind kind, const char* text, const char* caption, CString& value);

    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::deque<int> m_answers;
    std::deque<std::optional<CString>> m_texts;
    std::deque<std::optional<COLORREF>> m_colours;
    int m_waitDepth = 0;
};

// Installs services for one scope (a test, a GUI program's life) and restores the
// previous ones.
class UiServicesScope {
public:
    explicit UiServicesScope(UiServices& services) : m_previous(SetUiServices(&services)) {}
    ~UiServicesScope() { SetUiServices(m_previous); }
    UiServicesScope(const UiServicesScope&) = delete;
    UiServicesScope& operator=(const UiServicesScope&) = delete;

private:
    UiServices* m_previous;
};

// The class library's wait cursor, shown for the object's life.
class CWaitCursor {
public:
    CWaitCursor() { GetUiServices().BeginWaitCursor(); }
    ~CWaitCursor() { GetUiServices().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The class library's message boxes, captioned with the program's name.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string nIDPrompt of the current resource module.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
