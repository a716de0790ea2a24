// CKSObject: the serialisable base of the suite's persistent classes. It carries two
// versions: the current one, which Serialize stores, and the loaded one, which a
// load sets from the archive so that derived classes read only what it holds.
#pragma once

#include "afx/afx.h"

class CKSObject : public CObject {
    DECLARE_SERIAL(CKSObject)
public:
    explicit CKSObject(int version = 1) : m_nCurrentVersion(version), m_nLoadedVersion(version) {}

    // Stores the current version as one 32-bit value; loading puts the stored
    // value into the loaded version.
    void Serialize(CArchive& ar) override;
    virtual int GetKSIdentifier() const { return 0; }

    int GetCurrentVersion() const { return m_nCurrentVersion; }
    int GetLoadedVersion() const { return m_nLoadedVersion; }

protected:
    // Derived classes raise the version in their own constructor.
    void SetCurrentVersion(int version) { m_nCurrentVersion = m_nLoadedVersion = version; }

    int m_nCurrentVersion;
    int m_nLoadedVersion;
};
