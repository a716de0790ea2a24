// Preparing the panels of the sample project: each completes without an error, twice
// gives the same bytes, and every reference read back from the prepared files
// names the record the project's own record names.
#include "PanelSimSupport.h"
#include "PrepareProject.h"
#include "SampleFixture.h"
#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "records/PackedFile.h"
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

namespace preparesampletest {

namespace fs = std::filesystem;

// One of these goes to CFerrydock as the user pointer beside Record, and each preparation gets its
// own, so the problems of one run don't mix with those of another.
struct SHost {
    std::vector<std::string> problems;  // errors and severe errors
};

bool Record(eMessageType type, const char* text, long, void* user)
{
    // A null text is kept as an empty string: the error still counts, and building a std::string
    // from a null pointer would be undefined.
    if (type == mtError || type == mtSevereError)
        static_cast<SHost*>(user)->problems.push_back(text ? text : "");
    return false;
}

// The map sorts by file name, because directory_iterator promises no order. Comparing two maps
// therefore finds a missing or additional file as well as changed bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Without binary mode, Windows would translate line ends and could stop at a Ctrl-Z byte,
        // so the strings would not be the file's true bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// The file name alone, without a folder: type 5 gives "DB0005.zdb".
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
    // The id is left as it came. CompareReferences throws the packed bytes away, so only the keys
    // and their order matter here.
    if (!IsReference(id, caption))
        return;
    // A reference without a key is noted with an empty name, such as "5:". NameNumber writes the
    // same for number 0, because PreparedName returns an empty string for it, so unset references
    // match.
    const std::string name = keys.IsEmpty() ? std::string() : keys.GetHead().str();
    static_cast<References*>(context)->push_back(std::to_string(id.m_Type) + ":" + name);
}

// While a prepared record unpacks: the record behind each number, from its file.
struct SUnpack {
    fs::path folder;
    EScreenType type;
    // NameNumber only appends, so this has to be emptied before each record is read.
    References references;
};

void NameNumber(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    auto* unpack = static_cast<SUnpack*>(context);
    // Cleared before the caption is looked at, so a request without a caption gets back an empty
    // list and not leftover keys.
    keys.RemoveAll();
    if (!caption)
        return;
    // A number that leads nowhere becomes "<no record>", which then shows up as a mismatch against
    // the key NoteKeys took from the project record.
    const std::string name = prepare_project::PreparedName(unpack->folder.string(), id.m_Type, id.m_Id);
    unpack->references.push_back(std::to_string(id.m_Type) + ":" + name);
    // The name also goes back through the key list to the record being unpacked, even when it is
    // empty or "<no record>".
    keys.AddTail(name.c_str());
}

class PrepareSampleTest : public SampleFixture {
protected:
    // Reads the panel by name, remembers its type for CompareReferences and runs the preparation.
    // The callers find the result in a subfolder of `folder` named after the panel.
    CFerrydock::EState Prepare(const char* name, const std::string& folder, SHost& host)
    {
        CKSPanelRec panel;
        panel.m_TagName = name;
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
        m_type = static_cast<EScreenType>(panel.m_PanelType);
        CString panelName = name;
        // Not used by name again, but it lives until after `dock` is gone, since locals are
        // destroyed in reverse order. The name, panel and host that `dock` points to outlive it in
        // the same way.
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
        // Leaves before the file is opened, since a panel without such records may have no file
        // for them: the graphic panel's listing below has no DB0003 or DB0005. It also keeps the
        // check on `checked` from failing for an empty set.
        if (set.GetRecordCount() == 0)
            return;
        ASSERT_EQ(file.Open(unpack.folder.c_str(), FileOf(type).c_str(), CPackedFile::openWithIndex), 0);
        // A static member, shared by all panel-based records and not put back here. It is set
        // before the first ReadRec and Pack, so that both sides work under the same value.
        CKSPanelBasedRec::m_dwPanelVersion = 100;
        long checked = 0;
        const DWORD count = static_cast<DWORD>(set.GetRecordCount());
        // Record numbers start at 1 and are paired with the set by position: the third record of
        // the set is compared with number 3 in the file. `order` must therefore give the order in
        // which the records were prepared.
        for (DWORD id = 1; id <= count; ++id) {
            std::unique_ptr<CKSRecord> stored(static_cast<CKSRecord*>(recordClass->CreateObject()));
            // The set moves on in every pass, before a missing prepared record can skip the rest,
            // so numbers and stored records stay in step.
            ASSERT_EQ(id == 1 ? set.GetFirstRec(stored.get()) : set.GetNextRec(stored.get()), KSDB_OK);
            std::unique_ptr<CKSRecord> prepared(static_cast<CKSRecord*>(recordClass->CreateObject()));
            unpack.references.clear();
            if (file.ReadRec(id, prepared.get(), &NameNumber, &unpack) != 0)
                continue;  // a record the preparation left out (a script with errors)
            // Guards the pairing by position. If the names differ here, a difference in the
            // references below may only mean that two different records were compared.
            EXPECT_EQ(prepared->m_TagName, stored->m_TagName) << "record " << id << " is the set's record " << id;
            References named;
            CMemFile scratch;
            // Gives the stored record the panel type the prepared file was opened with, so it
            // packs for the same kind of panel. A class that is not panel-based gives null and is
            // left alone.
            if (auto* based = dynamic_cast<CKSPanelBasedRec*>(stored.get()))
                based->m_PanelType = static_cast<int>(m_type);
            stored->Pack(scratch, &NoteKeys, &named, SRecID::ePoint);
            // Compares type, name, count and order, so two references that changed places fail as
            // surely as a wrong one.
            EXPECT_EQ(unpack.references, named) << stored->m_TagName.str();
            ++checked;
        }
        // Any nonzero result of ReadRec skips a record, so a file in which none could be read
        // would otherwise pass unnoticed.
        EXPECT_GT(checked, 0);
    }

