// The whole road of a panel's files: a prepared folder written through the records'
// own Pack, the exchange object on links to a panelsim process, and every report
// the host's callback receives.
#pragma once

#include "PanelSimSupport.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "records/PackedFile.h"
#include "larkpost/UiServices.h"
#include "registry/KSRegAccess.h"
#include "transfer/Ferrydock.h"
#include "transfer/HostTransferProtocol.h"
#include "transfer/PanelWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Numbers records by kind and name while they are packed.
struct NameNumbers {
    std::map<std::pair<LONG, std::string>, DWORD> ids;

    static void Callback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<NameNumbers*>(context);
        // A point's device: no port for internal and system points, port 1 else.
        auto* point = dynamic_cast<CKSPointRec*>(record);
        if (point && !caption && id.m_Type == SRecID::ePanel) {
            const bool onDevice = !point->IsInternal() && !point->IsSystem();
            point->m_PortNum = onDevice ? 1 : 0;
            point->m_DeviceNum = onDevice ? 1 : 0;
            return;
        }
        if (keys.IsEmpty())
            return;
        const auto found = self->ids.find({id.m_Type, keys.GetHead().GetString()});
        if (found != self->ids.end())
            id.m_Id = found->second;
    }
};

// One record's DumpData lines, joined: what a round trip must keep.
inline std::string Dumped(CKSRecord& record)
{
    CStringArray lines;
    record.DumpData(lines);
    std::string all;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        all += std::string(lines[i].GetString()) + "\n";
    return all;
}

struct Report {
    eMessageType type;
    std::string text;
};

class RoadFixture : public testing::Test {
protected:
    static constexpr int kCom = 5;
    static constexpr BYTE kId = 1;
    static constexpr const char* kPanel = "Line1";

