// The screen record CKSScreenRec (one page of a panel's display: security
// settings, the graphic screens' background and position, its display order and
// the owning list of its screen objects) and the screen group CKSScreenGroupRec,
// a screen that also names child screens.
#pragma once

#include "database/KSRecord.h"
#include "screenobjects/OperationObj.h"

class CKSScreenRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSScreenRec)
public:
    CKSScreenRec();

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    void UpdateKeyFields(int direction) override;
    void Serialize(CArchive& ar) override;
    // The screen's objects in the order the panel reads them: bitmaps, then the
    // other objects, then the point displays in reading order, then touch areas
    // and boxes. Passes a CPackingException of an object on unchanged.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    // An object that cannot read itself is dropped; the rest still reads.
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    // True when any object is a key operation.
    bool HasFunctionKeys() const;

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    // The objects in editing order; adding one hands it to the record.
    COperationList m_Objects;
    // Access levels and flags, as the screen security page sets them.
    DWORD m_ScreenSecurity;
    // The graphic panel types (6, 7, 8, 10) only.
    DWORD m_BackgroundColour;
    DWORD m_PosX;
    DWORD m_PosY;
    // Display order among the panel's screens; kept in its key column only.
    LONG m_Order;

protected:
    bool IsGraphicScreen() const;

private:
    static STableInfo m_TableInfo;
};

class CKSScreenGroupRec : public CKSScreenRec {
    DECLARE_SERIAL(CKSScreenGroupRec)
public:
    CKSScreenGroupRec();

    void Serialize(CArchive& ar) override;
    // The screen's packed form announced as a group, then the child references.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    // A child whose reference the callback cannot name is left out.
    void UnPack(CFile& file, PackCallback callback, void* context) override;

    CStringList m_ChildScreens;
};
