// The rectangular items of a text screen: the box (CBoxShapeObjData), the bar
// graph of a point (CGraphShapeObjData) and the touch area that runs one key
// operation (CTouchObjData). X, Y is the top-left corner; each adds the
// bottom-right one.
#pragma once

#include "FunctionKeys.h"
#include "TextItems.h"

// The rectangle the three share: X, Y of the base and the bottom-right corner.
class CRectObjData : public CGDIObjData {
public:
    WORD m_wRight;
    WORD m_wBottom;

protected:
    // Each corner is cut to 16 bits.
    CRectObjData(CRect rect, EOpCode code);
    // Packed and archived after X and Y: WORD right, WORD bottom.
    void PackCorner(CFile& file) const;
    void UnPackCorner(CFile& file);
    void SerializeCorner(CArchive& ar);
};

class CBoxShapeObjData : public CRectObjData {
    DECLARE_SERIAL(CBoxShapeObjData)
public:
    explicit CBoxShapeObjData(CRect rect = CRect(), EOpCode code = eBoxShape);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;

    BYTE m_byPenSize;
    BYTE m_byFillStyle;
};

class CGraphShapeObjData : public CRectObjData {
    DECLARE_SERIAL(CGraphShapeObjData)
public:
    explicit CGraphShapeObjData(CRect rect = CRect(), EOpCode code = eGraphShape);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;

    CString m_strPointTag;
    BYTE m_byBarType;
    BYTE m_byShowBorder;
};

// Owns its key operation and deletes it.
class CTouchObjData : public CRectObjData {
    DECLARE_SERIAL(CTouchObjData)
public:
    explicit CTouchObjData(CRect rect = CRect(), CFunctionKey* keyOperation = nullptr, BYTE borderStyle = 0,
                           EOpCode code = eTouch);
    ~CTouchObjData() override;
    CTouchObjData(const CTouchObjData&) = delete;
    CTouchObjData& operator=(const CTouchObjData&) = delete;

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;

    CFunctionKey* m_pKeyOperation;
    BYTE m_byBorderStyle;

private:
    void ConvertCellsToTouchUnits();
};
