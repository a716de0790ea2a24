// Uploads from panelsim and their unpacking: the files come back whole, the records
// come back equal to those that were packed, and failures are failures.
#include "RoadFixture.h"
#include "database/KSDB.h"
#include "transfer/UploadBounds.h"

#include <cstring>

namespace {

// Prepared files are copied to the simulated panel or straight into the upload folder, depending
// on whether a test covers the transfer or only the unpacking. UpLoad brings files and the panel's
// version into the upload folder; Unpack then reads that folder and hands each record to Collect,
// which keeps it as text in m_received. The tests compare those texts with m_originals, the
// records that were packed. Reports and received records pile up over several runs in one test, so
// a test that looks at them after a second run clears them first.
class UploadTest : public RoadFixture {
protected:
    // The panel holds what was prepared for it.
    void GivePanelThePreparedFiles()
    {
        // copy_file throws when the target exists, so this can run only once for a given panel
        // folder.
        for (const std::string& name : PreparedFiles())
            std::filesystem::copy_file(PanelFolder() + "/" + name, m_panelFiles / name);
    }

    // The upload folder as an upload left it: the prepared files but those left out,
    // and the panel's version.
    void FillUploadFolder(const std::string& leftOut = "")
    {
        // The folder starts empty for each call; copy_file would throw on files of an earlier
        // fill.
        std::filesystem::remove_all(UploadFolder());
        std::filesystem::create_directories(UploadFolder());
        // leftOut is the start of a name: "DB0003." leaves out both DB0003.zdb and its index. The
        // check for empty is needed because an empty text is the start of every name and would
        // leave out all files.
        for (const std::string& name : PreparedFiles())
            if (leftOut.empty() || name.rfind(leftOut, 0) != 0)
                std::filesystem::copy_file(PanelFolder() + "/" + name, UploadFolder() + "/" + name);
        // The version is stored without its point: 25 stands for software 2.5, just as an upload
        // from such a panel writes it.
        WriteWhole(UploadFolder() + "/Version.dat", "25");
    }

    // Static because the unpacking takes a plain function pointer; the fixture comes back through
    // the context that Unpack passes. The record is turned into text during the call, so nothing
    // depends on how long the record lives.
    static void Collect(CKSRecord* record, void* context)
    {
        static_cast<UploadTest*>(context)->m_received.push_back(Dumped(*record));
    }

    CFerrydock::EState Unpack(int panelType)
    {
        return Dock()->UnPackUpLoad(m_base.Path().c_str(), &Collect, this, panelType);
    }

    // Unpacking hands over groups, then screens, then points, which need not be the order they
    // were packed in. Sorting both sides removes the order from the comparison but still shows a
    // missing or doubled record. The parameter is a copy, so the caller's list keeps its order.
    std::vector<std::string> Sorted(std::vector<std::string> texts) const
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    std::vector<std::string> m_received;
};

TEST_F(UploadTest, SerialUploadUnpacksToTheRecordsThatWerePacked)
{
    // Type 3 is a text panel with four packed files: points, screens, panel details and screen
    // groups.
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5"}));

    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Completed);
    for (const char* name : {"DB0000.zdb", "DB0001.zdb", "DB0002.zdb", "DB0003.zdb"})
        EXPECT_EQ(ReadWhole(UploadFolder() + "/" + name), ReadWhole(m_panelFiles / name)) << name;
    EXPECT_EQ(ReadWhole(UploadFolder() + "/Version.dat"), "25");
    EXPECT_EQ(Texts(mtInformation).back(), "Successfully uploaded to '" + UploadFolder() + "'");
    // One unit for each file transferred: four packed files and four indexes make 8.
    EXPECT_EQ(m_range, 8);

    // The upload's reports are dropped here, so the checks for warnings and errors at the end
    // speak of the unpacking alone.
    m_reports.clear();
    EXPECT_EQ(Unpack(3), CFerrydock::EState::Completed);
    // The panel record first, then every record of the engineer's, none of the
    // system points.
    ASSERT_FALSE(m_received.empty());
    EXPECT_NE(m_received.front().find("TagName='Line1'"), std::string::npos);
    // The first record is the panel itself, which m_originals does not hold. Skipping it needs a
    // non-empty list, hence the ASSERT before.
    std::vector<std::string> records(m_received.begin() + 1, m_received.end());
    EXPECT_EQ(Sorted(records), Sorted(m_originals));
    EXPECT_TRUE(Texts(mtWarning).empty());
    EXPECT_TRUE(Texts(mtError).empty());
}

