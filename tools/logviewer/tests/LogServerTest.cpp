// The receiving server: listening address, senders in parallel, broken and stalled
// senders, the closing handshake and the settings in the registry.
#include "TestSupport.h"
#include "TracewellSettings.h"
#include "larkpost/ViewerSettings.h"
#include "registry/KSRegAccess.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <map>
#include <thread>

using namespace testsupport;

namespace {

// Gives each test a running server whose records land in m_doc. Nothing is received on its own: a
// test drives the server through Poll, PumpUntil or Stop, then looks at the document.
class LogServerTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so Server() is not dereferenced without
    // a started server.
    void SetUp() override { ASSERT_TRUE(m_doc.StartServer(LocalSettings(m_logs.Path()))); }
    CLogServerThread& Server() { return *m_doc.GetServer(); }
    DWORD Port() { return Server().GetPort(); }
    // The waiting records' messages, taken from the document.
    std::vector<CString> TakeMessages()
    {
        // Taking empties the waiting list, so a second call returns only what arrived since the
        // first.
        std::vector<CString> messages;
        for (const auto& record : m_doc.TakeWaitingRecords())
            messages.push_back(record->GetMessage());
        return messages;
    }

    // Members are destroyed in reverse order, so the document goes first, while the log folder and
    // the registry folder its server was started with still exist. Keep m_doc last.
    RegistryFolder m_registry;
    TempFolder m_logs;
    CKestrineTracewellDoc m_doc;
};

// Cuts a byte stream into records, each starting where the last one ended. It stops at the first
// piece that does not decode as complete and drops the rest, so callers check the number of
// records as well as their content.
std::vector<CLogObject> DecodeAll(const std::vector<BYTE>& bytes)
{
    std::vector<CLogObject> records;
    size_t offset = 0;
    while (offset < bytes.size()) {
        CLogObject record;
        size_t used = 0;
        if (CLogObject::Decode(bytes.data() + offset, bytes.size() - offset, record, used) !=
            CLogObject::DecodeResult::Complete)
            break;
        offset += used;
        records.push_back(record);
    }
    return records;
}

}  // namespace

TEST(LogServerSettings, DefaultsAreWrittenBack)
{
    RegistryFolder registry;
    const TracewellSettings settings = LoadTracewellSettings();
    EXPECT_EQ(settings.socketNumber, 333u);
    EXPECT_STREQ(settings.logFileDir, ".");
    EXPECT_STREQ(settings.listenAddress, "127.0.0.1");
    // Reads the values back through the registry class itself, since the settings returned above
    // would look the same if the defaults had never been stored.
    CKSRegAccess reg;
    DWORD port = 0;
    CString folder;
    EXPECT_TRUE(reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", &port));
    EXPECT_EQ(port, 333u);
    EXPECT_TRUE(reg.GetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "LogFileDir", folder));
    EXPECT_STREQ(folder, ".");
}

TEST(LogServerSettings, ListensOnLoopbackUnlessTold)
{
    // "*" is another way to write 0.0.0.0. A host name is refused rather than replaced by a
    // default: Listen returns 0, the bound address stays empty and an error text is set.
    const struct {
        const char* setting;
        bool listens;
        const char* bound;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"*", true, "0.0.0.0"},
        {"viewer.example", false, ""},
    };
    for (const auto& c : cases) {
        TempFolder logs;
        TracewellSettings settings = LocalSettings(logs.Path());
        settings.listenAddress = c.setting;
        CLogServerThread server(settings);
        EXPECT_EQ(server.Listen(nullptr) != 0, c.listens) << c.setting;
        EXPECT_STREQ(server.GetBoundAddress(), c.bound) << c.setting;
        EXPECT_EQ(server.GetListenError().IsEmpty(), c.listens) << c.setting;
    }
}

