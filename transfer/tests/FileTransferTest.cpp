// Files to and from panelsim: the frames each file takes, the order of the groups,
// the bytes that arrive, the progress lines and a cancel from the callback.
#include "LinkFixture.h"

#include "comms/ComBlock.h"

namespace filetransfertest {

using Frames = std::vector<std::string>;

// Fixture for tests that move whole files. Expected traffic is spelled as command@id, with :length
// added for data frames (command 7), so a test can compare a complete exchange as one list. The id
// 7 is fixed in FileFrames, so a test that uses it must start and meet the panel under that id.
class HostTransferFileTransferTest : public LinkFixture {
protected:
    // The frames of one downloaded file with a name of `nameLength` bytes.
    static Frames FileFrames(size_t nameLength, size_t size)
    {
        Frames frames{"7@7:" + std::to_string(nameLength)};
        // Content goes in pieces of at most 251 bytes: 503 bytes give 251, 251 and 1.
        for (size_t sent = 0; sent < size; sent += 251)
            frames.push_back("7@7:" + std::to_string(std::min<size_t>(251, size - sent)));
        // A zero-length frame ends the file whatever its size. So 502 bytes give 251, 251, 0 with
        // no short piece between, and an empty file is just its name frame and this one.
        frames.push_back("7@7:0");
        return frames;
    }
    static Frames Join(std::initializer_list<Frames> parts)
    {
        Frames all;
        for (const Frames& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    void ExpectSameFile(const std::string& a, const std::string& b)
    {
        // ASSERT leaves this helper but not the test that called it, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE. It also stops before ReadWhole is given a missing file.
        ASSERT_TRUE(std::filesystem::exists(b)) << b;
        EXPECT_EQ(ReadWhole(a), ReadWhole(b)) << b;
    }
};

TEST_F(HostTransferFileTransferTest, FileContentIsCutIntoFramesOf251Bytes)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    // The sizes sit on the edges of the cutting rule: nothing, one byte, one full piece, two full
    // pieces, and one byte more than that.
    for (size_t size : {size_t(0), size_t(1), size_t(251), size_t(502), size_t(503)}) {
        SCOPED_TRACE(size);
        const std::string name = "F" + std::to_string(size) + ".pro";
        WriteWhole(m_host / name, Pattern(size, static_cast<int>(size)));
        CString path((m_host / name).c_str());
        // Drops whatever was logged so far, so that the comparison below sees this download alone.
        NewFrames();
        EXPECT_EQ(m_link->DownloadProtocolFile(7, &path, nullptr, nullptr), 0u);
        // The last zero-length frame belongs to the transfer, not to the file: it tells the panel
        // that no further name follows. For 503 bytes the data frames are 8 (F503.pro), 251, 251,
        // 1, 0, then the closing 0.
        EXPECT_EQ(NewFrames(), Join({{"6@7", "0@7", "1@7"}, FileFrames(name.size(), size), {"7@7:0", "0@7"}}));
        ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_host / name, m_panel / name));
    }
}

TEST_F(HostTransferFileTransferTest, DatabaseGoesIndexFilesFirstWithOneClosingFrame)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    // The files are listed out of order on purpose of the check: the index must still go first and
    // DB0000.zdb before DB0001.zdb. The upper-case IDX must be recognised too, and notes.txt must
    // be passed over.
    const std::vector<std::pair<std::string, size_t>> files{
        {"DB0001.zdb", 700}, {"DB0000.IDX", 30}, {"DB0000.zdb", 251}, {"notes.txt", 5}};
    for (const auto& [name, size] : files)
        WriteWhole(m_host / name, Pattern(size, static_cast<int>(name[5])));
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->DownloadDatabase(7, &folder, nullptr, nullptr), 0u);
    // Every database name here has 10 bytes, so the sizes 30, 251 and 700 show the order. Each
    // file has its own end frame, but the transfer is closed once, after the last file.
    EXPECT_EQ(NewFrames(), Join({{"6@7", "0@7", "2@7"}, FileFrames(10, 30), FileFrames(10, 251), FileFrames(10, 700),
                                 {"7@7:0", "0@7"}}));
    for (const char* name : {"DB0000.IDX", "DB0000.zdb", "DB0001.zdb"})
        ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_host / name, m_panel / name));
    EXPECT_FALSE(std::filesystem::exists(m_panel / "notes.txt"));
}

