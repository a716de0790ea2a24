// CWinPropTouch: the key operations that run when a graphic object is touched on
// the panel, in five slots, each a touch item that owns one key operation.
#pragma once

#include "ShapeItems.h"
#include "WinElementProperty.h"

#include <array>

class CWinPropTouch : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropTouch)
public:
    static constexpr int kSlots = 5;

    CWinPropTouch();
    // A copy holds key operations of its own.
    CWinPropTouch(const CWinPropTouch& other);
    CWinPropTouch& operator=(const CWinPropTouch& other);

    // The five touch items; data of object version 1 holds slot 0 only.
    void Serialize(CArchive& ar) override;
    // Used is what the slots say: a property without key operations packs as
    // one byte 0, whatever the editor set.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    // The point of the drive operation in `slot`; empty for other operations,
    // unchanged for an empty slot.
    void GetPointTag(CString* tag, int slot) override;
    void SetPointTag(CString* tag, int slot) override;

    bool IsSlotFilled(int slot) const;

    std::array<CTouchObjData, kSlots> m_TouchItems;
    std::array<LONG, kSlots> m_SlotValues;
    // Run-time state: a button draws in its busy colour while this is set.
    bool m_bBusy;

private:
    // The drive operation of a slot, or null.
    CFNDriveKnownPoint* DriveOperation(int slot) const;
    void CopySlot(int slot, const CTouchObjData& source);
};