TEST_F(LogServerTest, RecordsInOneSegmentAllArriveAndClosingRecordRemovesTheSender)
{
    RawSender sender(Port());
    // Waits for the connection to be accepted first. Otherwise the later wait for a count of 0
    // would be met before the sender had even been taken in.
    ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 1; }));
    std::vector<BYTE> bytes = RecordBytes("one");
    for (const char* text : {"two", "three"}) {
        const auto more = RecordBytes(text);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    const auto closing = RecordBytes("Exit Msg", 1, "tester", true);
    bytes.insert(bytes.end(), closing.begin(), closing.end());
    // Four records go out in one send, so the server has to go on cutting records from what it has
    // read until nothing is left. The closing record ends the connection and is not listed, which
    // leaves three messages.
    sender.Send(bytes);
    ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 0; }));
    EXPECT_EQ(TakeMessages(), (std::vector<CString>{"one", "two", "three"}));
}

TEST_F(LogServerTest, SenderGoneWithoutClosingRecordIsRemovedQuietly)
{
    RawSender sender(Port());
    sender.SendRecord("last words");
    const auto half = RecordBytes("never finished");
    // Ten bytes are only the start of a record. When the connection ends they must be dropped
    // without adding a record or holding back the complete one before them.
    sender.Send(std::vector<BYTE>(half.begin(), half.begin() + 10));
    sender.Close();
    // Both conditions are needed: the record may be in the document before the server has noticed
    // that the sender is gone.
    ASSERT_TRUE(PumpUntil(Server(), [&] { return m_doc.GetWaitingCount() == 1 && Server().GetSenderCount() == 0; }));
    EXPECT_EQ(TakeMessages(), (std::vector<CString>{"last words"}));
}

TEST_F(LogServerTest, HalfRecordStallHoldsUpNobody)
{
    RawSender stalled(Port());
    RawSender busy(Port());
    const auto bytes = RecordBytes("stalled record");
    // Leaves the server holding an unfinished record for this sender while the other one sends two
    // whole records.
    stalled.Send(std::vector<BYTE>(bytes.begin(), bytes.begin() + 12));
    busy.SendRecord("busy 1");
    busy.SendRecord("busy 2");
    ASSERT_TRUE(PumpUntil(Server(), [&] { return m_doc.GetWaitingCount() == 2; }));
    // Every poll returns at once while the half record waits.
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i)
        Server().Poll(0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(Server().GetSenderCount(), 2u);

    // The rest of the record joins the 12 bytes kept for this sender. It comes last in the list
    // although it was begun first, because a record counts from when it is complete.
    stalled.Send(std::vector<BYTE>(bytes.begin() + 12, bytes.end()));
    ASSERT_TRUE(PumpUntil(Server(), [&] { return m_doc.GetWaitingCount() == 3; }));
    EXPECT_EQ(TakeMessages(), (std::vector<CString>{"busy 1", "busy 2", "stalled record"}));
}

TEST_F(LogServerTest, BrokenStreamClosesThatSenderOnly)
{
    std::vector<BYTE> badFlag = RecordBytes("x");
    // The first byte is the closing flag, and 7 is not a value it may have.
    badFlag[0] = 7;
    std::vector<BYTE> hugeLength = RecordBytes("");
    // The first 17 bytes are kept and a new message length follows them. Its last four bytes, low
    // byte first, read 0x7FFFFFFF, and no text comes after it, so the server has to refuse on the
    // announced length instead of waiting for the text.
    hugeLength.resize(17);
    hugeLength.insert(hugeLength.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    std::vector<BYTE> oversized = RecordBytes("");
    // Built the same way, but the length is 0x10000 and that many bytes really follow. The text
    // alone fills 64 KiB, so the fields before it push the whole record over that size.
    oversized.resize(17);
    oversized.insert(oversized.end(), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00});  // 64 KiB message
    oversized.resize(oversized.size() + 0x10000, 'o');

    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"closing flag 7", badFlag},
        {"2 GiB message announced", hugeLength},
        {"record over 64 KiB", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawSender good(Port());
        RawSender bad(Port());
        ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 2; }));
        bad.Send(c.bytes);
        bool closed = false;
        // ReadUntilClosed blocks while the server only moves on when this thread pumps it, so the
        // reading needs a thread of its own.
        std::thread reader([&] { bad.ReadUntilClosed(5000, &closed); });
        ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 1; }));
        // The join comes before the check because the reader thread writes the flag.
        reader.join();
        EXPECT_TRUE(closed);
        good.SendRecord("still heard");
        ASSERT_TRUE(PumpUntil(Server(), [&] { return m_doc.GetWaitingCount() == 1; }));
        EXPECT_EQ(TakeMessages(), (std::vector<CString>{"still heard"}));
        // The next case waits for exactly two senders, so this one has to be gone first.
        good.Close();
        ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 0; }));
    }
}

