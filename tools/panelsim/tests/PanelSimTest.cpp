// The stand-in panel on its own: its command line, and the panel's side of the
// protocol frame by frame.
#include "PanelOptions.h"
#include "SerialPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

using panelsim::Bytes;
using panelsim::SerialPanel;

// The panel's output and exit status for a command line.
std::pair<int, std::string> RunPanelsim(const std::string& args)
{
    // The command goes through the shell, which splits the arguments, and "2>&1" folds the error
    // stream into the pipe, so the returned text holds error messages as well as normal output.
    const std::string command = std::string(PANELSIM_PROGRAM) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    // The exit status is known only after pclose has waited for the program. A pipe that could not
    // be opened gives -1, which does not count as a normal exit, so the caller gets -1 with empty
    // text.
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(HostTransferPanelSimProgramTest, HelpAndBadSwitches)
{
    const auto [helpStatus, help] = RunPanelsim("--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("--lose-ack-after"), std::string::npos);
    // Covers a value out of range, a missing value, a word where a number belongs, an unknown
    // switch, and values that their switches refuse.
    for (const char* bad : {"--id 300", "--baud", "--nak seven", "--frobnicate", "--register LPT1", "--software 1"}) {
        const auto [status, text] = RunPanelsim(bad);
        EXPECT_NE(status, 0) << bad;
        // Exactly one line break means that the complaint is a single line, without the usage text
        // behind it.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(text.rfind("panelsim: ", 0), 0u) << text;
    }
}

TEST(HostTransferPanelSimProgramTest, NetworkSwitches)
{
    using panelsim::NetFault;
    // One command line and the options it must yield. The last three fields default to what is
    // expected when their switch is absent: -1 for the message counts, because 0 is a count that
    // can be asked for, and 0 for the rate, because a rate of 0 is refused.
    struct Case {
        std::vector<std::string> args;
        bool valid;
        int port;
        std::string announceAddress;
        int announcePort;
        NetFault fault;
        int dropAfterMessages = -1;
        int hangAfterMessages = -1;
        int bytesPerSecond = 0;
    };
    // In rows marked false the values after the flag are fillers; the loop leaves such a row
    // before comparing them.
    const std::vector<Case> cases{
        {{"--net-port", "0"}, true, 0, "127.0.0.1", 0, NetFault::None},
        {{"--net-port", "4321", "--announce", "127.0.0.1:9000", "--net-silent"}, true, 4321, "127.0.0.1", 9000,
         NetFault::Silent},
        {{"--net-port", "1", "--net-close"}, true, 1, "127.0.0.1", 0, NetFault::Closing},
        {{"--net-refuse"}, true, -1, "127.0.0.1", 0, NetFault::Refused},
        {{"--net-port", "70000"}, false, 0, "", 0, NetFault::None},
        {{"--announce", "127.0.0.1"}, false, 0, "", 0, NetFault::None},
        {{"--announce", ":5"}, false, 0, "", 0, NetFault::None},
        {{"--announce", "127.0.0.1:0"}, false, 0, "", 0, NetFault::None},
        {{"--announce-every", "0"}, false, 0, "", 0, NetFault::None},
        {{"--net-port", "0", "--net-drop-after-messages", "0"}, true, 0, "127.0.0.1", 0, NetFault::None, 0, -1},
        {{"--net-port", "0", "--net-hang-after", "3"}, true, 0, "127.0.0.1", 0, NetFault::None, -1, 3},
        {{"--net-hang-after", "-1"}, false, 0, "", 0, NetFault::None},
        {{"--net-drop-after-messages", "x"}, false, 0, "", 0, NetFault::None},
        {{"--net-port", "0", "--net-rate", "20000"}, true, 0, "127.0.0.1", 0, NetFault::None, -1, -1, 20000},
        {{"--net-rate", "0"}, false, 0, "", 0, NetFault::None},
    };
    for (const Case& c : cases) {
        panelsim::PanelOptions options;
        std::string error;
        // A wrong verdict ends the whole test, since the options of that row would mean nothing;
        // the first argument tells which row it was.
        ASSERT_EQ(panelsim::ParseOptions(c.args, options, error), c.valid) << c.args[0] << " " << error;
        if (!c.valid)
            continue;
        EXPECT_EQ(options.net.port, c.port);
        EXPECT_EQ(options.net.announceAddress, c.announceAddress);
        EXPECT_EQ(options.net.announcePort, c.announcePort);
        EXPECT_EQ(options.net.fault, c.fault);
        EXPECT_EQ(options.net.dropAfterMessages, c.dropAfterMessages);
        EXPECT_EQ(options.net.hangAfterMessages, c.hangAfterMessages);
        EXPECT_EQ(options.net.bytesPerSecond, c.bytesPerSecond);
    }
    EXPECT_NE(std::string(panelsim::UsageText()).find("--net-port"), std::string::npos);
}

// Appends the check byte, the exclusive or of every byte but the leading one. For 10 02 04 it is
// 02 ^ 04 = 06, giving 10 02 04 06.
Bytes Framed(Bytes frame)
{
    std::uint8_t check = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        check ^= frame[i];
    frame.push_back(check);
    return frame;
}

// The length goes into one byte, so the text must stay under 256 bytes. An empty text for panel 4
// gives 10 07 04 00 03.
Bytes Data(std::uint8_t id, const std::string& text)
{
    Bytes frame{0x10, 0x07, id, static_cast<std::uint8_t>(text.size())};
    frame.insert(frame.end(), text.begin(), text.end());
    return Framed(frame);
}

// The process number in the folder name keeps test programs running side by side apart. The folder
// is removed after each test, so the next one starts without leftovers.
class HostTransferSerialPanelTest : public testing::Test {
protected:
    HostTransferSerialPanelTest() : m_folder(std::filesystem::temp_directory_path() / ("panelsim-" + std::to_string(::getpid())))
    {
    }
    ~HostTransferSerialPanelTest() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

// One panel object takes all the frames, so their order matters: a start frame, the file name, the
// contents, then an empty data frame that ends the file.
TEST_F(HostTransferSerialPanelTest, ReceivesOnlyBareNamesAndKeepsOnlyWholeFiles)
{
    panelsim::PanelStore store(m_folder);
    panelsim::PanelIdentity who;
    who.id = 4;
    SerialPanel panel(who, {}, store);
    const Bytes ack = SerialPanel::Reply(0x10, 4);
    const Bytes nak = SerialPanel::Reply(0x09, 4);
    EXPECT_EQ(panel.Handle(Framed({0x10, 0x02, 4})), ack);
    for (const char* name : {"../up.zdb", "a/b.zdb", "c:\\x.zdb"})
        EXPECT_EQ(panel.Handle(Data(4, name)), nak) << name;
    // The refused names have not ended the transfer: a good name is still accepted without a new
    // start frame.
    EXPECT_EQ(panel.Handle(Data(4, "DB0001.zdb")), ack);
    EXPECT_EQ(panel.Handle(Data(4, "half")), ack);
    // Content has been acknowledged by now, but the file must not appear under its name until the
    // empty frame closes it.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "DB0001.zdb"));
    EXPECT_EQ(panel.Handle(Data(4, "")), ack);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "DB0001.zdb"));
    // Frames for another panel, or with a bad check, are not taken.
    EXPECT_TRUE(panel.Handle(Framed({0x10, 0x06, 5})).empty());
    // The right check would be 06 ^ 04 = 02. A bad check is answered with a refusal, while a frame
    // for another panel gets no answer at all.
    EXPECT_EQ(panel.Handle(Bytes{0x10, 0x06, 4, 0x00}), nak);
    EXPECT_EQ(panel.Handle(Framed({0x10, 0x0B, 4})), SerialPanel::Reply(0x13, 4));
}

TEST_F(HostTransferSerialPanelTest, FrameLengthFollowsTheHeader)
{
    // A length of 0 means that more bytes are needed before the length can be told.
    EXPECT_EQ(panelsim::FrameLength({0x10}), 0u);
    EXPECT_EQ(panelsim::FrameLength({0x10, 0x06}), 4u);
    EXPECT_EQ(panelsim::FrameLength({0x10, 0x07, 1}), 0u);
    // Four header bytes, 251 of text and the check byte make 256; without the length byte the size
    // of such a frame stays unknown.
    EXPECT_EQ(panelsim::FrameLength({0x10, 0x07, 1, 251}), 256u);
}

}  // namespace
