// Preparing the panels of the sample project: each completes without an error, twice
// gives the same bytes, and every reference read back from the prepared files
// names the record the project's own record names.
#include "PanelSimSupport.h"
#include "PrepareProject.h"
#include "SampleFixture.h"
#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "database/KSPanelRec.h"
#include "database/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "database/KSScreenRec.h"
#include "database/PackedFile.h"
#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"
#include "screenobjects/KSScriptRec.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SHost {
    std::vector<std::string> problems;  // errors and severe errors
};

bool Record(eMessageType type, const char* text, long, void* user)
{
    if (type == mtError || type == mtSevereError)
        static_cast<SHost*>(user)->problems.push_back(text ? text : "");
    return false;
}

std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

std::string FileOf(LONG type)
{
    char name[16];
    std::snprintf(name, sizeof name, "DB%04d.zdb", static_cast<int>(type));
    return name;
}

// The references a record makes, as "type:name", in the order it makes them.
using References = std::vector<std::string>;

bool IsReference(const SRecID& id, const char* caption)
{
    // Requests for a device, a flag or a data type, and warnings, are no references.
    return caption && id.m_Id == 0 && id.m_Type != SRecID::ePanel;
}

// While a project record packs: the keys it names.
void NoteKeys(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    if (!IsReference(id, caption))
        return;
    const std::string name = keys.IsEmpty() ? std::string() : keys.GetHead().str();
    static_cast<References*>(context)->push_back(std::to_string(id.m_Type) + ":" + name);
}

// While a prepared record unpacks: the record behind each number, from its file.
struct SUnpack {
    fs::path folder;
    EScreenType type;
    References references;
};

void NameNumber(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    auto* unpack = static_cast<SUnpack*>(context);
    keys.RemoveAll();
    if (!caption)
        return;
    const std::string name = prepare_project::PreparedName(unpack->folder.string(), id.m_Type, id.m_Id);
    unpack->references.push_back(std::to_string(id.m_Type) + ":" + name);
    keys.AddTail(name.c_str());
}

class PrepareSampleTest : public SampleFixture {
protected:
    CFerrydock::EState Prepare(const char* name, const std::string& folder, SHost& host)
    {
        CKSPanelRec panel;
        panel.m_TagName = name;
        EXPECT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
        m_type = static_cast<EScreenType>(panel.m_PanelType);
        CString panelName = name;
        CPanelDrivers drivers(panel);
        CFerrydock dock(&m_db, &panelName, &panel, &Record, &host);
        return dock.PrepareDownLoad(folder.c_str(), panel.m_PanelType);
    }

    // The references of each project record of one class against those its
    // prepared form names, record by record in file order.
    void CompareReferences(const char* panel, CRuntimeClass* recordClass, LONG type, const char* order)
    {
        SCOPED_TRACE(std::string(panel) + " " + recordClass->m_lpszClassName);
        CKSDBSet set(m_db);
        const CString filter = "PanelName=" + KSDBQuoteLiteral(panel);
        ASSERT_EQ(set.Open(recordClass, dbOpenSnapshot, filter, order), KSDB_OK);
        SUnpack unpack{fs::path(m_work / "out") / panel, m_type, {}};
        CPackedFile file(m_type);
        if (set.GetRecordCount() == 0)
            return;
        ASSERT_EQ(file.Open(unpack.folder.c_str(), FileOf(type).c_str(), CPackedFile::openWithIndex), 0);
        CKSPanelBasedRec::m_dwPanelVersion = 100;
        long checked = 0;
        const DWORD count = static_cast<DWORD>(set.GetRecordCount());
        for (DWORD id = 1; id <= count; ++id) {
            std::unique_ptr<CKSRecord> stored(static_cast<CKSRecord*>(recordClass->CreateObject()));
            ASSERT_EQ(id == 1 ? set.GetFirstRec(stored.get()) : set.GetNextRec(stored.get()), KSDB_OK);
            std::unique_ptr<CKSRecord> prepared(static_cast<CKSRecord*>(recordClass->CreateObject()));
            unpack.references.clear();
            if (file.ReadRec(id, prepared.get(), &NameNumber, &unpack) != 0)
                continue;  // a record the preparation left out (a script with errors)
            EXPECT_EQ(prepared->m_TagName, stored->m_TagName) << "record " << id << " is the set's record " << id;
            References named;
            CMemFile scratch;
            if (auto* based = dynamic_cast<CKSPanelBasedRec*>(stored.get()))
                based->m_PanelType = static_cast<int>(m_type);
            stored->Pack(scratch, &NoteKeys, &named, SRecID::ePoint);
            EXPECT_EQ(unpack.references, named) << stored->m_TagName.str();
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }

    EScreenType m_type = EScreenType::eNone;
};

TEST_F(PrepareSampleTest, EveryPanelPreparesAndReferencesResolve)
{
    for (const char* panel : {kSampleTextPanel, kSampleGraphicPanel, kSampleLanguagePanel}) {
        SCOPED_TRACE(panel);
        SHost host;
        ASSERT_EQ(Prepare(panel, m_work / "out", host), CFerrydock::EState::Completed)
            << testing::PrintToString(host.problems);
        EXPECT_TRUE(host.problems.empty()) << testing::PrintToString(host.problems);
        const fs::path folder = fs::path(m_work / "out") / panel;
        EXPECT_TRUE(fs::exists(folder / "SUCCESS.OK"));
        const auto first = FolderBytes(folder);
        SHost again;
        ASSERT_EQ(Prepare(panel, m_work / "out", again), CFerrydock::EState::Completed);
        EXPECT_EQ(FolderBytes(folder), first) << "preparing twice gives the same bytes";

        CompareReferences(panel, RUNTIME_CLASS(CKSScreenRec), SRecID::eScreen, "[Order] ASC");
        CompareReferences(panel, RUNTIME_CLASS(CKSScreenGroupRec), SRecID::eScreenGroup, "[Order] ASC");
        CompareReferences(panel, RUNTIME_CLASS(CKSRecipeTemplate), SRecID::eRecipeTemplate, nullptr);
        CompareReferences(panel, RUNTIME_CLASS(CKSRecipeRec), SRecID::eRecipe, nullptr);
    }
}

TEST_F(PrepareSampleTest, TheLanguagePanelGetsItsTextsAndFonts)
{
    SHost host;
    ASSERT_EQ(Prepare(kSampleLanguagePanel, m_work / "out", host), CFerrydock::EState::Completed);
    const fs::path folder = fs::path(m_work / "out") / kSampleLanguagePanel;
    for (const char* name : {"DB0012.zdb", "DB0013.zdb", "DB0014.zdb"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
}

}  // namespace