// A text panel the watcher has on the network has no way there: neither the upload
// nor the download goes over a serial link instead (where a panel of that id may
// well answer), and the upload folder is not emptied.
TEST_F(UploadTest, ATextPanelWatchedOnTheNetworkGoesOverNoSerialLink)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5"}));
    // StartSerial leaves the panel watched on its serial link. It has to be taken out and added
    // again for the watcher to hold it as a network panel while the serial simulator keeps
    // running.
    CFerrydock::m_auWatcher->RemoveFromWatch(kId);
    CFerrydock::m_auWatcher->AddToWatch(kId, nullptr, nullptr, SWatch::SM_NETWORK);
    // The folder is filled so that its Version.dat can show at the end whether a refused upload
    // emptied it.
    FillUploadFolder();
    // The simulator may have heard commands already while the link was started, so the check is
    // for no new ones, not for none.
    const std::vector<int> heardBefore = Commands();
    const std::string refusal =
        "Panel 'Line1' of type 3 is reached over a serial port only; the network takes the graphic panel types 6, 7, "
        "8 and 10";
    const struct {
        const char* what;
        std::function<CFerrydock::EState()> run;
    } rows[] = {
        {"upload", [&] { return Dock()->UpLoad(kId, m_base.Path().c_str(), 3); }},
        {"download", [&] { return Dock()->DownLoad(kId, m_base.Path().c_str(), 3); }},
    };
    // Both directions must give the same refusal and the same closing message, and neither may
    // reach the serial panel.
    for (const auto& row : rows) {
        m_reports.clear();
        EXPECT_EQ(row.run(), CFerrydock::EState::Failed) << row.what;
        EXPECT_EQ(Texts(mtError), std::vector<std::string>{refusal}) << row.what;
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'") << row.what;
        EXPECT_EQ(Commands(), heardBefore) << row.what << ": the serial panel heard from the host";
    }
    EXPECT_EQ(ReadWhole(UploadFolder() + "/Version.dat"), "25");
}

TEST_F(UploadTest, ProjectWithoutSystemPointsLosesNoneOfItsPoints)
{
    // The second argument prepares the folder without system points. Unpacking skips system
    // points, and here it must not mistake the engineer's own points for them.
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(4, false));
    std::filesystem::create_directories(UploadFolder());
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, UploadFolder() + "/" + name);
    WriteWhole(UploadFolder() + "/Version.dat", "25");
    EXPECT_EQ(Unpack(4), CFerrydock::EState::Completed);
    ASSERT_FALSE(m_received.empty());
    std::vector<std::string> records(m_received.begin() + 1, m_received.end());
    EXPECT_EQ(records.size(), m_originals.size());
    // Each name must occur exactly once, since the count alone would accept one point lost and
    // another doubled. The closing quote in the searched text keeps a longer name that begins the
    // same way from matching.
    for (const char* name : {"Access", "Alpha", "Beta", "Gamma"})
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [&](const std::string& r) { return r.rfind("TagName='" + std::string(name) + "'", 0) == 0; }),
                  1)
            << name;
}