// A folder download picks files by extension without regard to case, so a.pro and b.PRO go and
// c.dat stays. A download by name takes one path and can fail on it.
TEST_F(HostTransferFileTransferTest, ProtocolFilesByFolderOrByName)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    WriteWhole(m_host / "a.pro", Pattern(300, 1));
    WriteWhole(m_host / "b.PRO", Pattern(20, 2));
    WriteWhole(m_host / "c.dat", Pattern(20, 3));
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->DownloadProtocol(7, &folder, nullptr, nullptr), 0u);
    EXPECT_EQ(NewFrames(), Join({{"6@7", "0@7", "1@7"}, FileFrames(5, 300), FileFrames(5, 20), {"7@7:0", "0@7"}}));
    ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_host / "b.PRO", m_panel / "b.PRO"));
    EXPECT_FALSE(std::filesystem::exists(m_panel / "c.dat"));

    CString none((m_host / "missing.pro").c_str());
    // The missing file comes to light after the panel has already accepted command 1, so the
    // opening frames are on the wire although no name frame follows.
    EXPECT_EQ(m_link->DownloadProtocolFile(7, &none, nullptr, nullptr), HT_FILE_ERROR);
    EXPECT_EQ(NewFrames(), (Frames{"6@7", "0@7", "1@7"}));  // no terminate after a file error
}

TEST_F(HostTransferFileTransferTest, FirmwareGoesAfterAPingAtTheBootLoadersId)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    WriteWhole(m_host / "panel.frm", Pattern(600, 4));
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->DownloadSoftware(7, &folder, nullptr, nullptr), 0u);
    // The frame to id 0 comes before the usual opening at id 7. The 600 bytes then go as 251, 251
    // and 98, in the same layout as other files.
    EXPECT_EQ(NewFrames(), Join({{"6@0", "6@7", "0@7", "4@7"}, FileFrames(9, 600), {"7@7:0", "0@7"}}));
    ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_host / "panel.frm", m_panel / "panel.frm"));
}

TEST_F(HostTransferFileTransferTest, UploadsBringThePanelsFilesBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    WriteWhole(m_panel / "A.pro", Pattern(10, 5));
    // An empty file must still arrive: it has a name and an end but no content between them.
    WriteWhole(m_panel / "B.pro", "");
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->UploadProtocol(7, &folder, nullptr, nullptr), 0u);
    // The closing acknowledge goes without a reply, and the terminate's purge of the
    // line right after it may drop it before the panel reads it.
    Frames frames = NewFrames();
    // With the closing acknowledge the list has 10 entries and that frame is at index 8, just
    // before the terminate. Removing it brings both possible outcomes to the same 9 frames.
    if (frames.size() == 10 && frames[8] == "16@7")
        frames.erase(frames.begin() + 8);
    // Command 18 brings the first name. The five acknowledges then fetch the rest: A.pro's
    // content, its end, B.pro's name, its end, and the closing frame.
    EXPECT_EQ(frames, (Frames{"6@7", "0@7", "18@7", "16@7", "16@7", "16@7", "16@7", "16@7", "0@7"}));
    ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_panel / "A.pro", m_host / "A.pro"));
    ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_panel / "B.pro", m_host / "B.pro"));

    WriteWhole(m_panel / "DB0000.idx", Pattern(40, 6));
    WriteWhole(m_panel / "DB0000.zdb", Pattern(2000, 7));
    WriteWhole(m_panel / "DB0001.zdb", Pattern(251, 8));
    WriteWhole(m_panel / "panel.frm", Pattern(777, 9));
    // Fresh folders keep these uploads apart from each other and from the protocol files already
    // in m_host.
    TempFolder database, firmware;
    CString databaseFolder(database.Path().c_str()), firmwareFolder(firmware.Path().c_str());
    EXPECT_EQ(m_link->UploadDatabase(7, &databaseFolder, nullptr, nullptr), 0u);
    EXPECT_EQ(m_link->UploadSoftware(7, &firmwareFolder, nullptr, nullptr), 0u);
    for (const char* name : {"DB0000.idx", "DB0000.zdb", "DB0001.zdb"})
        ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_panel / name, database / name));
    ASSERT_NO_FATAL_FAILURE(ExpectSameFile(m_panel / "panel.frm", firmware / "panel.frm"));
    // The panel's folder holds protocol, database and firmware files by now, so a count of one
    // proves that the firmware upload took nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(firmware.Path()), {}), 1);
}

