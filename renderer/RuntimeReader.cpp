// CRuntimeDatabase: the runtime folder from the settings and one record read per
// call through a fresh packed file.
#include "RuntimeReader.h"

#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "database/PackPrimitives.h"
#include "records/PackedFile.h"
#include "larkpost/KSLog.h"
#include "registry/KSRegAccess.h"

#include <exception>

namespace {

constexpr const char* kRuntimeLocationKey = "Software\\Kestrine Solutions\\Vantrel\\Runtime Location";
constexpr const char* kLocalPanelFolder = "10";
constexpr int kPointDatabase = 0;
constexpr int kScreenDatabase = 1;

// A record that cannot read itself may throw more than file errors; every one of
// them is a damaged record to the caller.
template <class Body>
UINT ReadGuard(const CString& path, Body&& body)
{
    try {
        return body();
    } catch (CException* e) {
        return KSDBCodeFromException(e);
    } catch (const std::exception&) {
    } catch (...) {
    }
    const UINT code = KSDB_FILE_ERROR + CFileException::invalidFile;
    KSDBStoreErrorText(code, "The record in " + path + " is damaged.");
    return code;
}

}  // namespace

CRuntimeDatabase::CRuntimeDatabase(EScreenType type) : m_PanelType(type)
{
    CString location;
    CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, kRuntimeLocationKey, "Location", location);
    location.Replace('\\', '/');
    location.TrimRight('/');
    // Without the setting the folder stays empty: a bare "/10/" would read
    // whatever the root of the file system holds.
    if (location.IsEmpty())
        return;
    m_Folder = location + "/" + kLocalPanelFolder + "/";
}

CRuntimeDatabase::CRuntimeDatabase(EScreenType type, const char* folder) : m_PanelType(type), m_Folder(folder)
{
    m_Folder.Replace('\\', '/');
    if (!m_Folder.IsEmpty() && m_Folder.Right(1) != "/")
        m_Folder += "/";
}

CString CRuntimeDatabase::FileName(int database)
{
    CString name;
    name.Format("DB%04d.zdb", database);
    return name;
}

int CRuntimeDatabase::ReadRecord(CKSRecord* record, int database, DWORD id)
{
    return Read(record, database, id, nullptr, nullptr);
}

int CRuntimeDatabase::ReadScreen(CKSScreenRec* screen, DWORD id)
{
    return Read(screen, kScreenDatabase, id, &CRuntimeDatabase::NamePoint, this);
}

void CRuntimeDatabase::NamePoint(CKSRecord*, const char*, CStringList& keys, SRecID& id, void* context)
{
    auto* self = static_cast<CRuntimeDatabase*>(context);
    const CString name = id.m_Type == SRecID::ePoint ? self->PointName(id.m_Id) : CString();
    // Every other reference keeps the text form the renderer reads by number.
    keys.AddTail(name.IsEmpty() ? UnresolvedRecIDText(id) : name);
}

CString CRuntimeDatabase::PointName(DWORD number)
{
    if (number == 0)
        return CString();
    const auto known = m_PointNames.find(number);
    if (known != m_PointNames.end())
        return known->second;
    CKSPointRec point;
    point.m_PanelType = static_cast<int>(m_PanelType);
    CString name;
    if (Read(&point, kPointDatabase, number, nullptr, nullptr) == 0 && !point.m_TagName.IsEmpty()) {
        name = point.m_TagName;
        m_PointNumbers[name.GetString()] = number;
    }
    m_PointNames[number] = name;
    return name;
}

bool CRuntimeDatabase::ReadPoint(const CString& tag, CKSPointRec& point)
{
    const auto known = m_PointNumbers.find(tag.GetString());
    if (known == m_PointNumbers.end())
        return false;
    point.m_PanelType = static_cast<int>(m_PanelType);
    return Read(&point, kPointDatabase, known->second, nullptr, nullptr) == 0;
}

int CRuntimeDatabase::Read(CKSRecord* record, int database, DWORD id,
                           void (*callback)(CKSRecord*, const char*, CStringList&, SRecID&, void*), void* context)
{
    if (!record || id == 0)
        return -1;
    const CString name = FileName(database);
    UINT status = 0;
    if (m_Folder.IsEmpty()) {
        status = KSDB_FILE_ERROR + CFileException::badPath;
        KSDBStoreErrorText(status, "The runtime folder is not set (Runtime Location).");
    } else {
        status = ReadGuard(m_Folder + name, [&]() -> UINT {
            CPackedFile file(m_PanelType);
            // A viewer never changes the folder: no index is made where one is missing.
            UINT code = file.Open(m_Folder, name, CPackedFile::openWithIndex | CPackedFile::openReadOnly);
            if (code)
                return code;
            code = file.ReadRec(id, record, callback, context);
            file.CloseFile();
            return code;
        });
    }
    if (status) {
        CString text;
        KSDBGetErrCodeMessage(text, status);
        KSLogMessage(KS_LOG_WARNING, "Runtime record %u of %s not read: %s", static_cast<unsigned>(id),
                     name.GetString(), text.GetString());
    }
    return static_cast<int>(status);
}