    void SetUp() override
    {
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        // Long enough for a due reply on a busy machine, short enough that the
        // groups of an upload, which end by silence, keep the tests quick.
        CFerrydock::SetNetReplyTimeout(1500);
        m_name = kPanel;
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const Report& report : m_reports)
                std::fprintf(stderr, "report %d: %s\n", static_cast<int>(report.type), report.text.c_str());
        CFerrydock::m_auWatcher = nullptr;
        CFerrydock::m_aupFastPanelCom = nullptr;
        CFerrydock::m_aupPanelCom = nullptr;
        m_sim.reset();
    }

    std::string PanelFolder() const { return m_base / kPanel; }
    std::string UploadFolder() const { return PanelFolder() + "/Upload"; }

    // What the command suites start from: a project of the text panel kPanel
    // (type 3), with the point "Kept" on its internal device where asked, and the
    // panel's prepared folder beside it; `project` takes the project's path.
    void WriteCommandProject(std::string& project, bool withKeptPoint)
    {
        project = m_base / "project.mdb";
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, project.c_str()), KSDB_OK);
        CKSPanelRec panel;
        panel.m_TagName = kPanel;
        panel.m_PanelType = 3;
        panel.m_HardwareRevision = eRevA;
        ASSERT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
        if (withKeptPoint) {
            CKSPointRec kept;
            kept.m_TagName = "Kept";
            kept.m_PanelName = kPanel;
            kept.m_DeviceName = KS_INTERNAL_DEVICE;
            ASSERT_EQ(KSDBWriteRecord(db, &kept), KSDB_OK);
        }
        KSDBDisconnectFromDatabase(db);
        ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
        WriteWhole(PanelFolder() + "/SUCCESS.OK", "");
    }

    // The packed files of a small text or graphic panel: the model's system points
    // (the preparation writes all of them, whatever the panel's software version)
    // and three of the engineer's, two screens and, for text panels, a group of them.
    // Without system points (a project that lacks them) the file starts with a point
    // on a device.
    void WritePreparedFolder(int panelType, bool withSystemPoints = true)
    {
        std::filesystem::create_directories(PanelFolder());
        m_panelRec.m_PanelType = panelType;
        m_panelRec.m_HardwareRevision = eRevA;
        m_originals.clear();
        NameNumbers numbers;
        // The model's system points head the point file, as the preparation writes them.
        SPanelInfo model;
        model.SetPanelType(static_cast<EScreenType>(panelType));
        std::vector<std::pair<std::string, const char*>> points;
        m_systemPoints = withSystemPoints ? model.m_nLimit4 : 0;
        for (int i = 0; i < m_systemPoints; ++i)
            points.emplace_back("Sys" + std::to_string(i), "__System__");
        if (!withSystemPoints)
            points.emplace_back("Access", "PLC1");
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            points.emplace_back(name, "__Internal__");
        for (size_t i = 0; i < points.size(); ++i)
            numbers.ids[{SRecID::ePoint, points[i].first}] = static_cast<DWORD>(i + 1);
        numbers.ids[{SRecID::eScreen, "Main"}] = 1;
        numbers.ids[{SRecID::eScreen, "Alarms"}] = 2;
        numbers.ids[{SRecID::eScreenGroup, "Group"}] = 1;
        numbers.ids[{SRecID::ePanel, kPanel}] = 1;

        CKSPanelRec panel;
        panel.m_TagName = kPanel;
        panel.m_PanelType = panelType;
        ASSERT_NO_FATAL_FAILURE(WriteFile(SRecID::ePanel, {&panel}, numbers, panelType));

        std::vector<std::unique_ptr<CKSPointRec>> pointRecs;
        std::vector<CKSRecord*> pointList;
        for (const auto& [name, device] : points) {
            auto point = std::make_unique<CKSPointRec>();
            point->m_TagName = name.c_str();
            point->m_PanelName = kPanel;
            point->m_PanelType = panelType;
            point->m_DeviceName = device;
            point->m_Description = CString("Point ") + name.c_str();
            pointList.push_back(point.get());
            pointRecs.push_back(std::move(point));
        }
        ASSERT_NO_FATAL_FAILURE(WriteFile(SRecID::ePoint, pointList, numbers, panelType));
        for (size_t i = static_cast<size_t>(m_systemPoints); i < pointRecs.size(); ++i)
            m_originals.push_back(Dumped(*pointRecs[i]));

        CKSScreenRec main;
        CKSScreenRec alarms;
        for (auto [screen, name] : {std::pair{&main, "Main"}, std::pair{&alarms, "Alarms"}}) {
            screen->m_TagName = name;
            screen->m_PanelName = kPanel;
            screen->m_PanelType = panelType;
        }
        ASSERT_NO_FATAL_FAILURE(WriteFile(SRecID::eScreen, {&main, &alarms}, numbers, panelType));
        m_originals.push_back(Dumped(main));
        m_originals.push_back(Dumped(alarms));
        if (IsGraphicScreenType(static_cast<EScreenType>(panelType)))
            return;
        CKSScreenGroupRec group;
        group.m_TagName = "Group";
        group.m_PanelName = kPanel;
        group.m_PanelType = panelType;
        group.m_ChildScreens.AddTail("Main");
        group.m_ChildScreens.AddTail("Alarms");
        ASSERT_NO_FATAL_FAILURE(WriteFile(SRecID::eScreenGroup, {&group}, numbers, panelType));
        m_originals.push_back(Dumped(group));
    }

    void WriteFile(SRecID::EType type, const std::vector<CKSRecord*>& records, NameNumbers& numbers, int panelType)
    {
        CPackedFile file{static_cast<EScreenType>(panelType)};
        CString name;
        name.Format("\\DB%04d.zdb", static_cast<int>(type));
        ASSERT_EQ(file.Open(PanelFolder().c_str(), name, CPackedFile::openCreate | CPackedFile::openWithIndex), 0u);
        for (CKSRecord* record : records)
            ASSERT_EQ(file.AddRec(record, &NameNumbers::Callback, &numbers), 0u);
        file.CloseFile();
    }

    // The prepared files, in the order the panel should get them.
    std::vector<std::string> PreparedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(PanelFolder()))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A serial panel on the standard link (or on the high-speed link only).
    void StartSerial(const std::vector<std::string>& args, bool highSpeedOnly = false)
    {
        m_sim = std::make_unique<PanelSim>(args, kCom, m_panelFiles.Path(), m_work / "capture.txt");
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
        auto link = std::make_unique<CHostTransferProtocol>(highSpeedOnly ? 0 : 1);
        link->GetTimingProperties().m_Timeout = 300;
        ASSERT_EQ(link->SetPortSelection(kCom), 0u);
        // The watcher's first ping makes the link know the panel.
        link->IsConnected(kId);
        auto other = std::make_unique<CHostTransferProtocol>(highSpeedOnly ? 1 : 0);
        other->GetTimingProperties().m_Timeout = 100;
        CFerrydock::m_aupPanelCom = highSpeedOnly ? other.release() : link.release();
        CFerrydock::m_aupFastPanelCom = highSpeedOnly ? link.release() : other.release();
        Watch(highSpeedOnly ? SWatch::SM_FAST_SERIAL : SWatch::SM_SERIAL);
    }

    // A networked panel, announced at the loopback address (or never announced).
    void StartNetwork(const std::vector<std::string>& args, bool announced = true)
    {
        ASSERT_NO_FATAL_FAILURE(UseNetwork(std::make_unique<PanelSim>(args, m_panelFiles.Path()), announced));
    }
    // The same with a panel started before (several can start at once).
    void UseNetwork(std::unique_ptr<PanelSim> sim, bool announced = true)
    {
        m_sim = std::move(sim);
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "SocketPort",
                                   static_cast<DWORD>(m_sim->Port()));
        CFerrydock::m_aupPanelCom = new CHostTransferProtocol(1);
        CFerrydock::m_aupFastPanelCom = new CHostTransferProtocol(0);
        Watch(SWatch::SM_NETWORK);
        if (announced)
            CFerrydock::m_auWatcher->DetectedNet(std::make_unique<BC_INFO>(BC_INFO{"127.0.0.1", "1"}));
    }

    void Watch(SWatch::SEND_METHOD method)
    {
        CFerrydock::m_auWatcher = new CPanelWatcher(CFerrydock::m_aupPanelCom, CFerrydock::m_aupFastPanelCom);
        CFerrydock::m_auWatcher->AddToWatch(kId, nullptr, nullptr, method);
    }

    std::unique_ptr<CFerrydock> Dock() { return std::make_unique<CFerrydock>(&m_db, &m_name, &m_panelRec, &Callback, this); }

    static bool Callback(eMessageType type, const char* text, long value, void* user)
    {
        auto* self = static_cast<RoadFixture*>(user);
        if (CFerrydock::m_auWatcher && !CFerrydock::m_auWatcher->IsSuspended())
            ++self->m_notSuspended;
        if (type == mtProgressRange)
            self->m_range += value;
        if (type == mtProgressStep) {
            ++self->m_steps;
            return self->m_stopAtStep > 0 && self->m_steps >= self->m_stopAtStep;
        }
        if (type != mtProgressRange)
            self->m_reports.push_back({type, text ? text : ""});
        return false;
    }

    // The texts of one kind of report, in order.
    std::vector<std::string> Texts(eMessageType type) const
    {
        std::vector<std::string> texts;
        for (const Report& report : m_reports)
            if (report.type == type)
                texts.push_back(report.text);
        return texts;
    }

    // The host's commands in the capture, data frames and acknowledges left out.
    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const std::string& frame : HostFrames(m_work / "capture.txt")) {
            const int command = std::stoi(frame.substr(0, frame.find('@')));
            if (command != 7 && command != 16)
                commands.push_back(command);
        }
        return commands;
    }

    ScopedRegistry m_registry;
    ScriptedUiServices m_ui;
    UiServicesScope m_uiScope{m_ui};
    TempFolder m_base;
    TempFolder m_panelFiles;
    TempFolder m_work;
    std::unique_ptr<PanelSim> m_sim;
    CDaoDatabase* m_db = nullptr;
    CString m_name;
    CKSPanelRec m_panelRec;
    std::vector<std::string> m_originals;
    std::vector<Report> m_reports;
    long m_range = 0;
    int m_steps = 0;
    int m_stopAtStep = 0;
    int m_notSuspended = 0;
    int m_systemPoints = 0;
};
