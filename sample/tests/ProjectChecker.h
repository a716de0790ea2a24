// Checks a whole project as a download would meet it: reads every record of every
// class, loads the driver of every port, and packs every record through a pack
// callback that resolves each reference against the records of the owner's panel
// and answers the special requests (a point's device, a point display's data type
// and polling, a script call's parameter types). Whatever does not resolve, every
// parameter complaint and every packing exception is kept as a finding.
#pragma once

#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "protocolinfo/ProtocolInfo.h"
#include "sample/SampleProject.h"
#include "screenobjects/KSScriptRec.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace sampletest {

// The records a multi-record read hands over belong to the caller.
struct SOwnedRecords {
    KSDBRecordList list;
    SOwnedRecords() = default;
    SOwnedRecords(const SOwnedRecords&) = delete;
    SOwnedRecords& operator=(const SOwnedRecords&) = delete;
    ~SOwnedRecords()
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    template <class T>
    std::vector<T*> As() const
    {
        std::vector<T*> records;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            records.push_back(dynamic_cast<T*>(list.GetNext(pos)));
        return records;
    }
};

// Every record class the sample writes, with its packed record type.
struct SRecordClass {
    CRuntimeClass* recordClass;
    SRecID::EType type;
};
std::vector<SRecordClass> RecordClasses();

struct DriverDeleter {
    void operator()(CProtocolInfo* driver) const { DeleteProtocolInfo(driver); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;
// The driver of a sample protocol entry, loaded from the build's driver folder.
DriverPtr LoadDriver(const CString& entry);

class CProjectChecker {
public:
    // Reads every record of `database`; findings of the reading are kept too.
    explicit CProjectChecker(CDaoDatabase* database);
    CProjectChecker(const CProjectChecker&) = delete;
    CProjectChecker& operator=(const CProjectChecker&) = delete;

    // Packs every record read; the findings say what failed.
    void PackEverything();
    // Every device address and point address through its driver.
    void CheckAddresses();
    // Packs every record and reads it back into a fresh record of its class, as an
    // upload does; a record that does not read back to the end of what it packed is
    // a finding.
    void RoundTrip();

    const std::vector<std::string>& Findings() const { return m_Findings; }
    const SOwnedRecords& Records(CRuntimeClass* recordClass) const;
    size_t ReferencesResolved() const { return m_Resolved; }

private:
    using Key = std::tuple<LONG, std::string, std::string>;  // record type, panel, name

    static void Callback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context);
    void Answer(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id);
    void AnswerDevice(CKSPointRec& point);
    void AnswerReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id);
    static void NameCallback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context);
    CKSPointRec* FindPoint(const CString& panel, const CString& name) const;
    CKSPanelRec* FindPanel(const CString& name) const;
    void LoadDrivers();
    void Find(const std::string& finding) { m_Findings.push_back(finding); }

    std::map<CRuntimeClass*, std::unique_ptr<SOwnedRecords>> m_Records;
    std::map<Key, DWORD> m_Numbers;
    std::map<Key, CKSRecord*> m_ByKey;
    std::map<std::tuple<LONG, std::string, DWORD>, std::string> m_Names;  // type, panel, number
    std::vector<DriverPtr> m_Drivers;
    std::vector<std::string> m_Findings;
    size_t m_Resolved = 0;
};

}  // namespace sampletest
