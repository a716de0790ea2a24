// ShowEditorHelp of EditorHelp.h.
#include "EditorHelp.h"

#include "qtui/HostWindow.h"

bool ShowEditorHelp(UINT context)
{
    if (RequestHostHelp(context))
        return true;
    // False even after the local launch, because the result reports only the host's answer.
    LaunchHelp(kEditorHelpFile, context);
    return false;
}
