// Settings objects of network links: TCP/IP (CTCPIPProperties), a reply time-out
// (CTimeoutOnlyProperties) and the poll list of a token network (CPollProperties
// with its CPollListItem entries).
#pragma once

#include "KSProperties.h"

#include <memory>
#include <vector>

class CTCPIPProperties : public CKSProperties {
    DECLARE_SERIAL(CTCPIPProperties)
public:
    CTCPIPProperties();

    LONG m_iSocketNum = 502;  // TCP port; the links use its low 16 bits
    BOOL m_bTCPIP = FALSE;    // the port runs over TCP/IP

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

class CTimeoutOnlyProperties : public CKSProperties {
    DECLARE_SERIAL(CTimeoutOnlyProperties)
public:
    CTimeoutOnlyProperties();

    DWORD m_Timeout = 1000;  // milliseconds

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

// One block that a network port polls, with the state of its last exchange.
// File times are 64-bit counts of 100 ns, as the system clock gives them.
class CPollListItem : public CKSObject {
    DECLARE_SERIAL(CPollListItem)
public:
    CPollListItem() = default;

    // The members in archive order.
    void ExchangeFields(CPropertyFieldVisitor& fields);
    void Serialize(CArchive& ar) override;

    DWORD m_dwBlockId = 0;
    BYTE m_byStation = 0;
    CByteArray m_Data;
    ULONGLONG m_ftLastReply = 0;
    ULONGLONG m_ftLastSend = 0;
    BOOL m_bDataValid = FALSE;
    DWORD m_dwStatus = 0;
    DWORD m_dwTotalTime = 0;
};

class CPollProperties : public CKSProperties {
    DECLARE_SERIAL(CPollProperties)
public:
    CPollProperties();
    CPollProperties(const CPollProperties& other);
    CPollProperties& operator=(const CPollProperties& other);
    ~CPollProperties() override;

    // A count, then each item's members.
    void Serialize(CArchive& ar) override;
    // After the header, each item's lines are prefixed "Item<n>." (n from 0).
    bool DumpToStringList(CStringList& list) override;
    bool UpdateFromStringList(CStringList* pList) override;

    // The poll list; the object owns the items.
    CTypedPtrArray<CPtrArray, CPollListItem*> m_PollList;

    CPollListItem* AddItem(DWORD dwBlockId, BYTE byStation);
    void RemoveAllItems();

private:
    void CopyItems(const CPollProperties& other);
};
