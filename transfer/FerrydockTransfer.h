// What the download and the upload share: the watcher kept off the links for a
// whole transfer, the link a panel is reached on.
#pragma once

#include "HostTransferInterface.h"
#include "database/KSRecord.h"

class CPanelWatcher;

bool IsGraphicPanelType(int panelType);

// Suspends the watcher and shows the wait cursor for one scope.
class CWatchSuspension {
public:
    explicit CWatchSuspension(CPanelWatcher* watcher);
    ~CWatchSuspension();
    CWatchSuspension(const CWatchSuspension&) = delete;
    CWatchSuspension& operator=(const CWatchSuspension&) = delete;

private:
    CPanelWatcher* m_pWatcher;
};

// The watcher's send method for the id (serial when there is no watcher).
int SendMethodOf(BYTE id);
// The standard link for the serial method, the high-speed link otherwise.
CHostTransferInterface* LinkFor(int method);

// What the messages about references call a record, and a referenced type.
CString KindOfRecord(const CKSRecord* record);
CString KindOfType(SRecID::EType type);