TEST_F(UploadTest, EveryPanelTypeReadsBackThePointsItWrote)
{
    NameNumbers numbers;
    // Gives the point the number under which it is packed; AddRec gets at it through the callback.
    numbers.ids[{SRecID::ePoint, "Speed"}] = 1;
    // Writing and reading must agree on the layout for each of these types, so the point takes a
    // full round trip for each, in a folder of its own.
    for (int panelType : {0, 1, 2, 4, 5, 7, 9, 10}) {
        CKSPointRec point;
        point.m_TagName = "Speed";
        point.m_PanelName = kPanel;
        point.m_PanelType = panelType;
        point.m_DeviceName = "__Internal__";
        point.m_Ordering = 0x12;
        point.m_Messages.Add("Stopped");
        point.m_Messages.Add("Running");
        const std::string folder = m_base / ("type" + std::to_string(panelType));
        {
            // The inner scope closes the file before it is opened again for reading.
            CPackedFile file{static_cast<EScreenType>(panelType)};
            ASSERT_EQ(file.Open(folder.c_str(), "\\DB0000.zdb", CPackedFile::openCreate | CPackedFile::openWithIndex), 0u);
            ASSERT_EQ(file.AddRec(&point, &NameNumbers::Callback, &numbers), 0u);
        }
        // As a panel of today's firmware and revision B wrote it.
        CKSPanelBasedRec::m_dwPanelVersion = 30;
        CKSPanelBasedRec::m_Revision = eRevB;
        CPackedFile file{static_cast<EScreenType>(panelType)};
        ASSERT_EQ(file.Open(folder.c_str(), "\\DB0000.zdb", CPackedFile::openWithIndex), 0u);
        CKSPointRec read;
        // The record is told its panel type before the read, the same type the file was opened
        // with.
        read.m_PanelType = panelType;
        // Starts at the first record, the only one in the file.
        LONG counter = 0;
        ASSERT_EQ(file.GetNextRec(counter, &read, nullptr, nullptr), 0u) << panelType;
        // The read gets no callback that could supply names, so these two are filled in by hand
        // and the dumps compare the remaining fields.
        read.m_PanelName = kPanel;
        read.m_DeviceName = point.m_DeviceName;
        EXPECT_EQ(Dumped(read), Dumped(point)) << panelType;
    }
}

TEST_F(UploadTest, UnpackReportsEachFileInTheOrderOfThePanel)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    std::filesystem::create_directories(UploadFolder());
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, UploadFolder() + "/" + name);
    WriteWhole(UploadFolder() + "/Version.dat", "24");
    EXPECT_EQ(Unpack(3), CFerrydock::EState::Completed);
    const std::string folder = UploadFolder();
    // Files are opened in the order panel, groups, points, screens, but the host gets groups,
    // screens and then points. The texts are compared letter for letter, so a change of wording or
    // spacing in a report shows up here.
    const std::vector<std::string> expected{
        "Getting version information from file '" + folder + "/Version.dat'",
        "Opening panel details from file '" + folder + "/DB0002.zdb'",
        "Opening screen groups from file '" + folder + "/DB0003.zdb'",
        "Opening points from file  '" + folder + "/DB0000.zdb'",
        "Opening screens from file '" + folder + "/DB0001.zdb'",
        "updating panel, port and device configuration",
        "Sucessfully updated panel, port and device configuration",
        "Updating the screen groups",
        "Successfully updated screen groups",
        "Updating the screens",
        "Sucessfully updated screens",
        "Updating the points",
        "Successfully updated points",
    };
    std::vector<std::string> info = Texts(mtInformation);
    // Type 3 also looks for scripts, recipes and images, which this panel has none of.
    EXPECT_EQ(info, expected);
    // The text "24" of the version file becomes the number 24 in the static member.
    EXPECT_EQ(CKSPanelBasedRec::m_dwPanelVersion, 24u);
    // One panel, one screen group, the system points, the engineer's three points and two screens:
    // 7 plus the number of system points.
    EXPECT_EQ(m_range, 1 + 1 + m_systemPoints + 3 + 2);
    EXPECT_EQ(m_steps, m_range) << "one step per record, skipped system points too";
}

