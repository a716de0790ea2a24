// Settings objects of a protocol as a whole: the general page of a protocol's sheet
// (CGeneralProperties) and the data-logging settings of the Quarnet driver
// (CHarloLogProperties).
#pragma once

#include "KSProperties.h"

// The first page of every protocol's sheet; it carries no settings of its own.
class CGeneralProperties : public CKSProperties {
    DECLARE_SERIAL(CGeneralProperties)
public:
    CGeneralProperties();
};

// A text and three numbers, in this order; the driver packs the first two as
// bytes and the third as a 16-bit value.
class CHarloLogProperties : public CKSProperties {
    DECLARE_SERIAL(CHarloLogProperties)
public:
    CHarloLogProperties();

    CString m_strLogText;
    DWORD m_dwFirst = 0;
    DWORD m_dwSecond = 0;
    DWORD m_dwThird = 0;

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};
