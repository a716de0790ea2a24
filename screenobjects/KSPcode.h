// A compiled script's instructions: CKSPcode (an opcode alone), CKSIntInstr (an
// opcode with an operand) and CKSIntInstrX, and the owning instruction list.
#pragma once

#include "database/KSRecord.h"

class CKSPcode : public CKSObject {
    DECLARE_SERIAL(CKSPcode)
public:
    // Opcodes whose packed form the packing decides.
    enum EOpcode : BYTE {
        eJump1 = 23,
        eJump2 = 24,
        eOperand = 29,
        eJump3 = 31,
        eCallScript = 32,
        eLine = 34,
    };
    // Operand kinds of eOperand.
    enum EOperandKind : DWORD {
        eBoolValue = 1,
        eShortValue = 2,
        eLongValue = 3,
        eFloatValue = 4,
        ePointRef = 5,
        eScriptRef = 6,
        eSymbol1 = 7,
        eSymbol2 = 8,
        eSymbol3 = 9,
        eScreenRef = 10,
        eRecipeRef = 11,
    };

    explicit CKSPcode(BYTE opcode = 0) : m_Opcode(opcode) {}

    // A new plain instruction; the caller owns it.
    static CKSPcode* CreateObj(BYTE opcode) { return new CKSPcode(opcode); }
    static bool IsJump(BYTE opcode) { return opcode == eJump1 || opcode == eJump2 || opcode == eJump3; }

    // The opcode byte alone (the version of the object base is not archived).
    void Serialize(CArchive& ar) override;
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    // Packed p-code is never read back.
    virtual bool UnPack(CKSRecord*, CFile&, PackCallback, void*) { return true; }

    BYTE m_Opcode;

    // Bytes of p-code packed so far for the script being packed.
    static DWORD m_PackSum;
};

class CKSIntInstr : public CKSPcode {
    DECLARE_SERIAL(CKSIntInstr)
public:
    explicit CKSIntInstr(BYTE opcode = 0) : CKSPcode(opcode) {}
    CKSIntInstr(BYTE opcode, DWORD value) : CKSPcode(opcode), m_ulValue(value) {}
    CKSIntInstr(BYTE opcode, const CString* value) : CKSPcode(opcode), m_strValue(value ? *value : CString()) {}
    CKSIntInstr(BYTE opcode, float value) : CKSPcode(opcode), m_fValue(value) {}
    CKSIntInstr(BYTE opcode, LONG value) : CKSPcode(opcode), m_lValue(value) {}
    CKSIntInstr(BYTE opcode, short value) : CKSPcode(opcode), m_sValue(value) {}
    CKSIntInstr(BYTE opcode, bool value) : CKSPcode(opcode), m_bValue(value) {}

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;

    DWORD m_ulValue = 0;  // jumps: list position of the target
    CString m_strValue;
    float m_fValue = 0;
    LONG m_lValue = 0;  // line instructions: the source line
    short m_sValue = 0;
    bool m_bValue = false;
    DWORD m_OperandKind = 0;
    DWORD m_PackOffset = 0;  // offset within the packed instruction stream

private:
    void PackOperand(CKSRecord* owner, CFile& file, PackCallback callback, void* context, const CString& caption);
    void PackScriptCall(CKSRecord* owner, CFile& file, PackCallback callback, void* context, const CString& caption);
};

// Behaves and archives as a CKSIntInstr (it has no run-time class of its own).
class CKSIntInstrX : public CKSIntInstr {
public:
    explicit CKSIntInstrX(BYTE opcode = 0) : CKSIntInstr(opcode) {}
};

// The instructions of a script in execution order; the list owns them.
class CKSPcodeList : public CTypedPtrList<CObList, CKSPcode*> {
public:
    CKSPcodeList() : CTypedPtrList(10) {}
    CKSPcodeList(const CKSPcodeList&) = delete;
    CKSPcodeList& operator=(const CKSPcodeList&) = delete;
    ~CKSPcodeList() override { DeleteAll(); }

    // Deletes every instruction and empties the list.
    void DeleteAll();
    // The object-list form: a count, then each instruction with its run-time
    // class. Loading deletes the instructions held before.
    void Serialize(CArchive& ar) override;
};