TEST_F(UploadTest, UnpackFailures)
{
    struct Case {
        const char* name;
        // Receives the path of a freshly filled upload folder and damages it in one way.
        std::function<void(const std::string&)> spoil;
        CFerrydock::EState result;
        // Null when no warning may be given.
        const char* warning;
        bool errorReported;
    };
    // A missing packed file together with its index means the panel had nothing of that kind,
    // which is a warning and a completed unpack. A missing half of a pair is a failure, as is a
    // missing version, since without it the unpack does not go on.
    const std::vector<Case> cases{
        {"no version file", [](const std::string& f) { std::filesystem::remove(f + "/Version.dat"); },
         CFerrydock::EState::Failed, nullptr, true},
        {"no points",
         [](const std::string& f) {
             std::filesystem::remove(f + "/DB0000.zdb");
             std::filesystem::remove(f + "/DB0000.IDX");
         },
         CFerrydock::EState::Completed, "Uploaded configuration has no points", false},
        {"no screens",
         [](const std::string& f) {
             std::filesystem::remove(f + "/DB0001.zdb");
             std::filesystem::remove(f + "/DB0001.IDX");
         },
         CFerrydock::EState::Completed, "Uploaded configuration has no screens", false},
        // A preparation writes no index without its file: the panel is damaged.
        {"a point index without its file", [](const std::string& f) { std::filesystem::remove(f + "/DB0000.zdb"); },
         CFerrydock::EState::Failed, nullptr, true},
        {"no panel", [](const std::string& f) { std::filesystem::remove(f + "/DB0002.zdb"); },
         CFerrydock::EState::Failed, nullptr, true},
    };
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    for (const Case& c : cases) {
        // The folder is built anew for each row, so the damage of one row does not reach the next.
        std::filesystem::remove_all(UploadFolder());
        std::filesystem::create_directories(UploadFolder());
        for (const std::string& name : PreparedFiles())
            std::filesystem::copy_file(PanelFolder() + "/" + name, UploadFolder() + "/" + name);
        WriteWhole(UploadFolder() + "/Version.dat", "25");
        c.spoil(UploadFolder());
        m_reports.clear();
        EXPECT_EQ(Unpack(3), c.result) << c.name;
        const std::vector<std::string> warnings = Texts(mtWarning);
        // An empty list and a null expectation both become an empty text, so a row without a
        // warning also proves that none was given.
        EXPECT_EQ(warnings.empty() ? std::string() : warnings.front(), c.warning ? c.warning : "") << c.name;
        EXPECT_EQ(!Texts(mtError).empty(), c.errorReported) << c.name;
        // The closing message is checked on failed rows only, because completed ones do not end
        // with the abort text.
        if (c.result == CFerrydock::EState::Failed) {
            EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'") << c.name;
        }
    }
}

TEST_F(UploadTest, GroupNamingAScreenThePanelLacksDropsTheReference)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    std::filesystem::create_directories(UploadFolder());
    for (const std::string& name : PreparedFiles())
        std::filesystem::copy_file(PanelFolder() + "/" + name, UploadFolder() + "/" + name);
    WriteWhole(UploadFolder() + "/Version.dat", "25");
    // A screen file holding only the first screen.
    {
        // Only 'Main' gets a number and a record; the other screen that the group names is
        // therefore unknown when the group is read.
        NameNumbers numbers;
        numbers.ids[{SRecID::eScreen, "Main"}] = 1;
        CKSScreenRec main;
        main.m_TagName = "Main";
        main.m_PanelName = kPanel;
        main.m_PanelType = 3;
        CPackedFile file{EScreenType::eText40x4};
        // Creating the file anew together with its index keeps the two in agreement. Merely
        // cutting a screen out of the old file would fail the unpack for a mismatch before the
        // group's reference mattered.
        ASSERT_EQ(file.Open(UploadFolder().c_str(), "\\DB0001.zdb", CPackedFile::openCreate | CPackedFile::openWithIndex),
                  0u);
        ASSERT_EQ(file.AddRec(&main, &NameNumbers::Callback, &numbers), 0u);
    }
    EXPECT_EQ(Unpack(3), CFerrydock::EState::Completed);
    const std::vector<std::string> warnings = Texts(mtWarning);
    ASSERT_EQ(warnings.size(), 1u);
    // Only the start of the text is compared, as the context that follows is not the subject here.
    EXPECT_EQ(warnings[0].rfind("Screen group 'Group' references an unknown Screen in context '", 0), 0u)
        << warnings[0];
    // Dropping a reference costs the group that one entry, not its place among the records.
    EXPECT_NE(std::find_if(m_received.begin(), m_received.end(),
                           [](const std::string& r) { return r.find("TagName='Group'") != std::string::npos; }),
              m_received.end())
        << "the group still reaches the host";
}

TEST_F(UploadTest, SerialUploadThatCannotWriteAFileFails)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5"}));
    // A folder where the file should go: no one can write it, not even root.
    std::filesystem::create_directories(UploadFolder() + "/DB0001.zdb");
    // The upload clears old files from the folder, but a subfolder stays, so the directory still
    // blocks the name when DB0001.zdb arrives.
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed);
    EXPECT_EQ(Texts(mtError), std::vector<std::string>{"A file error has occured in the transfer process"});
    EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
}

