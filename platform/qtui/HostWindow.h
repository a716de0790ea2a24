// The host's side of the registered window messages: one number per message name,
// a small host-window interface that receives them (sent: a direct call; posted: a
// call queued on the event loop), and the suite's help rule.
#pragma once

#include "afx/afx.h"

// The same name gives the same number in every module of the process (0xC000 on),
// names compared without regard to case.
UINT RegisterWindowMessage(const char* name);

inline const UINT NMWIZBUTTONPRESSED = RegisterWindowMessage("NMWIZBUTTONPRESSED");
inline const UINT NMABOUTTOBROWSE = RegisterWindowMessage("NMABOUTTOBROWSE");
inline const UINT MICREATECHILD = RegisterWindowMessage("MICREATECHILD");
inline const UINT PRINTPREVIEW = RegisterWindowMessage("PRINTPREVIEW");
inline const UINT NMNODETREE = RegisterWindowMessage("NMNODETREE");
inline const UINT NMGETTREE = RegisterWindowMessage("NMGETTREE");
inline const UINT NMFINDWINDOW = RegisterWindowMessage("NMFINDWINDOW");
inline const UINT NMCRITICALSTATE = RegisterWindowMessage("NMCRITICALSTATE");
inline const UINT NMPROJECT = RegisterWindowMessage("NMPROJECT");
inline const UINT NMPROJECTWIZFIN = RegisterWindowMessage("NMPROJECTWIZFIN");
inline const UINT NMSAVEREQUEST = RegisterWindowMessage("NMSAVEREQUEST");
inline const UINT NMUPDATEICON = RegisterWindowMessage("NMUPDATEICON");
inline const UINT NMLAUNCHHELP = RegisterWindowMessage("NMLAUNCHHELP");
inline const UINT CMUPDATESTATUSBAR = RegisterWindowMessage("CMUPDATESTATUSBAR");

// A window that receives the suite's registered messages: the host's main window,
// or anything else a module talks to by message.
class CHostWindow {
public:
    CHostWindow();
    virtual ~CHostWindow();
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    virtual LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The main window of the calling thread (null when it has none).
CHostWindow* AfxGetMainHostWindow();
// Returns the previous one.
CHostWindow* AfxSetMainHostWindow(CHostWindow* window);

// Synchronous; 0 for a null window.
LRESULT SendHostMessage(CHostWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivered later by the calling thread's Qt event loop, and only while the window
// still exists; false when there is no window or no event loop to deliver it.
bool PostHostMessage(CHostWindow* window, UINT message, WPARAM wParam, LPARAM lParam);

// The help rule: unless the current user's value CStartupDg under
// "SOFTWARE\Kestrine Solutions\Vantrel\WINDOWS" is 16, posts "NMLAUNCHHELP" with
// the context id to the main window and returns true; returns false when the
// value is 16 or the thread has no main window, and the caller opens the help file.
bool RequestHostHelp(UINT context);

// A help button: the host's help, else the help file at that context. The help
// files are not shipped, so the fallback tells the person plainly that no help is
// installed, naming the file and context asked for.
void LaunchHelp(const char* helpFile, UINT context);
