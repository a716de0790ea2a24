// The profile of a screen editor: its window settings under the current user's
// Software\KESTRINE SOLUTIONS\<module>\<section>. A read-only window reads the
// settings and never writes them.
#pragma once

#include "afx/afx.h"

class CEditorProfile {
public:
    explicit CEditorProfile(const char* module) : m_strModule(module) {}

    // The value, or `fallback` when it is missing.
    DWORD GetInt(const char* section, const char* name, DWORD fallback) const;
    // False when nothing was written: a read-only window, or the registry refused.
    // A value the profile already holds counts as written and leaves the file alone.
    bool WriteInt(const char* section, const char* name, DWORD value) const;

    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    CString Key(const char* section) const;

    static constexpr const char* kCompany = "KESTRINE SOLUTIONS";

private:
    CString m_strModule;
    bool m_bReadOnly = false;
};