    // Set by Prepare and used by CompareReferences, so the last panel prepared must be the one
    // compared.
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
        // The second run goes to the same folder, on top of the first run's files, so whatever it
        // adds, drops or alters makes the maps differ.
        ASSERT_EQ(Prepare(panel, m_work / "out", again), CFerrydock::EState::Completed);
        EXPECT_EQ(FolderBytes(folder), first) << "preparing twice gives the same bytes";

        // A fatal failure inside CompareReferences only leaves that function. The wrapper makes it
        // end the test too.
        ASSERT_NO_FATAL_FAILURE(CompareReferences(panel, RUNTIME_CLASS(CKSScreenRec), SRecID::eScreen, "[Order] ASC"));
        ASSERT_NO_FATAL_FAILURE(CompareReferences(panel, RUNTIME_CLASS(CKSScreenGroupRec), SRecID::eScreenGroup, "[Order] ASC"));
        ASSERT_NO_FATAL_FAILURE(CompareReferences(panel, RUNTIME_CLASS(CKSRecipeTemplate), SRecID::eRecipeTemplate, nullptr));
        ASSERT_NO_FATAL_FAILURE(CompareReferences(panel, RUNTIME_CLASS(CKSRecipeRec), SRecID::eRecipe, nullptr));
    }
}

