// Reaching a panel for one transfer, the model's memory, and storing an upload.
#include "PanelTransfer.h"

#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "include/PanelInfo.h"
#include "screenobjects/KSScriptRec.h"
#include "transfer/Ferrydock.h"

#include <algorithm>
#include <memory>
#include <vector>

CPanelReach::~CPanelReach()
{
    if (!m_bSuspended || !CFerrydock::m_auWatcher)
        return;
    CPanelWatcher& watcher = *CFerrydock::m_auWatcher;
    if (m_bPinned)
        watcher.ReleaseAddress(m_id);
    if (m_bWatched && m_restoreCallback) {
        // The host's own watch comes back as it was: a networked slot with its callback.
        watcher.AddToWatch(m_id, m_restoreCallback, m_pRestoreUser, SWatch::SM_NETWORK);
        watcher.RemoveFromWatch(m_id);
    }
    if (m_bWatched)
        watcher.RemoveFromWatch(m_id);
    watcher.ResumeWatch();
}

bool TargetSuitsPanel(const STransferTarget& target, int panelType, std::string& problem)
{
    if (!target.IsNetwork() || IsGraphicScreenType(static_cast<EScreenType>(panelType)))
        return true;
    problem = "a panel of type " + std::to_string(panelType) +
              " is reached over a serial port only; the network takes the graphic panel types 6, 7, 8 and 10";
    return false;
}

bool CPanelReach::Reach(const STransferTarget& target, int panelType, std::string& problem)
{
    // Checked before the watcher hears of the id: a refused target changes nothing.
    if (!TargetSuitsPanel(target, panelType, problem))
        return false;
    m_id = target.id;
    CFerrydock::SetNetReplyTimeout(target.timeout);
    if (!CFerrydock::m_aupPanelCom || !CFerrydock::m_auWatcher) {
        problem = "the transfer links could not be created";
        return false;
    }
    CPanelWatcher& watcher = *CFerrydock::m_auWatcher;
    // No ping of the watcher's between this and the transfer, which suspends it too.
    watcher.SuspendWatch();
    m_bSuspended = true;
    if (target.IsNetwork()) {
        if (target.socketPort)
            watcher.SetSocketPort(target.socketPort);
        watcher.AddToWatch(target.id, m_restoreCallback, m_pRestoreUser, SWatch::SM_NETWORK);
        m_bWatched = true;
        // The address given is the panel's for the whole transfer: another sender
        // announcing the same id must not take it.
        watcher.PinAddress(target.id, target.address.c_str());
        m_bPinned = true;
        watcher.ResumeWatch();
        return true;
    }
    if (!target.port.empty()) {
        if (const UINT code = CFerrydock::m_aupPanelCom->SetPortSelection(target.port.c_str())) {
            CString text;
            CFerrydock::m_aupPanelCom->GetErrorString(code, text);
            problem = target.port + ": " + text.GetString();
            return false;
        }
    }
    watcher.AddToWatch(target.id, m_restoreCallback, m_pRestoreUser, SWatch::SM_SERIAL);
    m_bWatched = true;
    // The watcher's first ping, made now: the link knows the panel from it.
    CFerrydock::m_aupPanelCom->IsConnected(target.id);
    return true;
}

const char* MessageTypeName(eMessageType type)
{
    switch (type) {
    case mtInformation: return "information";
    case mtError: return "error";
    case mtSevereError: return "severe error";
    case mtWarning: return "warning";
    case mtUploadEnd: return "end of upload";
    default: return "progress";
    }
}

void UseModelMemory(CFerrydock& dock, int panelType)
{
    SPanelInfo model;
    model.SetPanelType(static_cast<EScreenType>(panelType));
    dock.m_dwTotalLimit = std::max(dock.m_dwTotalLimit, static_cast<DWORD>(std::max(model.m_nLimit1, 0)));
    dock.m_dwIndexLimit = std::max(dock.m_dwIndexLimit, static_cast<DWORD>(std::max(model.m_nLimit2, 0)));
}

UINT DeletePanelRecords(CDaoDatabase* db, const char* panel, bool withSystemPoints)
{
    CRuntimeClass* classes[] = {RUNTIME_CLASS(CKSPointRec),       RUNTIME_CLASS(CKSScreenRec),
                                RUNTIME_CLASS(CKSScreenGroupRec), RUNTIME_CLASS(CKSScriptRec),
                                RUNTIME_CLASS(CKSRecipeTemplate), RUNTIME_CLASS(CKSRecipeRec),
                                RUNTIME_CLASS(CKSImageRec)};
    const CString where = "PanelName=" + KSDBQuoteLiteral(panel);
    // The system points are the panel's own and an upload never brings them back:
    // they stay, or the next preparation numbers every other point differently.
    const CString points = withSystemPoints ? where : where + " AND DeviceName<>" + KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    for (CRuntimeClass* recordClass : classes) {
        const UINT code = KSDBDeleteRecords(db, recordClass, recordClass == RUNTIME_CLASS(CKSPointRec) ? points : where);
        if (code != KSDB_OK && code != KSDB_NO_RECORD && code != KSDB_DELETE_NOT_FOUND)
            return code;
    }
    return KSDB_OK;
}

