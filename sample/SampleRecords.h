// Inside the sample library: the records a generator builds before it writes
// them, grouped by record class so that each class goes to the database in one
// transaction, and the small makers every part of the sample shares.
#pragma once

#include "SampleProject.h"
#include "records/KSPointRec.h"
#include "database/KSRecord.h"

#include <memory>
#include <vector>

class CKSPanelRec;
class CKSScreenRec;

// The screen types of the sample's panels: the text panel's, the graphic panel's
// and the language panel's.
constexpr EScreenType kText = EScreenType::eText40x8;
constexpr EScreenType kGraphic = EScreenType::eGraphic640;
constexpr EScreenType kLanguage = EScreenType::eText53x30;

class CSampleRecords {
public:
    CSampleRecords() = default;
    CSampleRecords(const CSampleRecords&) = delete;
    CSampleRecords& operator=(const CSampleRecords&) = delete;
    ~CSampleRecords();

    // Takes the record over; returns it for further filling.
    template <class T>
    T& Add(std::unique_ptr<T> record)
    {
        T& added = *record;
        Group(record->GetRuntimeClass()).AddTail(record.release());
        return added;
    }

    // Writes every group, one transaction each, in the order the classes were
    // first added. Stops at the first failure and returns its status.
    UINT Write(CDaoDatabase* database, SSampleReport* report) const;

private:
    struct SGroup {
        CRuntimeClass* recordClass;
        KSDBRecordList records;
    };
    KSDBRecordList& Group(CRuntimeClass* recordClass);

    std::vector<std::unique_ptr<SGroup>> m_Groups;
};

// A new record of a panel: name, panel name and panel type set.
template <class T>
std::unique_ptr<T> PanelRecord(const char* name, const char* panel, EScreenType type)
{
    auto record = std::make_unique<T>();
    record->m_TagName = name;
    record->m_PanelName = panel;
    record->m_PanelType = static_cast<int>(type);
    return record;
}

// A new point on `device` of `panel` (panel type set before everything else, as
// the point's rules want).
std::unique_ptr<CKSPointRec> MakePoint(const char* name, const char* panel, EScreenType type, const char* device,
                                      CKSPointRec::eData dataType, const char* address, const char* description);
// Message texts and their alarm kinds (0 none, 1 alarm, 2 alarm and print, 3 event).
void SetMessages(CKSPointRec& point, std::initializer_list<std::pair<const char*, DWORD>> messages);
void SetScaling(CKSPointRec& point, double externalLow, double externalHigh, double internalLow,
                double internalHigh);

// A port on protocol `protocol` (an entry of SampleProtocols) at serial port
// `comNumber`, with the devices (name, address, model index) given.
struct SSampleDevice {
    const char* name;
    const char* address;
    BYTE model;
    const char* tcpAddress = nullptr;
};
void AddPort(CKSPanelRec& panel, const SSampleProtocol& protocol, LONG comNumber,
             std::initializer_list<SSampleDevice> devices, bool overTcp = false);
const SSampleProtocol& SampleProtocol(const char* entry);

// The parts of the sample project, each adding its records.
void AddSamplePanels(CSampleRecords& records);
void AddSamplePoints(CSampleRecords& records);
void AddSampleTextScreens(CSampleRecords& records);
void AddSampleGraphicScreens(CSampleRecords& records);
void AddSampleScripts(CSampleRecords& records);
void AddSampleRecipes(CSampleRecords& records);
void AddSampleImages(CSampleRecords& records);
// Writes the language and font files of the language panel into `folder`.
UINT WriteSampleLanguageFiles(const std::string& folder);