TEST_F(PrepareSampleTest, TheLanguagePanelGetsItsTextsAndFonts)
{
    SHost host;
    ASSERT_EQ(Prepare(kSampleLanguagePanel, m_work / "out", host), CFerrydock::EState::Completed);
    const fs::path folder = fs::path(m_work / "out") / kSampleLanguagePanel;
    // In the listings of PreparedFoldersKeepTheirBytes, only the language panel has these three
    // files.
    for (const char* name : {"DB0012.zdb", "DB0013.zdb", "DB0014.zdb"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
}

}  // namespace preparesampletest

namespace preparesampletest {

// 64-bit FNV-1a over a file's bytes: enough to see that not one byte moved.
unsigned long long Fingerprint(const std::string& bytes)
{
    // An empty file keeps this start value, which is cbf29ce484222325 in hex, as the SUCCESS.OK
    // lines show.
    unsigned long long hash = 14695981039346656037ull;
    // The bytes must be unsigned: where char is signed, a byte from 0x80 up would be sign-extended
    // and flip the upper bits of the hash as well.
    for (unsigned char c : bytes) {
        hash ^= c;
        // The product wraps modulo 2^64, which is well defined for unsigned types and part of the
        // algorithm.
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string FolderFingerprints(const fs::path& folder)
{
    std::string text;
    // Follows the map's byte order, and the expected listings must do the same: digits before
    // letters, "DB0000.IDX" before "DB0000.zdb", SUCCESS.OK last.
    for (const auto& [name, bytes] : FolderBytes(folder)) {
        // Size and hash take at most 40 characters with blanks, newline and terminator, which
        // leaves 56 for the name. A longer name would cut the line short.
        char line[96];
        std::snprintf(line, sizeof line, "%s %zu %016llx\n", name.c_str(), bytes.size(), Fingerprint(bytes));
        text += line;
    }
    return text;
}

// The prepared folders of the sample's panels, file by file, as they were when
// the packers or the sample were last changed on purpose. A faster packer must
// write the same bytes.
TEST_F(PrepareSampleTest, PreparedFoldersKeepTheirBytes)
{
    // Each line holds name, size in bytes and fingerprint. An index has 8 bytes per entry, so
    // DB0001.IDX with 24 holds three. The indexes with a single entry share one fingerprint, as
    // they hold the same number and offset.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {kSampleTextPanel,
         "0002_01.pro 21 392cf4f3d84b52d4\n"
         "0005_02.pro 7 75ac32657e9d992e\n"
         "DB0000.IDX 336 d4a970b1d5a20292\n"
         "DB0000.zdb 2433 d9007990a236c8b4\n"
         "DB0001.IDX 24 fbf2b349b1f52f7f\n"
         "DB0001.zdb 1524 78af32a9033409ea\n"
         "DB0002.IDX 8 89cd31291d2aefa4\n"
         "DB0002.zdb 334 9e650e018f59519f\n"
         "DB0003.IDX 8 89cd31291d2aefa4\n"
         "DB0003.zdb 42 c815c1cc46133e74\n"
         "DB0004.IDX 24 d75acd642e8ba3ed\n"
         "DB0004.zdb 118 604c9b80658f5386\n"
         "DB0005.IDX 64 5b69ec2f1cd8f5bb\n"
         "DB0005.zdb 371 6bfa9fff5b453fe6\n"
         "DB0006.IDX 32 47cbb01c9042de32\n"
         "DB0006.zdb 794 20009199e7dd0afa\n"
         "DB0007.IDX 32 b6cb18975a752530\n"
         "DB0007.zdb 180 4a6232fefd67d90d\n"
         "DB0008.IDX 8 89cd31291d2aefa4\n"
         "DB0008.zdb 39 3ab240754e6d4348\n"
         "DB0009.IDX 16 b662711ed6ebeba8\n"
         "DB0009.zdb 92 827487cff2c7cc9f\n"
         "DB0010.IDX 24 0313e8111fbc8b29\n"
         "DB0010.zdb 208 5387171f94936cb5\n"
         "SUCCESS.OK 0 cbf29ce484222325\n"},
        {kSampleGraphicPanel,
         "DB0000.IDX 472 b4feaebdd4327905\n"
         "DB0000.zdb 3263 3b126045999c3a35\n"
         "DB0001.IDX 24 c7804ccfbc54d615\n"
         "DB0001.zdb 4868 cc5c082883e4b99f\n"
         "DB0002.IDX 8 89cd31291d2aefa4\n"
         "DB0002.zdb 558 4ea675c354a8bddf\n"
         "DB0004.IDX 16 76427950dc2e570e\n"
         "DB0004.zdb 82 bb5ecdeb3cd26802\n"
         "DB0006.IDX 16 3278c73e26626624\n"
         "DB0006.zdb 390 9dbc06b3fe247b80\n"
         "DB0007.IDX 8 89cd31291d2aefa4\n"
         "DB0007.zdb 46 56cdd2afd70c73c7\n"
         "DB0008.IDX 8 89cd31291d2aefa4\n"
         "DB0008.zdb 32 a350beae769ea4f9\n"
         "DB0009.IDX 16 3677c0fd7e14f964\n"
         "DB0009.zdb 68 5f0de69031cd3765\n"
         "DB0010.IDX 24 6131f815ea6d03dd\n"
         "DB0010.zdb 14416 46572e4d4f14500b\n"
         "SUCCESS.OK 0 cbf29ce484222325\n"},
        {kSampleLanguagePanel,
         "0027_02.pro 26 ca947c44ee97c2a2\n"
         "0034_01.pro 7 5d3b45a716fab64f\n"
         "DB0000.IDX 232 68e4c7f4561116d6\n"
         "DB0000.zdb 1483 d4c763b54a17b75a\n"
         "DB0001.IDX 8 89cd31291d2aefa4\n"
         "DB0001.zdb 237 bc2f61286c025080\n"
         "DB0002.IDX 8 89cd31291d2aefa4\n"
         "DB0002.zdb 228 f94919086a68fb08\n"
         "DB0004.IDX 8 89cd31291d2aefa4\n"
         "DB0004.zdb 39 b3b943762f8b101e\n"
         "DB0005.IDX 24 9fe1824f648f15aa\n"
         "DB0005.zdb 127 dd0b5769f6bc05a3\n"
         "DB0012.IDX 48 9b566c6f4bade63a\n"
         "DB0012.zdb 104 b5dafc3aea70bda0\n"
         "DB0013.IDX 48 9a2017f4933bab8d\n"
         "DB0013.zdb 108 1c0d08415cc03e4e\n"
         "DB0014.IDX 16 6c3ff8671fcdcc82\n"
         "DB0014.zdb 8232 c884851d1fc81908\n"
         "SUCCESS.OK 0 cbf29ce484222325\n"},
    };
    for (const auto& [panel, expected] : cases) {
        SCOPED_TRACE(panel);
        SHost host;
        ASSERT_EQ(Prepare(panel, m_work / "out", host), CFerrydock::EState::Completed);
        // Compared as one text, so gtest can print a line-by-line difference that names the files
        // that changed.
        EXPECT_EQ(FolderFingerprints(fs::path(m_work / "out") / panel), expected);
    }
}

}  // namespace preparesampletest