TEST_F(LogServerTest, StopSendsEverySenderOneClosingRecordAndEndsInBoundedTime)
{
    RawSender polite(Port());
    RawSender stubborn(Port());  // never closes its side
    ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == 2; }));
    stubborn.SendRecord("sent just before the stop");
    // Gives the record time to reach the server's socket. Nothing polls between the send and the
    // stop, so Stop itself has to read it for the message to turn up below.
    usleep(50 * 1000);
    std::vector<BYTE> politeBytes;
    // Stop blocks this thread while it waits for the senders to leave, so the polite sender has to
    // read and close its side from another thread.
    std::thread politeReader([&] {
        politeBytes = polite.ReadUntilClosed(5000);
        polite.Close();
    });
    const auto start = Clock::now();
    Server().Stop();
    const auto took = Clock::now() - start;
    politeReader.join();
    // The stubborn sender keeps its side open, so Stop may use its full closing wait; the 1500 ms
    // on top is slack for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(CLogServerThread::kCloseWaitMs + 1500));

    for (const auto* bytes : {&politeBytes}) {
        const auto records = DecodeAll(*bytes);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].IsClosing());
        EXPECT_EQ(records[0].GetLevel(), 1);
        EXPECT_STREQ(records[0].GetMessage(), "Exit Msg");
        EXPECT_STREQ(records[0].GetApplication(), "Exit Msg");
    }
    EXPECT_EQ(TakeMessages(), (std::vector<CString>{"sent just before the stop"}));
    bool closed = false;
    // Reading after Stop still works, because the closing record already lies in this socket's
    // receive buffer. The end of the stream behind it shows that the server closed the connection
    // without waiting for this side.
    const auto records = DecodeAll(stubborn.ReadUntilClosed(2000, &closed));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].IsClosing());
    EXPECT_TRUE(closed);
}

TEST_F(LogServerTest, SeveralSenderProcessesKeepTheirOwnOrder)
{
    constexpr int kSenders = 4;
    constexpr int kRecords = 250;
    // The sender program gets only its number and its record count as arguments; the port is
    // passed through the registry.
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kTracewellKey, "SocketNumber", Port());
    std::vector<pid_t> children;
    for (int s = 0; s < kSenders; ++s) {
        // Both strings are built before the fork, so the child has nothing to do but exec.
        // Allocating memory in a forked child can hang if another thread held the heap lock at
        // that moment.
        const std::string id = std::to_string(s);
        const std::string count = std::to_string(kRecords);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(TRACEWELL_TEST_SENDER, TRACEWELL_TEST_SENDER, id.c_str(), count.c_str(), nullptr);
            // Reached only when exec fails. _exit skips the test program's own exit handlers, and
            // the status 127 fails the check on the children below.
            _exit(127);
        }
        children.push_back(pid);
    }
    std::map<int, std::vector<int>> seen;
    size_t total = 0;
    ASSERT_TRUE(PumpUntil(
        Server(),
        [&] {
            // The condition empties the waiting list on each pass, so the results are gathered in
            // seen and total until all 1000 records are in.
            for (const auto& record : m_doc.TakeWaitingRecords()) {
                int s = -1, i = -1;
                if (sscanf(record->GetMessage(), "sender %d record %d", &s, &i) == 2) {
                    seen[s].push_back(i);
                    // The expected level follows from the record number: record 7 must carry level
                    // 1 + 7 % 5 = 3. This catches fields mixed up between records.
                    EXPECT_EQ(record->GetLevel(), 1 + i % 5);
                    EXPECT_STREQ(record->GetApplication(), "tracewell_test_sender");
                    ++total;
                }
            }
            return total == kSenders * kRecords;
        },
        30000))
        << "received " << total << " from " << seen.size() << " senders";
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Records of different senders may interleave in any way; within one sender the numbers must
    // run from 0 to 249 without a gap or a repeat.
    for (int s = 0; s < kSenders; ++s) {
        ASSERT_EQ(seen[s].size(), static_cast<size_t>(kRecords)) << s;
        for (int i = 0; i < kRecords; ++i)
            EXPECT_EQ(seen[s][i], i) << "sender " << s;
    }
    // Every record also reaches the day's file, once the writer has stopped.
    Server().Stop();
    const auto path = m_logs / CLazyWrite::FileNameFor(COleDateTime::GetCurrentTime()).GetString();
    const std::string text = ReadFile(path);
    size_t lines = 0;
    // Each message, such as "sender 2 record 17", holds " record " once, so the number of matches
    // is the number of records in the file.
    for (size_t at = text.find(" record "); at != std::string::npos; at = text.find(" record ", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(kSenders * kRecords));
}