namespace {

// Stores each unpacked record. The panel's files keep a point's device as its port
// and device number; the name comes back from the panel record, which is unpacked
// first, as the project stores it.
struct SRecordSink {
    CDaoDatabase* db = nullptr;
    const std::function<bool()>* cancelled = nullptr;
    UINT status = KSDB_OK;
    long stored = 0;
    std::vector<std::vector<CString>> devices;

    static void Store(CKSRecord* record, void* context)
    {
        auto* self = static_cast<SRecordSink*>(context);
        if (self->status != KSDB_OK || (*self->cancelled)())
            return;
        if (auto* panel = dynamic_cast<CKSPanelRec*>(record))
            self->KeepDevices(*panel);
        if (auto* point = dynamic_cast<CKSPointRec*>(record))
            point->m_DeviceName = self->DeviceName(*point);
        self->status = KSDBWriteRecord(self->db, record);
        ++self->stored;
    }

    void KeepDevices(const CKSPanelRec& panel)
    {
        devices.clear();
        for (INT_PTR port = 0; port < panel.m_Ports.GetSize(); ++port) {
            devices.emplace_back();
            for (int device = 0; CDeviceData* data = panel.GetDeviceData(static_cast<int>(port), device); ++device)
                devices.back().push_back(data->m_DeviceName);
        }
    }

    // Ports and devices count from 1; a point on no port is an internal point.
    CString DeviceName(const CKSPointRec& point) const
    {
        if (point.m_PortNum == 0)
            return KS_INTERNAL_DEVICE;
        const size_t port = point.m_PortNum - 1u;
        const size_t device = point.m_DeviceNum - 1u;
        if (port < devices.size() && device < devices[port].size())
            return devices[port][device];
        return point.m_DeviceName;
    }
};

}  // namespace

SUploadStore StoreUpload(CFerrydock& dock, CDaoDatabase* db, const char* folder, const char* panel, int panelType,
                         const std::function<bool()>& cancelled, const std::function<int()>& errorsReported)
{
    const int errorsBefore = errorsReported ? errorsReported() : 0;
    SUploadStore outcome;
    SRecordSink sink;
    sink.db = db;
    sink.cancelled = &cancelled;
    // Every transaction call is guarded: on a full disk SQLite has undone the
    // transaction by the time a write fails, and the project stays as it was.
    if (const UINT code = KSDBGuard([&] {
            db->BeginTrans();
            return KSDB_OK;
        })) {
        outcome.status = code;
        outcome.result = SUploadStore::EResult::DatabaseFailed;
        return outcome;
    }
    sink.status = DeletePanelRecords(db, panel);
    CFerrydock::EState result = CFerrydock::EState::Failed;
    if (sink.status == KSDB_OK) {
        const UINT code = KSDBGuard([&] {
            result = dock.UnPackUpLoad(folder, &SRecordSink::Store, &sink, panelType);
            return KSDB_OK;
        });
        if (code != KSDB_OK && sink.status == KSDB_OK)
            sink.status = code;
    }
    outcome.stored = sink.stored;
    // An unpack that reported an error, even one it went past, stores nothing.
    const bool errors = errorsReported && errorsReported() != errorsBefore;
    if (!cancelled() && sink.status == KSDB_OK && result == CFerrydock::EState::Completed && !errors) {
        sink.status = KSDBGuard([&] {
            db->CommitTrans();
            return KSDB_OK;
        });
        if (sink.status == KSDB_OK) {
            outcome.result = SUploadStore::EResult::Stored;
            return outcome;
        }
    }
    outcome.status = sink.status;
    if (db->GetTransactionDepth() > 0)
        KSDBGuard([&] {
            db->Rollback();
            return KSDB_OK;
        });
    outcome.result = cancelled()                                   ? SUploadStore::EResult::Cancelled
                     : sink.status != KSDB_OK                      ? SUploadStore::EResult::DatabaseFailed
                     : result == CFerrydock::EState::Completed ? SUploadStore::EResult::ErrorsReported
                                                               : SUploadStore::EResult::UnpackFailed;
    return outcome;
}
