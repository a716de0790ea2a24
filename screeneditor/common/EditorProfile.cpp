// The editor profile of EditorProfile.h over the registry.
#include "EditorProfile.h"

#include "registry/KSRegAccess.h"

CString CEditorProfile::Key(const char* section) const
{
    CString key;
    key.Format("Software\\%s\\%s\\%s", kCompany, m_strModule.GetString(), section);
    return key;
}

DWORD CEditorProfile::GetInt(const char* section, const char* name, DWORD fallback) const
{
    DWORD value = fallback;
    CKSRegAccess registry;
    if (!registry.GetKeyValue(HKEY_CURRENT_USER, Key(section), name, &value))
        return fallback;
    return value;
}

bool CEditorProfile::WriteInt(const char* section, const char* name, DWORD value) const
{
    if (m_bReadOnly)
        return false;
    CKSRegAccess registry;
    // A value that already stands is not written again: the registry leaves its file
    // alone then too, but only after locking the file and reading and parsing it
    // afresh, and the graphic editor writes its grid settings back at every opening.
    DWORD stored = 0;
    if (registry.GetKeyValue(HKEY_CURRENT_USER, Key(section), name, &stored) && stored == value)
        return true;
    return registry.SetKeyValue(HKEY_CURRENT_USER, Key(section), name, value) != FALSE;
}