TEST_F(LogServerTest, WriterKeepsPaceWithAFastSender)
{
    // A minute at 1,000 records a second; the writer has written them all while
    // the program still runs, not just at its end.
    constexpr int kRecords = 60000;
    RawSender sender(Port());
    // Sends from its own thread because this one has to keep the server reading. With nobody
    // reading, the socket buffers would fill and a blocking send would not return.
    std::thread producer([&] {
        std::vector<BYTE> batch;
        for (int i = 0; i < kRecords; ++i) {
            CString text;
            text.Format("fast %05d", i);
            const auto bytes = RecordBytes(text);
            batch.insert(batch.end(), bytes.begin(), bytes.end());
            // Sends at i = 999, 1999 and so on up to 59999. kRecords has to stay a multiple of
            // 1000, or the last batch would never be sent.
            if (i % 1000 == 999) {
                sender.Send(batch);
                batch.clear();
            }
        }
    });
    size_t received = 0;
    int expected = 0;
    bool ordered = true;
    ASSERT_TRUE(PumpUntil(
        Server(),
        [&] {
            for (const auto& record : m_doc.TakeWaitingRecords()) {
                CString want;
                // expected advances with each record received, so a single lost or repeated record
                // makes all later comparisons fail too.
                want.Format("fast %05d", expected++);
                ordered = ordered && record->GetMessage() == want;
                ++received;
            }
            return received == kRecords;
        },
        60000));
    producer.join();
    EXPECT_TRUE(ordered);
    CLazyWrite* writer = Server().GetLazyWrite();
    // The document can have the last record before the writer has written it, so the writer gets
    // up to five seconds to catch up. Stop is not called first, since that would hide a writer
    // that only catches up at the end.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (writer->GetWrittenCount() < kRecords && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(writer->GetWrittenCount(), static_cast<unsigned long long>(kRecords));
    EXPECT_EQ(writer->GetQueuedCount(), 0u);
}

namespace {

// Connects without blocking for longer than timeoutMs; -1 when the connection
// was not made in that time.
int ConnectWithin(DWORD port, int timeoutMs)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A connection made at once needs no waiting. The descriptor stays non-blocking in either
    // case, which is why SendAllBytes polls before it sends.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    pollfd pfd{fd, POLLOUT, 0};
    // Starts as a timeout, so a poll that runs out or a connect that fails at once ends in the
    // failure branch. Only a finished attempt replaces it with the socket's own result, where 0
    // means connected.
    int error = ETIMEDOUT;
    socklen_t len = sizeof error;
    if (errno == EINPROGRESS && poll(&pfd, 1, timeoutMs) == 1)
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the whole buffer over a non-blocking socket, going on after partial sends and full
// buffers. It gives up without a report on other errors; the caller notices by the records that do
// not arrive.
void SendAllBytes(int fd, const std::vector<BYTE>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, 1000);
        // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EAGAIN)
            return;
        if (n > 0)
            sent += static_cast<size_t>(n);
    }
}

}  // namespace

