// The records of one panel in the project that was sent and in the project an upload
// went back into, compared record class by record class in the form a panel keeps
// them: each record packed, every reference it makes by the name it names. What a
// panel does not keep is left out of the comparison on both sides:
//  - the system points, which are the panel's own and are skipped by an upload;
//  - a script's compiled code: an upload brings a script back uncompiled, to be
//    compiled again before its next download; its name, parameter types, second
//    text and byte always, and its source when the panel is set to keep it;
//  - a script that did not compile, which a preparation never packs.
#pragma once

#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace upload_compare {

// One record class of one panel: its packed file, the records on each side, and
// what differs ("missing", "extra" or "differs", with the record's name).
struct SClassResult {
    std::string file;
    std::string kind;
    long sent = 0;
    long back = 0;
    std::vector<std::string> differences;
};

// Every request a record makes of the pack callback, in order: a reference by its
// names, a device by the point's device name. Nothing is numbered, so both sides
// pack alike whatever numbers their projects would give.
inline void NoteRequest(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    std::string note = std::to_string(static_cast<int>(id.m_Type)) + "/" + std::to_string(id.m_Id) + ":";
    for (POSITION pos = keys.GetHeadPosition(); pos;)
        note += std::string(keys.GetNext(pos).GetString()) + ",";
    note += caption ? caption : "";
    if (auto* point = dynamic_cast<CKSPointRec*>(record); point && id.m_Type == SRecID::ePanel && id.m_Id == 1) {
        note += " device " + std::string(point->m_DeviceName.GetString());
        point->m_PortNum = 0;
        point->m_DeviceNum = 0;
        point->m_ModelIndex = 0;
    }
    static_cast<std::vector<std::string>*>(context)->push_back(note);
}

inline std::string ScriptForm(CKSScriptRec& script, bool withSource)
{
    std::string form = std::string(script.m_TagName.GetString()) + "\n" + script.m_ParamTypes.GetString() + "\n" +
                       script.m_AuxText.GetString() + "\n" + std::to_string(script.m_AuxByte) + "\n";
    if (withSource)
        form += script.m_SourceText.GetString();
    return form;
}

// The form compared: the packed bytes and the requests made while packing.
inline std::string KeptForm(CKSRecord& record, int panelType, bool scriptSource)
{
    if (auto* script = dynamic_cast<CKSScriptRec*>(&record))
        return ScriptForm(*script, scriptSource);
    if (auto* based = dynamic_cast<CKSPanelBasedRec*>(&record))
        based->m_PanelType = panelType;
    if (auto* panel = dynamic_cast<CKSPanelRec*>(&record))
        panel->m_PanelType = panelType;
    std::vector<std::string> requests;
    CMemFile packed;
    try {
        record.Pack(packed, &NoteRequest, &requests, SRecID::ePoint);
    } catch (CException* e) {
        e->Delete();
        requests.push_back("packing failed");
    }
    const ULONGLONG length = packed.GetLength();
    std::string form(static_cast<size_t>(length), '\0');
    packed.SeekToBegin();
    if (length)
        packed.Read(form.data(), static_cast<UINT>(length));
    for (const std::string& request : requests)
        form += "\n" + request;
    return form;
}

inline bool Kept(CKSRecord& record)
{
    if (auto* point = dynamic_cast<CKSPointRec*>(&record))
        return point->m_DeviceName != KS_SYSTEM_DEVICE;
    if (auto* script = dynamic_cast<CKSScriptRec*>(&record))
        return script->m_ErrorCount == 0;
    return true;
}

// The kept form of every record of one class of the panel, by name.
inline std::map<std::string, std::string> KeptRecords(CDaoDatabase* db, CRuntimeClass* recordClass, const char* panel,
                                                      int panelType, bool scriptSource, bool allScripts)
{
    std::map<std::string, std::string> records;
    const bool isPanel = recordClass == RUNTIME_CLASS(CKSPanelRec);
    CKSDBSet set(db);
    const CString filter = CString(isPanel ? "TagName=" : "PanelName=") + KSDBQuoteLiteral(panel);
    if (set.Open(recordClass, dbOpenSnapshot, filter, "TagName") != KSDB_OK)
        return records;
    for (bool first = true;; first = false) {
        std::unique_ptr<CKSRecord> record(static_cast<CKSRecord*>(recordClass->CreateObject()));
        if ((first ? set.GetFirstRec(record.get()) : set.GetNextRec(record.get())) != KSDB_OK)
            break;
        if (!allScripts && !Kept(*record))
            continue;
        if (allScripts && dynamic_cast<CKSPointRec*>(record.get()) && !Kept(*record))
            continue;
        records[record->m_TagName.GetString()] = KeptForm(*record, panelType, scriptSource);
    }
    return records;
}

struct SClass {
    CRuntimeClass* recordClass;
    const char* file;
    const char* kind;
};

inline std::vector<SClass> ClassesOf(int panelType)
{
    std::vector<SClass> classes = {
        {RUNTIME_CLASS(CKSPointRec), "DB0000.zdb", "points"},
        {RUNTIME_CLASS(CKSScreenRec), "DB0001.zdb", "screens"},
        {RUNTIME_CLASS(CKSPanelRec), "DB0002.zdb", "panel"},
    };
    if ((panelType >= 0 && panelType <= 5) || panelType == 9)
        classes.push_back({RUNTIME_CLASS(CKSScreenGroupRec), "DB0003.zdb", "screen groups"});
    if (panelType >= 2 && panelType <= 10) {
        classes.push_back({RUNTIME_CLASS(CKSScriptRec), "DB0006.zdb", "scripts"});
        classes.push_back({RUNTIME_CLASS(CKSRecipeTemplate), "DB0008.zdb", "recipe templates"});
        classes.push_back({RUNTIME_CLASS(CKSRecipeRec), "DB0009.zdb", "recipes"});
        classes.push_back({RUNTIME_CLASS(CKSImageRec), "DB0010.zdb", "images"});
    }
    return classes;
}

// The panel of the project that was sent against the same panel of the project the
// upload went into, one result per packed file of the panel's type.
inline std::vector<SClassResult> ComparePanel(CDaoDatabase* sent, CDaoDatabase* back, const char* panel)
{
    CKSPanelRec panelRec;
    panelRec.m_TagName = panel;
    if (KSDBReadRecord(sent, &panelRec) != KSDB_OK)
        return {{"", "panel", 0, 0, {std::string("no panel '") + panel + "' in the project sent"}}};
    const int panelType = panelRec.m_PanelType;
    const bool scriptSource = panelRec.m_dwPackScriptSource != 0;
    std::vector<SClassResult> results;
    for (const SClass& c : ClassesOf(panelType)) {
        const auto expected = KeptRecords(sent, c.recordClass, panel, panelType, scriptSource, false);
        const auto received = KeptRecords(back, c.recordClass, panel, panelType, scriptSource, true);
        SClassResult result{c.file, c.kind, static_cast<long>(expected.size()), static_cast<long>(received.size()), {}};
        for (const auto& [name, form] : expected) {
            const auto found = received.find(name);
            if (found == received.end())
                result.differences.push_back("missing " + name);
            else if (found->second != form)
                result.differences.push_back("differs " + name);
        }
        for (const auto& [name, form] : received)
            if (!expected.count(name))
                result.differences.push_back("extra " + name);
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace upload_compare