TEST_F(UploadTest, VersionFileThatCannotBeWrittenFailsTheUpload)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5"}));
    // The same obstacle, placed at the version file, so the packed files can be written but the
    // version cannot.
    std::filesystem::create_directories(UploadFolder() + "/Version.dat");
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed);
    const std::vector<std::string> errors = Texts(mtError);
    ASSERT_EQ(errors.size(), 1u);
    // The reason in the middle of the text comes from the system, so the test compares the start
    // and the path and leaves the middle open.
    EXPECT_EQ(errors[0].rfind("File error '", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("occured trying to create '" + UploadFolder() + "/Version.dat'"), std::string::npos);
}

TEST_F(UploadTest, SerialUploadFaults)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    struct Case {
        std::vector<std::string> args;
        // The progress step at which the host asks to stop; 0 means no stop.
        int stopAtStep;
        std::vector<std::string> errors;
    };
    // A refusal and a silent panel each give their own text. The last row is a stop by the host,
    // which fails the upload but reports no error.
    const std::vector<Case> cases{
        {{"--nak", "3"}, 0, {"The panel has responded with a negative acknowledgement"}},
        {{"--boot-loader"}, 0, {"The panel has failed to respond within the allowed timeout period"}},
        {{}, 1, {}},
    };
    for (const Case& c : cases) {
        // Ends the run of the row before, so each row gets a new simulator and link. The test
        // framework calls it once more after the test, so it has to bear repeated calls, also
        // before anything was started.
        TearDown();
        m_reports.clear();
        // The stop is counted in steps, so steps left from the previous row would shift the point
        // at which it comes.
        m_steps = 0;
        m_stopAtStep = c.stopAtStep;
        std::vector<std::string> args{"--software", "2.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_NO_FATAL_FAILURE(StartSerial(args));
        EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed);
        EXPECT_EQ(Texts(mtError), c.errors);
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
    }
}

TEST_F(UploadTest, NetworkUploadUnpacksToTheRecordsThatWerePacked)
{
    // A panel below software 2.4 gets the same system points as any other.
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    // Comes before the protocol is added to the panel, so Tessfold.pro exists only there and its
    // copy in the upload folder can only have come over the network.
    GivePanelThePreparedFiles();
    // The panel sends its protocols as a second group; a panel without any fails.
    WriteWhole(m_panelFiles / "Tessfold.pro", Pattern(300, 2));
    ASSERT_NO_FATAL_FAILURE(StartNetwork({"--software", "1.3"}));
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Completed);
    EXPECT_EQ(ReadWhole(UploadFolder() + "/Tessfold.pro"), ReadWhole(m_panelFiles / "Tessfold.pro"));
    // Type 7 has no group file, so there are three packed files here and not four as for type 3.
    for (const char* name : {"DB0000.zdb", "DB0001.zdb", "DB0002.zdb"})
        EXPECT_EQ(ReadWhole(UploadFolder() + "/" + name), ReadWhole(m_panelFiles / name)) << name;
    // Software 1.3 is written as 13, by the same rule as 2.5 and 25.
    EXPECT_EQ(ReadWhole(UploadFolder() + "/Version.dat"), "13");
    EXPECT_EQ(Unpack(7), CFerrydock::EState::Completed);
    ASSERT_FALSE(m_received.empty());
    // As in the serial test, the leading panel record is set aside before the comparison.
    std::vector<std::string> records(m_received.begin() + 1, m_received.end());
    EXPECT_EQ(Sorted(records), Sorted(m_originals));
}

TEST_F(UploadTest, NetworkUploadThatCannotWriteAFileFails)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartNetwork({"--software", "1.3"}));
    // A directory takes the name of a file the panel will send, the same obstacle as in the serial
    // test.
    std::filesystem::create_directories(UploadFolder() + "/DB0001.zdb");
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Failed);
    EXPECT_EQ(Texts(mtError),
              std::vector<std::string>{"The panel has failed to respond within the allowed timeout period"});
}

// Each way a panel can end a network upload early, and a panel that never ends
// one: the upload fails, whatever the files received so far.
TEST_F(UploadTest, NetworkUploadThatEndsEarlyOrNeverFails)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    GivePanelThePreparedFiles();
    WriteWhole(m_panelFiles / "Tessfold.pro", Pattern(300, 2));
    struct Case {
        std::vector<std::string> args;
        const char* what;
    };
    // The panel holds six prepared files and one protocol, so a count of 1 falls into the first
    // group and 7 reaches the second. The last row never closes a file, so something other than
    // the panel has to end the wait.
    const std::vector<Case> cases{
        {{"--net-drop-after", "1"}, "a connection dropped in the first group"},
        {{"--net-drop-after", "7"}, "a connection dropped in the second group"},
        {{"--endless-file"}, "a group that never ends"},
    };
    for (const Case& c : cases) {
        TearDown();
        m_reports.clear();
        std::vector<std::string> args{"--software", "2.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_NO_FATAL_FAILURE(StartNetwork(args));
        EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Failed) << c.what;
        // Only the presence of an error is checked, since the rows fail in different ways and need
        // not share one text.
        EXPECT_FALSE(Texts(mtError).empty()) << c.what;
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'") << c.what;
    }
}