// Fifty senders starting together all get their connection while the viewer is
// busy elsewhere, and every record arrives.
TEST_F(LogServerTest, BurstOfSendersStartingTogetherIsNotTurnedAway)
{
    std::vector<int> senders;
    for (int i = 0; i < 50; ++i) {
        // The server is not polled in this loop, so all fifty connections have to fit in the
        // listen queue. When the queue is full the kernel drops the request and the client tries
        // again only after about a second, well past the 300 ms.
        const int fd = ConnectWithin(Port(), 300);
        ASSERT_GE(fd, 0) << "sender " << i << " was not let in";
        senders.push_back(fd);
        CString message;
        message.Format("sender %d", i);
        SendAllBytes(fd, RecordBytes(message));
    }
    size_t received = 0;
    EXPECT_TRUE(PumpUntil(Server(), [&] {
        // TakeMessages empties the list, so the count is summed over the passes.
        received += TakeMessages().size();
        return received == 50;
    }));
    for (int fd : senders)
        close(fd);
}

TEST_F(LogServerTest, SendersBeyondTheCapWaitUntilOneLeaves)
{
    const size_t extra = 5;
    std::vector<std::unique_ptr<RawSender>> senders;
    // All of these connect, even those past the cap, because the kernel completes a connection in
    // the listen queue before the server accepts it.
    for (size_t i = 0; i < CLogServerThread::kMaxSenders + extra; ++i)
        senders.push_back(std::make_unique<RawSender>(Port()));
    ASSERT_TRUE(PumpUntil(Server(), [&] { return Server().GetSenderCount() == CLogServerThread::kMaxSenders; }));
    // One more poll, with connections still pending, shows that the count has stopped at the cap
    // and was not just passing through it.
    Server().Poll(50);
    EXPECT_EQ(Server().GetSenderCount(), CLogServerThread::kMaxSenders);
    EXPECT_TRUE(Server().IsAcceptPaused());

    // The last sender's record waits in the listen queue and arrives once there is room.
    senders.back()->SendRecord("waited its turn");
    // The first senders were accepted first, so closing them frees real places. Five leave and
    // five are waiting, which makes room for the last one too.
    for (size_t i = 0; i < extra; ++i)
        senders[i]->Close();
    EXPECT_TRUE(PumpUntil(Server(), [&] {
        for (const CString& message : TakeMessages())
            if (message == "waited its turn")
                return true;
        return false;
    }));
}

// Out of descriptors, the viewer stops watching its listener instead of waking
// for the same pending connection again and again, and takes it up later.
TEST_F(LogServerTest, OutOfDescriptorsPausesAcceptingAndResumes)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Connects before the limit is lowered, because the sender's own socket needs a descriptor
    // too.
    RawSender sender(Port());
    sender.SendRecord("after the pause");
    // No descriptor above the ones open now may be made.
    const int probe = dup(0);
    ASSERT_GE(probe, 0);
    close(probe);
    rlimit tight = saved;
    // dup returns the lowest free number, and the limit is one above the highest number allowed.
    // If the probe was 14, only 0 to 13 may be used and all are taken, so the accept has to fail.
    tight.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    int polls = 0;
    const auto start = Clock::now();
    while (!Server().IsAcceptPaused() && Clock::now() - start < std::chrono::seconds(2)) {
        Server().Poll(10);
        ++polls;
    }
    EXPECT_TRUE(Server().IsAcceptPaused());
    EXPECT_EQ(Server().GetSenderCount(), 0u);
    // The old limit is put back before waiting, so that the pending connection can be accepted.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // No sender leaves here, so accepting has to resume without that prompt, within three seconds.
    EXPECT_TRUE(PumpUntil(Server(), [&] { return !TakeMessages().empty(); }, 3000));
    EXPECT_FALSE(Server().IsAcceptPaused());
}
