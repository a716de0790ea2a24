// What the command line and the window share when they transfer a panel: the
// panel's way of being reached, the model's memory for a preparation, and storing
// an upload's records in a project, all or nothing. No Qt here.
#pragma once

#include "afx/afx.h"
#include "transfer/HostTransferInterface.h"
#include "transfer/PanelWatcher.h"

#include <functional>
#include <string>

class CDaoDatabase;
class CFerrydock;

// Where a panel is: a serial port ("COM3"; empty: the standard link's port) or a
// networked panel's dotted address with an optional TCP port.
struct STransferTarget {
    BYTE id = 1;
    std::string port;
    std::string address;
    unsigned socketPort = 0;
    int timeout = 10000;  // how long a networked panel may take to answer, in ms
    bool IsNetwork() const { return !address.empty(); }
};

// Only the graphic panel types take a transfer over the network; the text panels
// have a serial port only. False with the reason when the panel cannot be reached
// the target's way: nothing may then be sent, over that link or another.
bool TargetSuitsPanel(const STransferTarget& target, int panelType, std::string& problem);

// Puts one panel id into the watcher's list for one transfer, reached the target's
// way, and takes it out again. A host that watches the id itself (to hear the panel
// on the network) passes its callback: the watch is put back as it was.
class CPanelReach {
public:
    CPanelReach(PanelWatchCallback restoreCallback = nullptr, void* restoreUser = nullptr)
        : m_restoreCallback(restoreCallback), m_pRestoreUser(restoreUser)
    {
    }
    ~CPanelReach();
    CPanelReach(const CPanelReach&) = delete;
    CPanelReach& operator=(const CPanelReach&) = delete;

    // False with the reason when the panel cannot be reached that way, also when its
    // type cannot use the target's link (TargetSuitsPanel). The transfer links must
    // exist (InitExchange).
    bool Reach(const STransferTarget& target, int panelType, std::string& problem);

private:
    PanelWatchCallback m_restoreCallback;
    void* m_pRestoreUser;
    BYTE m_id = 0;
    bool m_bWatched = false;
    bool m_bSuspended = false;
    bool m_bPinned = false;
};

// The kind of a transfer report as the host names it ("information", "error", ...).
const char* MessageTypeName(eMessageType type);

// A panel model that holds more than the exchange object's defaults raises them, so
// a large panel is not cut short; a smaller model keeps the defaults.
void UseModelMemory(CFerrydock& dock, int panelType);

// The records of a panel (points, screens, groups, scripts, recipes, templates,
// images), but not the panel record itself. Its system points stay unless asked
// for: an upload never brings them back, only a panel that goes takes them along.
UINT DeletePanelRecords(CDaoDatabase* db, const char* panel, bool withSystemPoints = false);

// Stores an upload's records as the panel's, in one transaction. With
// errorsReported (the count of error reports so far), an unpack that reported an
// error stores nothing, even when it went on to the end.
struct SUploadStore {
    enum class EResult { Stored, Cancelled, DatabaseFailed, UnpackFailed, ErrorsReported };
    EResult result = EResult::UnpackFailed;
    UINT status = 0;  // the database's code when storing failed
    long stored = 0;
};
SUploadStore StoreUpload(CFerrydock& dock, CDaoDatabase* db, const char* folder, const char* panel, int panelType,
                         const std::function<bool()>& cancelled,
                         const std::function<int()>& errorsReported = nullptr);
