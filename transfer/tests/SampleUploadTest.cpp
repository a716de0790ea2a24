// The whole way back for the sample project: each panel prepared, its files read
// back as the panel sends them in an upload, unpacked into a fresh project, and every
// record class compared with the project that was sent, in the form the panel keeps.
#include "SampleFixture.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "tools/mainjob/UploadCompare.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Quiet(eMessageType type, const char* text, long, void* user)
{
    if (type == mtError || type == mtSevereError || type == mtWarning)
        static_cast<std::vector<std::string>*>(user)->push_back(text ? text : "");
    return false;
}

// Stores each record as the host does: a point's device comes back as its port and
// device number and is named from the panel record, which is unpacked first.
struct SStore {
    CDaoDatabase* db = nullptr;
    UINT status = KSDB_OK;
    std::vector<std::vector<CString>> devices;

    static void Record(CKSRecord* record, void* context)
    {
        auto* self = static_cast<SStore*>(context);
        if (auto* panel = dynamic_cast<CKSPanelRec*>(record)) {
            self->devices.clear();
            for (INT_PTR port = 0; port < panel->m_Ports.GetSize(); ++port) {
                self->devices.emplace_back();
                for (int device = 0; CDeviceData* data = panel->GetDeviceData(static_cast<int>(port), device); ++device)
                    self->devices.back().push_back(data->m_DeviceName);
            }
        }
        if (auto* point = dynamic_cast<CKSPointRec*>(record)) {
            const size_t port = point->m_PortNum - 1u;
            const size_t device = point->m_DeviceNum - 1u;
            if (point->m_PortNum == 0)
                point->m_DeviceName = KS_INTERNAL_DEVICE;
            else if (port < self->devices.size() && device < self->devices[port].size())
                point->m_DeviceName = self->devices[port][device];
        }
        if (self->status == KSDB_OK)
            self->status = KSDBWriteRecord(self->db, record);
    }
};

class SampleUploadTest : public SampleFixture {
protected:
    void TearDown() override
    {
        if (m_back)
            KSDBDisconnectFromDatabase(m_back);
        SampleFixture::TearDown();
    }

    void ReadPanel(const char* name, CKSPanelRec& panel)
    {
        panel.m_TagName = name;
        ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    }

    void Prepare(const char* name)
    {
        CKSPanelRec panel;
        ASSERT_NO_FATAL_FAILURE(ReadPanel(name, panel));
        CString panelName = name;
        CPanelDrivers drivers(panel);
        CFerrydock dock(&m_db, &panelName, &panel, &Quiet, &m_reports);
        ASSERT_EQ(dock.PrepareDownLoad(m_out.c_str(), panel.m_PanelType), CFerrydock::EState::Completed);
    }

    // What the panel sends back: the packed files and their indexes as they were
    // downloaded, and the panel's software version.
    void GiveUploadFolder(const char* name)
    {
        const fs::path folder = fs::path(m_out) / name;
        fs::create_directories(folder / "Upload");
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("DB", 0) == 0)
                fs::copy_file(entry.path(), folder / "Upload" / entry.path().filename());
        WriteWhole((folder / "Upload" / "Version.dat").string(), "24");
    }

    void UnpackIntoFreshProject(const char* name)
    {
        if (!m_back) {
            ASSERT_EQ(KSDBCreateDatabase(m_back, (m_work / "back.mdb").c_str()), KSDB_OK);
        }
        CKSPanelRec panel;
        ASSERT_NO_FATAL_FAILURE(ReadPanel(name, panel));
        CString panelName = name;
        CFerrydock dock(&m_back, &panelName, &panel, &Quiet, &m_reports);
        SStore store{m_back};
        m_back->BeginTrans();
        EXPECT_EQ(dock.UnPackUpLoad(m_out.c_str(), &SStore::Record, &store, panel.m_PanelType),
                  CFerrydock::EState::Completed);
        m_back->CommitTrans();
        EXPECT_EQ(store.status, KSDB_OK);
    }

    std::string m_out = m_work / "out";
    CDaoDatabase* m_back = nullptr;
    std::vector<std::string> m_reports;
};

TEST_F(SampleUploadTest, EveryRecordOfEachPanelComesBackAsItWasSent)
{
    // The language panel has no screen groups, so no group file either.
    for (const char* panel : {kSampleTextPanel, kSampleGraphicPanel, kSampleLanguagePanel}) {
        SCOPED_TRACE(panel);
        ASSERT_NO_FATAL_FAILURE(Prepare(panel));
        GiveUploadFolder(panel);
        ASSERT_NO_FATAL_FAILURE(UnpackIntoFreshProject(panel));
        EXPECT_EQ(m_reports, std::vector<std::string>());
        m_reports.clear();
        const auto results = upload_compare::ComparePanel(m_db, m_back, panel);
        EXPECT_GE(results.size(), 3u);
        for (const upload_compare::SClassResult& result : results) {
            EXPECT_EQ(result.differences, std::vector<std::string>()) << result.file << " " << result.kind;
            EXPECT_EQ(result.back, result.sent) << result.file;
        }
        // Every class the sample gives a panel is there to compare; the language panel
        // holds only its panel, points and screens.
        const bool fullPanel = std::string(panel) != kSampleLanguagePanel;
        for (const upload_compare::SClassResult& result : results) {
            if (result.kind != "screen groups" && fullPanel) {
                EXPECT_GT(result.sent, 0) << result.file << " " << result.kind;
            }
        }
    }
}

// The comparison finds what an upload loses: a record left out, a value changed.
TEST_F(SampleUploadTest, ComparisonFindsWhatDiffers)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(kSampleTextPanel));
    GiveUploadFolder(kSampleTextPanel);
    ASSERT_NO_FATAL_FAILURE(UnpackIntoFreshProject(kSampleTextPanel));
    CKSPointRec level;
    level.m_TagName = "Level";
    level.m_PanelName = kSampleTextPanel;
    ASSERT_EQ(KSDBReadRecord(m_back, &level), KSDB_OK);
    level.m_ReadWriteStatus = level.m_ReadWriteStatus ? 0 : 1;
    ASSERT_EQ(KSDBWriteRecord(m_back, &level), KSDB_OK);
    ASSERT_EQ(KSDBDeleteRecords(m_back, RUNTIME_CLASS(CKSRecipeRec),
                                "TagName='BatchSmall' AND PanelName=" + KSDBQuoteLiteral(kSampleTextPanel)),
              KSDB_OK);
    std::vector<std::string> differences;
    for (const auto& result : upload_compare::ComparePanel(m_db, m_back, kSampleTextPanel))
        differences.insert(differences.end(), result.differences.begin(), result.differences.end());
    EXPECT_EQ(differences, (std::vector<std::string>{"differs Level", "missing BatchSmall"}));
}

}  // namespace
