// SerialPanel: one panel's side of the serial transfer protocol. It takes whole
// frames from the host and answers each with the reply the host expects (or none),
// keeping the panel's id, revision, versions and files, and injecting the faults
// it was asked for.
#pragma once

#include "PanelStore.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panelsim {

using Bytes = std::vector<std::uint8_t>;

struct PanelIdentity {
    std::uint8_t id = 1;
    // The letter the panel answers a ping with; none: a plain acknowledge.
    std::optional<char> revision;
    // Software, protocol and database version, major then minor.
    std::array<std::uint8_t, 6> versions{1, 0, 1, 0, 1, 0};
    // Only a boot loader runs: the panel answers at id 0 and nowhere else.
    bool bootLoader = false;
};

// What goes wrong with the reply to one command.
enum class Fault { None, Nak, NotSupported, Silent, WrongId, BadCheck };

struct FaultPlan {
    // By command byte; the entry under kAnyCommand covers every command.
    std::map<int, Fault> replies;
    // After this many data frames of one transfer, further data frames are lost
    // (neither taken nor acknowledged) until the next command; -1: never.
    int loseAckAfter = -1;
    // The first file of an upload never ends: data frames follow one another for ever.
    bool endlessFile = false;

    static constexpr int kAnyCommand = -1;
    Fault For(int command) const;
};

// The length of the frame whose first bytes are `have` (at least 2 for a command,
// 4 for a data frame); 0 while that is not yet known.
size_t FrameLength(const Bytes& have);

class SerialPanel {
public:
    SerialPanel(PanelIdentity identity, FaultPlan faults, PanelStore& store);
    ~SerialPanel();

    // One whole frame from the host; the reply to send, empty for none.
    Bytes Handle(const Bytes& frame);

    std::uint8_t Id() const { return m_identity.id; }
    const std::string& LastEvent() const { return m_lastEvent; }

    // A frame of the panel: kind and id, then data for a data frame, then the check.
    static Bytes Reply(std::uint8_t kind, std::uint8_t id);
    static Bytes DataFrame(std::uint8_t id, const Bytes& data);
    static Bytes RevisionReply(char revision, std::uint8_t id);

private:
    enum class State { Idle, Receiving, SettingId, SettingClock, Uploading, UploadDone };

    bool AddressedToMe(std::uint8_t id) const;
    Bytes Act(std::uint8_t command, const Bytes& frame);
    Bytes OnData(const Bytes& data);
    Bytes OnReceivedData(const Bytes& data);
    Bytes OnHostAck();
    Bytes StartUpload(UploadGroup group);
    Bytes NextUploadFrame();
    Bytes Ack() const { return Reply(0x10, m_identity.id); }
    Bytes Nak() const { return Reply(0x09, m_identity.id); }
    void EndTransfer();
    Bytes Disturb(Bytes reply, Fault fault) const;

    PanelIdentity m_identity;
    FaultPlan m_faults;
    PanelStore& m_store;
    State m_state = State::Idle;
    bool m_expectName = true;
    int m_dataFrames = 0;
    std::string m_lastEvent;

    // The upload in progress: the files, the one being sent, and where in it.
    struct Upload;
    std::unique_ptr<Upload> m_upload;
};

}  // namespace panelsim
