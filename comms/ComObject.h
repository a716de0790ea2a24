// CComObject: the interface of every communications port (serial, modem, ARCNET,
// TCP/IP): open, close, initialise, clear, hang up, read, write and poll, each
// answering a status code of ComBlock.h.
#pragma once

#include "afx/afx.h"

#include <atomic>
#include <functional>

class CCombuf;
class CCommsStats;
class CProtocol;

class CComObject : public CObject {
public:
    CComObject(WORD port, CProtocol* owner) : m_wPort(port), m_pOwner(owner) {}
    ~CComObject() override = default;

    void Serialize(CArchive&) override {}

    virtual DWORD Open();
    virtual DWORD Close();
    virtual DWORD Init();
    virtual DWORD Clear();
    virtual DWORD Hangup();
    virtual DWORD Read(CCombuf* buffer, DWORD bytes, CCommsStats* stats);
    virtual DWORD Write(CCombuf* buffer, CCommsStats* stats);
    virtual DWORD Poll(CCombuf* buffer, DWORD bytes, CCommsStats* stats, DWORD timeout);
    // Logs the last operating-system error through the owner (string 12015 with the
    // owner's port name, the error number and its text); nothing without an owner.
    virtual void OutputSystemMessage();

    // While a read waits for its first byte, `wait` runs about every 50 ms; when it
    // answers false the read ends at once as timed out. A caller keeps its window
    // running through it and gives up early on a cancel. Empty: the read just waits.
    void SetReadWait(std::function<bool()> wait) { m_readWait = std::move(wait); }

    BOOL IsConnected() const { return m_bConnected; }
    WORD GetPort() const { return m_wPort; }
    CProtocol* GetOwner() const { return m_pOwner; }

protected:
    // Keeps errno of a failed system call for OutputSystemMessage, which may run
    // after other calls have changed errno.
    void NoteSystemError(int error) { m_nSystemError = error; }
    void NoteSystemError();

    // Read by other threads (a port's listen thread sets it), hence atomic.
    std::atomic<BOOL> m_bConnected{FALSE};
    WORD m_wPort;
    CProtocol* m_pOwner;
    int m_nSystemError = 0;
    std::function<bool()> m_readWait;
};
