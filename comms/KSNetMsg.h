// CKSNetMsg: the one message of the TCP exchange with a networked panel. Its
// archive form is the wire format the panel reads and writes, byte for byte.
#pragma once

#include "afx/afx.h"
#include "afx/COleDateTime.h"

class CKSNetMsg : public CObject {
    DECLARE_SERIAL(CKSNetMsg)
public:
    // Ceilings a received message must keep; a larger announced length is a broken
    // or hostile stream and is refused before anything is allocated for it.
    static constexpr size_t kMaxTextLength = 1024 * 1024;
    static constexpr size_t kMaxPayloadLength = 256 * 1024 * 1024;

    CKSNetMsg();
    CKSNetMsg(const CKSNetMsg& other);
    ~CKSNetMsg() override;

    BOOL IsClosing() const { return m_bClosing; }
    void SetClosing() { m_bClosing = TRUE; }
    BOOL IsCompressed() const { return m_bCompressed; }
    void SetCompressed(int compressed) { m_bCompressed = compressed; }
    CString* GetMessageA() { return &m_strMessage; }
    const COleDateTime& GetTimeStamp() const { return m_Time; }

    // Writes or reads one message; a read that breaks a ceiling throws
    // CArchiveException::generic.
    void Serialize(CArchive& ar) override;

    // Set and read by the exchange: the meaning of each is the exchange's.
    LONG m_nFirst = 0;   // for version replies the major number
    LONG m_nSecond = 0;  // for version replies the minor number
    LONG m_nCode = 0;
    LONG m_nLength = 0;  // for a file: its size in bytes
    CByteArray m_Payload;

private:
    BOOL m_bClosing = FALSE;
    BOOL m_bCompressed = FALSE;
    CString m_strMessage;
    COleDateTime m_Time;
};
