// vantrel download, upload and prepare against folders and disks that fail them: a
// path behind a loop of links, a folder that cannot be made, a disk that fills while
// the upload stores its records. Each ends in one line that says why, exit 1, and
// the project as it was.
#include "RoadFixture.h"
#include "testing/DiskFullBeyond.h"

#include <algorithm>

namespace transfercommandtroubletest {

std::string Vantrel() { return std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel"; }

class TransferCommandTroubleTest : public RoadFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        ASSERT_NO_FATAL_FAILURE(RoadFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(WriteCommandProject(m_project, true));
        std::filesystem::create_directory_symlink("loop", m_base / "loop");
        WriteWhole(m_base / "afile", "in the way");
    }

    // Runs vantrel to its end (the child takes the process's file size limit of the
    // moment); its exit code, its output in m_out and m_err.
    int Run(const std::vector<std::string>& args, long long fileLimit = 0)
    {
        const std::string out = m_work / "out.txt", err = m_work / "err.txt";
        std::vector<std::string> all{Vantrel()};
        all.insert(all.end(), args.begin(), args.end());
        pid_t pid = 0;
        if (fileLimit > 0) {
            kstest::DiskFullBeyond full(fileLimit);
            pid = StartProgram(all, out, err);
        } else {
            pid = StartProgram(all, out, err);
        }
        const int code = WaitProgram(pid);
        m_out = ReadWhole(out);
        m_err = ReadWhole(err);
        return code;
    }

    // The panel's records in the project: its points by name.
    std::string ProjectPoints()
    {
        CDaoDatabase* db = nullptr;
        if (KSDBConnectToDatabase(db, m_project.c_str()) != KSDB_OK)
            return "(cannot open)";
        KSDBRecordList list;
        KSDBReadRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, "TagName", nullptr, nullptr);
        std::string names;
        while (!list.IsEmpty()) {
            std::unique_ptr<CKSRecord> point(list.RemoveHead());
            names += std::string(static_cast<CKSPointRec*>(point.get())->m_TagName.GetString()) + "\n";
        }
        KSDBDisconnectFromDatabase(db);
        return names;
    }

    void ServePreparedFiles()
    {
        for (const std::string& name : PreparedFiles())
            std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
        ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
        CFerrydock::m_aupPanelCom = nullptr;  // the port is the program's
    }

    bool NoLogBesideTheProject() const
    {
        std::error_code ignored;
        return !std::filesystem::exists(m_project + "-wal", ignored) &&
               !std::filesystem::exists(m_project + "-journal", ignored);
    }

    std::string m_project;
    std::string m_out;
    std::string m_err;
};

// Folders and projects that cannot be looked at or made: the command names the
// path and the system's reason in one line (they ended the program with an uncaught
// exception, or blamed the wrong thing), and changes nothing.
TEST_F(TransferCommandTroubleTest, PathsThatCannotBeUsedAreNamedWithTheReason)
{
    const std::string loop = m_base / "loop";
    const std::string blocked = m_base / "afile/plant";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"download", m_project, kPanel, "--port", "COM5", "--folder", loop},
         "cannot look at '" + loop + "/" + kPanel + "/SUCCESS.OK': Too many levels of symbolic links"},
        {{"upload", m_project, kPanel, "--port", "COM5", "--into", loop + "/new.mdb"},
         "cannot look at '" + loop + "/new.mdb': Too many levels of symbolic links"},
        {{"prepare", m_project, kPanel, blocked},
         "cannot make the folder '" + blocked + "/" + kPanel + "': Not a directory"},
    };
    const std::string before = ProjectPoints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(Run(c.args), 1) << m_out << m_err;
        EXPECT_NE((m_out + m_err).find(c.line), std::string::npos) << m_out << m_err;
        EXPECT_EQ(m_err.find("terminate called"), std::string::npos) << m_err;
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
    }
    EXPECT_EQ(ProjectPoints(), before);
}

// An upload into a folder that cannot be made or written in says which folder and
// why (it said "No such file or directory"), before anything is stored.
TEST_F(TransferCommandTroubleTest, UploadIntoAFolderThatCannotBeMadeNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(ServePreparedFiles());
    struct Case {
        std::string folder;
        std::string line;
    };
    std::vector<Case> cases{{m_base / "afile/plant",
                             "error: cannot make the folder '" + m_base.Path() + "/afile/plant/" + kPanel +
                                 "': Not a directory"}};
    // Permissions bind every user but the superuser.
    if (::geteuid() != 0) {
        const std::string locked = m_base / "locked";
        std::filesystem::create_directories(locked + "/" + kPanel + "/Upload");
        std::filesystem::permissions(locked + "/" + kPanel + "/Upload", std::filesystem::perms::owner_read |
                                                                           std::filesystem::perms::owner_exec);
        cases.push_back({locked, "error: cannot write in the folder '" + locked + "/" + kPanel +
                                     "/Upload': Permission denied"});
    }
    const std::string before = ProjectPoints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5", "--folder", c.folder}), 1) << m_out << m_err;
        EXPECT_NE(m_out.find(c.line), std::string::npos) << m_out;
        EXPECT_EQ(m_out.find("No such file or directory"), std::string::npos) << m_out;
        EXPECT_EQ(ProjectPoints(), before);
    }
}

// A disk that fills while the upload stores its records: SQLite undoes the
// transaction itself, and the rollback after it threw out of the program (exit
// 134, a log left beside the project). Now: one line, exit 1, no log, the project
// as it was.
TEST_F(TransferCommandTroubleTest, AFullDiskWhileStoringTheUploadLeavesTheProjectAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(ServePreparedFiles());
    const std::string before = ProjectPoints();
    ASSERT_EQ(before, "Kept\n");
    // Room for every file the panel sends, not for the records' log.
    EXPECT_EQ(Run({"upload", m_project, kPanel, "--port", "COM5"}, 16 * 1024), 1) << m_out << m_err;
    EXPECT_NE(m_err.find("Not enough space on disk."), std::string::npos) << m_err;
    EXPECT_NE(m_err.find("the project is unchanged"), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find("terminate called"), std::string::npos) << m_err;
    EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
    EXPECT_TRUE(NoLogBesideTheProject());
    EXPECT_EQ(ProjectPoints(), before);
}

}  // namespace transfercommandtroubletest
