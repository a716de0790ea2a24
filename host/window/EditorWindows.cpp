// The host's side of the editor plug-in interface.
#include "EditorWindows.h"

#include "MainWindow.h"

CEditorWindows::~CEditorWindows() = default;

const char* CEditorWindows::PluginName(EKind kind)
{
    switch (kind) {
    case EKind::Points: return "Gridella";
    case EKind::GraphicScreen: return "Vistrel";
    case EKind::TextScreen: return "Plainvale";
    }
    return "";
}

bool CEditorWindows::Open(const SRequest& request, CString& problem)
{
    problem.Format("The editor '%s' cannot be opened: this build has no editor plug-in interface.",
                   PluginName(request.kind));
    return false;
}

bool CEditorWindows::CloseAll() { return true; }

int CEditorWindows::Count() const { return 0; }

LRESULT CEditorWindows::OnCreateChild(WPARAM, LPARAM) { return 0; }

bool CEditorWindows::SaveActive() { return false; }

void CEditorWindows::SaveAll() {}

bool CEditorWindows::SetActiveReadOnly(bool) { return false; }

bool CEditorWindows::AnyModified() { return false; }

bool CEditorWindows::IsActiveReadOnly() const { return false; }