TEST_F(UploadTest, SerialUploadOfAFileThatNeverEndsFails)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5", "--endless-file"}));
    // UploadBounds() hands out a reference to settings shared by the whole process. They are saved
    // here and put back below, or later uploads would run with the small limit.
    const SUploadBounds saved = UploadBounds();
    // A limit of 20000 bytes ends the endless file soon, while the size of a prepared file stays
    // below it.
    UploadBounds().bytes = 20000;
    // An EXPECT and not an ASSERT: a failed ASSERT would leave the test before the old bounds are
    // restored.
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed);
    UploadBounds() = saved;
    EXPECT_FALSE(Texts(mtError).empty());
}

// Index files that come back as "DBnnnn.idx" are found; nothing an earlier upload
// left in the folder is taken for the panel's.
TEST_F(UploadTest, LowerCaseIndexesAreFoundAndOldFilesAreGone)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    GivePanelThePreparedFiles();
    // The folder must exist before the upload, with files in it that the panel does not hold, to
    // show that they are removed.
    std::filesystem::create_directories(UploadFolder());
    // Recipes of an earlier upload, which this panel does not hold.
    for (const char* name : {"DB0009.zdb", "DB0009.IDX", "Stale.pro"})
        WriteWhole(UploadFolder() + "/" + name, "stale");
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5", "--lower-case-index"}));
    // Nothing below makes sense without a completed upload, so the test stops here if it fails.
    ASSERT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Completed);
    for (const char* name : {"DB0009.zdb", "DB0009.IDX", "Stale.pro"})
        EXPECT_FALSE(std::filesystem::exists(UploadFolder() + "/" + name)) << name;
    // The index is stored under the spelling the panel used; it is the reading that accepts both
    // spellings.
    EXPECT_TRUE(std::filesystem::exists(UploadFolder() + "/DB0001.idx"));

    m_reports.clear();
    EXPECT_EQ(Unpack(3), CFerrydock::EState::Completed);
    // An index that was not found would leave names unresolved or fail the read, so the absence of
    // warnings and errors shows that the lower-case ones were used.
    EXPECT_TRUE(Texts(mtWarning).empty()) << "no reference dropped";
    EXPECT_TRUE(Texts(mtError).empty());
    ASSERT_FALSE(m_received.empty());
    std::vector<std::string> records(m_received.begin() + 1, m_received.end());
    EXPECT_EQ(Sorted(records), Sorted(m_originals));
    EXPECT_FALSE(std::filesystem::exists(UploadFolder() + "/DB0001.IDX")) << "reading made no file";
}

// A packed file without its index fails the unpack, whichever file it is, and names
// the file; no index is made.
TEST_F(UploadTest, MissingIndexFailsTheUnpackAndIsNotMade)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    struct SCase {
        const char* removed;
        const char* present;
    };
    // The panel details, the screens and the points are each tried, because each is opened at a
    // different stage of the unpacking.
    for (const SCase& c : {SCase{"DB0002.IDX", "DB0002.zdb"}, SCase{"DB0001.IDX", "DB0001.zdb"},
                           SCase{"DB0000.IDX", "DB0000.zdb"}}) {
        SCOPED_TRACE(c.removed);
        // Puts back the index removed in the round before, so just one is missing at a time.
        FillUploadFolder();
        std::filesystem::remove(UploadFolder() + "/" + c.removed);
        m_reports.clear();
        EXPECT_EQ(Unpack(3), CFerrydock::EState::Failed);
        EXPECT_EQ(Texts(mtError), (std::vector<std::string>{"The panel's file '" + UploadFolder() + "/" + c.present +
                                                            "' came without '" + c.removed +
                                                            "': its records cannot be read, and nothing of the "
                                                            "upload is stored"}));
        EXPECT_FALSE(std::filesystem::exists(UploadFolder() + "/" + c.removed));
    }
}

