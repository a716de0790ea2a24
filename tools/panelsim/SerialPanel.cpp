// The panel's side of the serial transfer protocol, from the frames the host sends.
#include "SerialPanel.h"

#include <cstdio>
#include <memory>

namespace panelsim {

namespace {

// Answers host frames as a panel would: Handle tests the address and check byte, applies the
// faults that replace a reply, lets Act carry out the command and passes the result through
// Disturb. m_state remembers which command the following data frames belong to, so a file, an id
// or a clock setting is taken only after the command that opens it. For an upload the start
// command returns the first frame and the host's acknowledges draw the rest.
constexpr std::uint8_t kStart = 0x10;
constexpr std::uint8_t kData = 0x07;
constexpr size_t kMaxData = 251;

// XOR of everything after the start byte; callers pass the frame without its check byte. In hex,
// 10 10 01 gives 10 ^ 01 = 11, so the acknowledge from id 1 is 10 10 01 11.
std::uint8_t Check(const Bytes& frame)
{
    std::uint8_t check = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        check ^= frame[i];
    return check;
}

bool Known(int command)
{
    return (command >= 0 && command <= 9) || (command >= 16 && command <= 18) || command == 20 || command == 21 ||
           (command >= 25 && command <= 27);
}

}  // namespace

// An entry for the command itself wins over the kAnyCommand one, so mapping a command to
// Fault::None exempts it from a fault set for all.
Fault FaultPlan::For(int command) const
{
    if (auto it = replies.find(command); it != replies.end())
        return it->second;
    if (auto it = replies.find(kAnyCommand); it != replies.end())
        return it->second;
    return Fault::None;
}

size_t FrameLength(const Bytes& have)
{
    if (have.size() < 2)
        return 0;
    if (have[1] != kData)
        return 4;
    // Byte 3 holds the data size; four header bytes and the check come on top, so size 3 makes a
    // frame of 8 bytes.
    return have.size() < 4 ? 0 : 5 + static_cast<size_t>(have[3]);
}

struct SerialPanel::Upload {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::vector<std::filesystem::path> files;
    size_t next = 0;
    std::unique_ptr<std::FILE, Closer> open;
};

SerialPanel::SerialPanel(PanelIdentity identity, FaultPlan faults, PanelStore& store)
    : m_identity(identity), m_faults(std::move(faults)), m_store(store)
{
    // A boot loader knows no id of its own: it answers at 0, and as 0.
    if (m_identity.bootLoader)
        m_identity.id = 0;
}

// Defined here because unique_ptr needs the complete Upload type to delete it, and the header only
// declares it.
SerialPanel::~SerialPanel() = default;

Bytes SerialPanel::Reply(std::uint8_t kind, std::uint8_t id)
{
    Bytes frame{kStart, kind, id};
    frame.push_back(Check(frame));
    return frame;
}

Bytes SerialPanel::DataFrame(std::uint8_t id, const Bytes& data)
{
    // Sized once: growing the four header bytes by insert draws a false bounds
    // warning from GCC 12.
    Bytes frame;
    frame.reserve(data.size() + 5);
    frame.assign({kStart, kData, id, static_cast<std::uint8_t>(data.size())});
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(Check(frame));
    return frame;
}

Bytes SerialPanel::RevisionReply(char revision, std::uint8_t id)
{
    Bytes frame{kStart, 0x1C, static_cast<std::uint8_t>(revision), id};
    frame.push_back(Check(frame));
    return frame;
}

bool SerialPanel::AddressedToMe(std::uint8_t id) const { return id == m_identity.id; }

Bytes SerialPanel::Handle(const Bytes& frame)
{
    m_lastEvent.clear();
    if (frame.size() < 4 || frame[0] != kStart || !AddressedToMe(frame[2]))
        return {};
    const std::uint8_t command = frame[1];
    if (Check(Bytes(frame.begin(), frame.end() - 1)) != frame.back())
        return Nak();
    // With loseAckAfter 2, m_dataFrames is 0 and 1 for the first two frames of a file transfer and
    // 2 for the third, which is lost. Lost frames are not counted, so repeats are lost too until
    // EndTransfer clears the counter.
    if (command == kData && m_faults.loseAckAfter >= 0 && m_dataFrames >= m_faults.loseAckAfter) {
        m_lastEvent = "data frame lost";
        return {};
    }
    const Fault fault = m_faults.For(command);
    // These faults return before Act, so the command has no effect; WrongId and BadCheck spoil the
    // reply after it has been carried out.
    switch (fault) {
    case Fault::Silent: return {};
    case Fault::Nak: return Nak();
    case Fault::NotSupported: return Reply(0x13, m_identity.id);
    default: break;
    }
    return Disturb(Act(command, frame), fault);
}

// A reply that the line spoils: another id in it, or a wrong check byte.
Bytes SerialPanel::Disturb(Bytes reply, Fault fault) const
{
    if (reply.empty())
        return reply;
    if (fault == Fault::WrongId) {
        // A revision reply has its letter at index 2 and the id after it. The check byte is then
        // worked out again, so the id is the only thing wrong.
        const size_t at = reply[1] == 0x1C ? 3 : 2;
        reply[at] = static_cast<std::uint8_t>(reply[at] + 1);
        reply.back() = Check(Bytes(reply.begin(), reply.end() - 1));
    } else if (fault == Fault::BadCheck) {
        reply.back() ^= 0xFF;
    }
    return reply;
}

// Commands that open a mode call this first and set m_state afterwards; the other order would
// leave the panel idle. Completed files and the Received list stay.
void SerialPanel::EndTransfer()
{
    m_store.Discard();
    m_upload.reset();
    m_state = State::Idle;
    m_expectName = true;
    m_dataFrames = 0;
}

Bytes SerialPanel::Act(std::uint8_t command, const Bytes& frame)
{
    switch (command) {
    case 0: EndTransfer(); return Ack();
    case 1: case 2: case 4:
        EndTransfer();
        m_state = State::Receiving;
        return Ack();
    case 3: return StartUpload(UploadGroup::Database);
    case 17: return StartUpload(UploadGroup::Software);
    case 18: return StartUpload(UploadGroup::Protocol);
    case 5: EndTransfer(); m_state = State::SettingId; return Ack();
    case 6:
        return m_identity.revision ? RevisionReply(*m_identity.revision, m_identity.id) : Ack();
    case kData: return OnData(Bytes(frame.begin() + 4, frame.end() - 1));
    case 8: EndTransfer(); m_lastEvent = "aborted"; return Ack();
    case 9: EndTransfer(); return {};
    case 16: return OnHostAck();
    case 20: {
        // Versions {1, 2, 3, 4, 5, 6} go out as 4, 3, 6, 5, 2, 1.
        const auto& v = m_identity.versions;
        // On the wire: protocol, database, software; minor before major.
        return DataFrame(m_identity.id, Bytes{v[3], v[2], v[5], v[4], v[1], v[0]});
    }
    case 26: EndTransfer(); m_state = State::SettingClock; return Ack();
    case 21: case 25: case 27: return Ack();
    default: return Known(command) ? Ack() : Reply(0x13, m_identity.id);
    }
}

Bytes SerialPanel::OnData(const Bytes& data)
{
    switch (m_state) {
    case State::Receiving: return OnReceivedData(data);
    case State::SettingId: {
        if (data.size() != 1)
            return Nak();
        // Set before Ack builds its frame, so the acknowledge already carries the new id.
        m_identity.id = data[0];
        m_state = State::Idle;
        m_lastEvent = "id " + std::to_string(m_identity.id);
        return Ack();
    }
    case State::SettingClock: {
        if (data.size() != 8)
            return Nak();
        char text[64];
        std::snprintf(text, sizeof text, "clock %02d:%02d:%02d %02d/%02d/%02d%02d day %d", data[0], data[1], data[2],
                      data[3], data[4], data[5], data[6], data[7]);
        m_lastEvent = text;
        m_state = State::Idle;
        return Ack();
    }
    default: return Nak();
    }
}

// A name, a piece of the file being received, or an empty frame: the end of a
// file, or in place of a name the end of the transfer.
Bytes SerialPanel::OnReceivedData(const Bytes& data)
{
    ++m_dataFrames;
    if (m_expectName) {
        if (data.empty()) {
            m_lastEvent = "end of transfer";
            return Ack();
        }
        if (!m_store.Begin(std::string(data.begin(), data.end()))) {
            m_lastEvent = "name refused";
            return Nak();
        }
        m_expectName = false;
        return Ack();
    }
    if (!data.empty())
        return m_store.Append(data.data(), data.size()) ? Ack() : Nak();
    m_expectName = true;
    if (!m_store.Finish())
        return Nak();
    m_lastEvent = "received " + m_store.Received().back();
    return Ack();
}

// The host asks for the next upload frame; after the last one its acknowledge
// closes the upload and wants no answer.
Bytes SerialPanel::OnHostAck()
{
    if (m_state == State::Uploading)
        return NextUploadFrame();
    if (m_state != State::UploadDone)
        return Nak();
    EndTransfer();
    return {};
}

Bytes SerialPanel::StartUpload(UploadGroup group)
{
    EndTransfer();
    m_upload = std::make_unique<Upload>();
    m_upload->files = m_store.Offered(group);
    m_state = State::Uploading;
    return NextUploadFrame();
}

// Each file as its name, its content and an empty frame; one more empty frame
// after the last file.
Bytes SerialPanel::NextUploadFrame()
{
    // Not null here: StartUpload fills m_upload before entering Uploading, and EndTransfer clears
    // both together.
    Upload& upload = *m_upload;
    // The first name still goes out, which makes next 1; from then on an acknowledge brings
    // another full piece and no empty frame, until a command ends the transfer.
    if (m_faults.endlessFile && upload.next > 0)
        return DataFrame(m_identity.id, Bytes(kMaxData, 0x5A));
    if (upload.open) {
        Bytes piece(kMaxData);
        const size_t got = std::fread(piece.data(), 1, piece.size(), upload.open.get());
        piece.resize(got);
        // A 600-byte file goes out as 251, 251 and 98 bytes; the fourth read gets 0, which closes
        // the file and makes the empty frame that ends it.
        if (got == 0)
            upload.open.reset();
        return DataFrame(m_identity.id, piece);
    }
    if (upload.next < upload.files.size()) {
        const auto& path = upload.files[upload.next++];
        upload.open.reset(std::fopen(path.c_str(), "rb"));
        // next has already moved on, so after this Nak an acknowledge from the host goes on to the
        // following file.
        if (!upload.open)
            return Nak();
        const std::string name = m_store.UploadName(path);
        return DataFrame(m_identity.id, Bytes(name.begin(), name.end()));
    }
    m_state = State::UploadDone;
    return DataFrame(m_identity.id, {});
}

}  // namespace panelsim
