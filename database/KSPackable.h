// The shared packing types of the record family: CPackableObject, the base of the
// packable sub-objects that live inside records (ports, block points, actions,
// events, script triggers), and CPackingException, thrown by value when an object
// cannot be packed for its panel.
#pragma once

#include "KSRecord.h"

// No run-time class of its own: its objects report their concrete class.
class CPackableObject : public CKSObject {
public:
    explicit CPackableObject(int version = 1) : CKSObject(version) {}

    // Writes the object's packed form; `owner` is the record it lives in.
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) = 0;
    // Reads it back; false when a reference could not be resolved.
    virtual bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) = 0;
};

// The transfer library catches it and reports its message; the code is always 600
// ("Pack Failed.").
class CPackingException {
public:
    explicit CPackingException(const CString& message, UINT code = 600) : m_strMessage(message), m_nCode(code) {}

    CString m_strMessage;
    UINT m_nCode;
};