// Collects what the transfer reports. A test passes its address as the user pointer, and Record
// casts it back, so it must outlive the call.
struct Messages {
    std::vector<std::pair<eMessageType, std::string>> lines;
    // Counted from 0. The default -1 matches no line, so the transfer runs to its end.
    int stopAt = -1;  // the line whose answer is true
};

bool Record(eMessageType type, const char* text, long, void* user)
{
    auto* messages = static_cast<Messages*>(user);
    // A null text is stored as an empty string, so the expected lists can use "" for a progress
    // step either way.
    messages->lines.emplace_back(type, text != nullptr ? text : "");
    // The line was just added, so its index is size minus one. The cast to int keeps the
    // comparison with -1 signed. Answering true asks the transfer to cancel.
    return static_cast<int>(messages->lines.size()) - 1 == messages->stopAt;
}

TEST_F(HostTransferFileTransferTest, ProgressLinesNameEachFile)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    WriteWhole(m_host / "a.pro", "abc");
    WriteWhole(m_panel / "b.pro", "def");
    CString folder(m_host.Path().c_str());
    Messages down, up;
    EXPECT_EQ(m_link->DownloadProtocol(7, &folder, Record, &down), 0u);
    const std::string sent = m_host / "a.pro";
    // One file gives three lines: the start, the success and a step with no text. The texts carry
    // the full host path, not the bare name.
    EXPECT_EQ(down.lines, (decltype(down.lines){{mtInformation, "Downloading '" + sent + "'"},
                                                 {mtInformation, "Successfully downloaded '" + sent + "'"},
                                                 {mtProgressStep, ""}}));
    TempFolder target;
    CString targetFolder(target.Path().c_str());
    // The download above left a.pro on the panel beside b.pro, so the upload reports two files,
    // a.pro first.
    EXPECT_EQ(m_link->UploadProtocol(7, &targetFolder, Record, &up), 0u);
    const std::string got = target / "a.pro";
    const std::string got2 = target / "b.pro";
    EXPECT_EQ(up.lines, (decltype(up.lines){{mtInformation, "Uploading to '" + got + "'"},
                                             {mtInformation, "Successfully uploaded to '" + got + "'"},
                                             {mtProgressStep, ""},
                                             {mtInformation, "Uploading to '" + got2 + "'"},
                                             {mtInformation, "Successfully uploaded to '" + got2 + "'"},
                                             {mtProgressStep, ""}}));
}

TEST_F(HostTransferFileTransferTest, CancelFromTheCallbackAbortsAndTerminates)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7"}));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    WriteWhole(m_host / "DB0000.idx", "index");
    WriteWhole(m_host / "DB0000.zdb", Pattern(600, 1));
    CString folder(m_host.Path().c_str());
    struct Case {
        int stopAt;
        Frames frames;
    };
    const std::vector<Case> cases{
        {0, {"6@7", "0@7", "2@7", "8@7", "0@7"}},
        {2, Join({{"6@7", "0@7", "2@7"}, FileFrames(10, 5), {"8@7", "0@7"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        Messages messages;
        messages.stopAt = c.stopAt;
        // Both cases use the same link. The second still sends its full opening, which shows that
        // a cancel does not carry over into the next transfer.
        EXPECT_EQ(m_link->DownloadDatabase(7, &folder, Record, &messages), HT_CANCELLED);
        EXPECT_EQ(NewFrames(), c.frames);
    }
    Messages upload;
    upload.stopAt = 0;
    WriteWhole(m_panel / "x.pro", "x");
    EXPECT_EQ(m_link->UploadProtocol(7, &folder, Record, &upload), HT_CANCELLED);
    // Command 18 has already brought the name when the first line is reported, but no acknowledge
    // goes out for it: the abort takes its place.
    EXPECT_EQ(NewFrames(), (Frames{"6@7", "0@7", "18@7", "8@7", "0@7"}));
    EXPECT_FALSE(std::filesystem::exists(m_host / "x.pro"));
}

}  // namespace filetransfertest