// The read itself counts the records against the index: a file cut at a frame's
// end reads as a shorter file, and only the index tells that records are missing.
TEST_F(UploadTest, RecordsMissingFromTheEndOfAFileFailTheRead)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    FillUploadFolder();
    const std::string screens = UploadFolder() + "/DB0001.zdb";
    const std::string bytes = ReadWhole(screens);
    // The four bytes at offset 4 are read next, so the file must have at least 4 + 4 = 8.
    ASSERT_GE(bytes.size(), 8u);
    DWORD first = 0;
    // Copied out of the string instead of read through a cast pointer, which need not be aligned
    // for a DWORD.
    std::memcpy(&first, bytes.data() + 4, sizeof first);
    // The offset must lie inside the file, or the cut below would remove nothing.
    ASSERT_LT(first, bytes.size());
    // Keeps the bytes before that offset, which is the first record whole. With an offset of 120
    // the new file would have 120 bytes, and its index would still list two records.
    WriteWhole(screens, bytes.substr(0, first));

    CPackedFile file{static_cast<EScreenType>(3)};
    // The name is given without a leading backslash here and with one in other tests; Open takes
    // both.
    ASSERT_EQ(file.Open(UploadFolder().c_str(), "DB0001.zdb", CPackedFile::openWithIndex), 0u);
    CKSScreenRec screen;
    bool stop = false;
    // Called directly, so that the count made by the read itself is tested and not a check made
    // earlier by the unpacking.
    EXPECT_NE(Dock()->GenerateRecords(&screen, &file, stop, &Collect, this, 0), 0u);
    // The first record reaches the host before the shortage is noticed. A host must therefore hold
    // records back until the result is known and not store them as they come.
    EXPECT_EQ(m_received.size(), 1u);
    EXPECT_EQ(Texts(mtError), (std::vector<std::string>{"The panel's file '" + screens +
                                                        "' does not agree with its index 'DB0001.IDX' (1 of the 2 "
                                                        "records of its index were read): its records cannot be "
                                                        "read, and nothing of the upload is stored"}));
}

// A slow but steady panel is waited for as long as its bytes keep coming: a file
// that takes longer than the reply time-out to arrive still arrives.
TEST_F(UploadTest, NetworkUploadFromASlowSteadyPanelCompletes)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    GivePanelThePreparedFiles();
    // The second group needs at least one protocol, or the upload would fail for that reason and
    // not because of the pace.
    WriteWhole(m_panelFiles / "Tessfold.pro", Pattern(300, 2));
    // 3 s at the panel's pace, twice the reply time-out of the fixture.
    WriteWhole(m_panelFiles / "DB0020.zdb", Pattern(60000, 3));
    ASSERT_NO_FATAL_FAILURE(StartNetwork({"--software", "2.5", "--net-rate", "20000"}));
    // Only the transfer is tested. DB0020.zdb has no index, which the upload accepts but which the
    // unpacking would refuse.
    EXPECT_EQ(Dock()->UpLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Completed);
    EXPECT_TRUE(Texts(mtError).empty());
    for (const char* name : {"DB0020.zdb", "DB0000.zdb", "Tessfold.pro"})
        EXPECT_EQ(ReadWhole(UploadFolder() + "/" + name), ReadWhole(m_panelFiles / name)) << name;
}

// A text or language panel without screen groups was prepared without a group file.
TEST_F(UploadTest, PanelWithoutScreenGroupsUnpacks)
{
    for (int panelType : {3, 9}) {
        // The prepared folder is emptied between the types, so files written for type 3 are not
        // taken for those of type 9.
        std::filesystem::remove_all(PanelFolder());
        ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(panelType));
        // Leaves out the group file together with its index. Removing only one of them would be
        // damage and not a panel without groups.
        FillUploadFolder("DB0003.");
        m_reports.clear();
        // Unpack only appends, so without this the count for type 9 would include the records of
        // type 3.
        m_received.clear();
        EXPECT_EQ(Unpack(panelType), CFerrydock::EState::Completed) << panelType;
        EXPECT_TRUE(Texts(mtError).empty()) << panelType;
        // The panel, the engineer's three points and two screens; no group.
        EXPECT_EQ(m_received.size(), 6u) << panelType;
    }
}

}  // namespace
