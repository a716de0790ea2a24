// The base link: every operation answers "not implemented" and does nothing.
#include "HostTransferInterface.h"

#include "comms/ComBlock.h"

// Gives a serial link fallback answers, so that a derived link overrides just the operations it
// supports. The status methods return a nonzero code, which callers such as the serial upload take
// as failure, since success is 0. GetPanelFirmVersion has no fallback here: it is pure virtual, so
// a concrete link must supply it. Output arguments are left as the caller set them, so the status
// has to be checked before they are read.
UINT CHostTransferInterface::GetActivePorts(CStringArray*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::SetPortSelection(int) { return PROTOCOL_NOT_IMPLEMENTED; }
// A derived class that overrides one overload hides the other from calls made through its own
// type, unless it overrides both or adds a using declaration.
UINT CHostTransferInterface::SetPortSelection(const char*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::GetPortSelection(int&) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::GetPortSelection(CString&) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::ClosePortSelection() { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::SendModeExit(BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::SendClockPacket(BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::SendEraseRequest(BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::DownloadSoftware(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::DownloadProtocol(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::DownloadDatabase(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::DownloadProtocolFile(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::DownloadDatabaseFile(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::UploadSoftware(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::UploadProtocol(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
// The callback is not called, so the caller learns of the failure from the status alone;
// CFerrydock::UpLoadSerial returns it and UpLoad hands it to FailTransfer.
UINT CHostTransferInterface::UploadDatabase(BYTE, CString*, HostTransferCallback, void*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::CancelOperation(BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::ChangeSystemId(BYTE, BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
// Success is 0 here, so the code 2000 reads as a panel that does not answer.
UINT CHostTransferInterface::IsConnected(BYTE) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::GetVersionInfo(BYTE, CString&) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::ShowStatsDialog(BYTE, CWnd*) { return PROTOCOL_NOT_IMPLEMENTED; }
UINT CHostTransferInterface::AskPanelId(BYTE&) { return PROTOCOL_NOT_IMPLEMENTED; }
// A nonzero answer promises a text; the base has none, so it says so rather than
// answering the "not implemented" code, which a caller would read as found.
int CHostTransferInterface::GetErrorString(UINT, CString&) { return 0; }
// This is a flag and not a status: the nonzero "not implemented" code would read as an open port.
int CHostTransferInterface::IsPortOpen() { return 0; }
UINT CHostTransferInterface::GetPanelRevision(BYTE, char&) { return PROTOCOL_NOT_IMPLEMENTED; }
