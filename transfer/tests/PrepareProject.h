// A small project for preparing panels, made through the records' own API: one
// panel on an inverter drive (the Ossaret driver, protocol 12), with points, text
// screens, a script and recipes that refer to each other. The benchmark makes the
// large form of it.
#pragma once

#include "database/KSDB.h"
#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "records/PortData.h"
#include "registry/KSRegAccess.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/KSSymbols.h"
#include "screenobjects/TextItems.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace prepare_project {

// The name of record `id` in the prepared file of `type`, read from the bytes
// themselves: the index entry at (id - 1) * 8 gives the frame, whose body starts
// with the name. Empty for id 0, "<no record>" when the file has none under it.
inline std::string PreparedName(const std::string& folder, long type, DWORD id)
{
    if (id == 0)
        return std::string();
    char name[32];
    std::snprintf(name, sizeof name, "/DB%04ld", type);
    std::ifstream index(folder + name + ".IDX", std::ios::binary);
    std::ifstream data(folder + name + ".zdb", std::ios::binary);
    DWORD entry[2] = {0, 0};
    index.seekg(static_cast<std::streamoff>(id - 1) * 8);
    if (!index.read(reinterpret_cast<char*>(entry), sizeof entry) || entry[0] != id)
        return "<no record>";
    WORD length = 0;
    data.seekg(static_cast<std::streamoff>(entry[1]) + 8);
    if (!data.read(reinterpret_cast<char*>(&length), sizeof length))
        return "<no record>";
    std::string text(length, '\0');
    data.read(text.data(), length);
    return text;
}

inline constexpr const char* kPanel = "Line 1";
inline constexpr const char* kDevice = "Drive";
inline constexpr DWORD kProtocol = 12;

// The driver's registration, where the host finds it.
inline void RegisterDriver()
{
    const CString key = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret";
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", kProtocol);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", "Ossaret.dll");
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Name", "Ossaret");
}

// A panel record of `type` with one port holding the devices (name, address).
inline void MakePanel(CKSPanelRec& panel, int type, const std::vector<std::pair<const char*, const char*>>& devices,
                      const char* name = kPanel, LONG revision = eRevA)
{
    panel.m_TagName = name;
    panel.m_PanelType = type;
    panel.m_HardwareRevision = revision;
    auto* port = new CPortData;
    port->m_Protocol.m_strEntry = "Ossaret";
    port->m_Protocol.m_strName = "Ossaret";
    port->m_Protocol.m_dwProtocol = kProtocol;
    for (const auto& [device, address] : devices) {
        auto* data = new CDeviceData;
        data->m_DeviceName = device;
        data->m_DeviceAddress = address;
        data->m_DeviceType = 1;
        port->m_Devices.AddTail(data);
    }
    panel.m_Ports.Add(port);
}

struct SPoint {
    std::string tag;
    std::string address;  // empty: an internal point
    bool pollAlways = false;
    std::string device = kDevice;
    bool pollOnce = false;  // polled always, but read once
};

inline UINT WritePoint(CDaoDatabase* db, const SPoint& p, int type, const char* panel = kPanel)
{
    CKSPointRec point;
    point.m_TagName = p.tag.c_str();
    point.m_PanelName = panel;
    point.m_PanelType = type;
    point.m_DeviceName = p.address.empty() ? KS_INTERNAL_DEVICE : p.device.c_str();
    point.m_Address = p.address.c_str();
    point.m_DataType = CKSPointRec::e16Unsigned;
    point.m_Messages.Add("Stopped");
    point.m_Messages.Add("Running");
    if (p.pollAlways || p.pollOnce) {
        auto* event = new CKSEvent;
        event->m_Actions.Add(new CAction(p.pollOnce ? CAction::ePollOnce : CAction::eRaiseAlarm));
        point.m_Events.Add(event);
        point.m_PollAlways = 1;
    }
    return KSDBWriteRecord(db, &point);
}

// A text screen showing the value of each point named.
inline UINT WriteScreen(CDaoDatabase* db, const char* name, LONG order, const std::vector<std::string>& tags,
                        int type, const char* panel = kPanel)
{
    CKSScreenRec screen;
    screen.m_TagName = name;
    screen.m_PanelName = panel;
    screen.m_PanelType = type;
    screen.m_Order = order;
    WORD row = 0;
    for (const std::string& tag : tags)
        screen.m_Objects.AddTail(new CTagObjData(CTagObjData::eValue, tag.c_str(), 0, row++));
    return KSDBWriteRecord(db, &screen);
}

// A script whose symbols name the points it reads.
inline UINT WriteScript(CDaoDatabase* db, const char* name, const std::vector<std::string>& points, int type,
                        DWORD helper = 0, LONG errors = 0)
{
    CKSScriptRec script;
    script.m_TagName = name;
    script.m_PanelName = kPanel;
    script.m_PanelType = type;
    script.m_SourceText = "' reads the line";
    script.m_bHelper = helper;
    script.m_ErrorCount = errors;
    int n = 0;
    for (const std::string& point : points) {
        auto* symbol = new CKSSymbols(("p" + std::to_string(n++)).c_str(), point.c_str());
        symbol->m_Kind = CKSSymbols::ePoint;
        script.m_Symbols.Add(symbol);
    }
    return KSDBWriteRecord(db, &script);
}

inline UINT WriteRecipes(CDaoDatabase* db, const char* templateName, const std::vector<std::string>& points,
                         const char* recipe, int type)
{
    CKSRecipeTemplate batch;
    batch.m_TagName = templateName;
    batch.m_PanelName = kPanel;
    batch.m_PanelType = type;
    for (const std::string& point : points)
        batch.m_Points.AddTail(point.c_str());
    if (const UINT status = KSDBWriteRecord(db, &batch))
        return status;
    CKSRecipeRec values;
    values.m_TagName = recipe;
    values.m_PanelName = kPanel;
    values.m_PanelType = type;
    values.m_TemplateName = templateName;
    for (size_t i = 0; i < points.size(); ++i)
        values.m_Values.AddTail(static_cast<float>(i) + 0.5f);
    return KSDBWriteRecord(db, &values);
}

// The panel of the tests: two always-polled neighbours and a third apart, a point
// read once, a point read for its screen and script, an internal point, two
// screens, a script and a recipe.
inline UINT WriteSmallProject(CDaoDatabase* db, CKSPanelRec& panel, int type)
{
    MakePanel(panel, type, {{kDevice, "1"}});
    if (const UINT status = KSDBWriteRecord(db, &panel))
        return status;
    const std::vector<SPoint> points = {
        {"Flow", "F10", true}, {"Level", "F11", true}, {"Memo", ""},
        {"Pressure", "F12"},   {"Speed", "F30", true}, {"Total", "F20", false, kDevice, true},
    };
    for (const SPoint& p : points)
        if (const UINT status = WritePoint(db, p, type))
            return status;
    if (const UINT status = WriteScreen(db, "Main", 1, {"Flow", "Pressure"}, type))
        return status;
    if (const UINT status = WriteScreen(db, "Detail", 2, {"Speed", "Memo", "Pressure"}, type))
        return status;
    if (const UINT status = WriteScript(db, "Fill", {"Pressure", "Flow"}, type))
        return status;
    return WriteRecipes(db, "Batch", {"Level", "Pressure"}, "Batch A", type);
}

}  // namespace prepare_project
