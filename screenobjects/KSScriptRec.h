// CKSScriptRec: the script record. It keeps a script's name, panel, parameter
// types and source text with the p-code and symbols of its last compilation,
// archives them, and packs the script for the panel's script file. Its static
// operations check script names and the parameter-values texts of script calls,
// and pack and unpack the parameter block that every object calling a script
// writes after its reference.
#pragma once

#include "KSPcode.h"
#include "KSSymbols.h"
#include "database/KSRecord.h"

// String ids of the script texts.
enum : UINT {
    IDS_SCRIPT_BLANK_NAME = 61296,
    IDS_SCRIPT_PARAM_ERROR = 61297,
    IDS_SCRIPT_PARAM_COUNT = 61301,
    IDS_SCRIPT_PARAM_BOOLEAN = 61302,
    IDS_SCRIPT_PARAM_NUMBER = 61303,
    IDS_SCRIPT_PARAM_STRING = 61304,
    IDS_SCRIPT_ACTIVATION = 61305,
    IDS_SCRIPT_NAME_FIRST_LETTER = 61307,
    IDS_SCRIPT_NAME_INVALID = 61308,
    IDS_SCRIPT_NAME_RESERVED = 61309,
    IDS_SCRIPT_VARIABLES_EXCEED = 61310,
};

class CKSScriptRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSScriptRec)
public:
    // Forms of the packed text block (its first byte).
    enum ETextForm : BYTE { ePlainText = 0, eZippedText = 1, eNoText = 2 };

    CKSScriptRec();
    ~CKSScriptRec() override = default;

    void Serialize(CArchive& ar) override;
    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    // 0: the key fields (name, panel, parameter types) into m_FieldValues; else back.
    void UpdateKeyFields(int direction) override;
    // Writes the packed script; the record announces itself as a script (record
    // type 6) whatever `type` says. Returns the id the callback gave it.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    // Reads a packed script: name, types, texts and source; the compiled part is
    // skipped, so the record comes back not compiled (error count -1).
    void UnPack(CFile& file, PackCallback callback, void* context) override;

    // The text block's form byte and data: compressed when that is not longer
    // than the text (or when `force` is non-zero), else plain.
    void ZipPack(CFile& file, int force);
    // Reads `length` bytes of compressed text into m_SourceText; on failure the
    // text stays as it was.
    void ZipUnPack(CFile& file, DWORD length);
    // Patches the jump operands of the p-code just written with the byte offsets
    // of their targets within the instruction stream.
    void Link(CFile& file);

    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    CString m_ParamTypes;  // first letter not a parameter; then one letter (A to F) per parameter
    CString m_AuxText;
    CString m_SourceText;
    BYTE m_AuxByte;
    CKSPcodeList m_PCode;
    LONG m_ErrorCount;  // -1: not compiled
    CKSSymbolTable m_Symbols;
    LONG m_PackPos;
    DWORD m_bPackSource;
    DWORD m_bHelper;

    // The symbol names of the script being packed, in packed order: p-code
    // addresses symbols by their place in it.
    static CStringList SymbolLookUp;
    // Source line of the instruction being packed (for reference captions).
    static LONG m_CurrentLine;

    // ---- names and call parameters ----

    // True when `name` may name a script; otherwise false with the reason in
    // `error` (left untouched on success).
    static bool ValidateScriptName(const char* name, CString& error);
    // -1 when the parameter-values text is valid, else the position of the first
    // character of the first invalid value.
    static int ValidateParam(const char* text);
    // The message shown for a parameter-values text that fails at `position`.
    static CString ParamErrorText(const CString& text, int position);
    // Writes the parameter block of a call of `scriptName` (parameter types
    // `types`) with the values `values`. A count mismatch or the first wrong value
    // is reported once through the callback (request {6, 1}); the block holds the
    // values that passed. True when every check passed.
    static bool PackParam(CFile& file, CKSRecord* owner, PackCallback callback, CString caption, void* context,
                          CString values, CString types, const CString& scriptName);
    // Reads a parameter block and appends its values to `values` as text. False
    // at a type letter it does not know, where it stops: the value's width is unknown.
    static bool UnPackParam(CFile& file, CString& values);
    // UnPackParam for the readers of records: a block it cannot read to its end
    // leaves the reader in the middle of it, so the record is damaged (the
    // invalid-file file exception) rather than read on from there.
    static void UnPackParamOfRecord(CFile& file, CString& values);

    // The key list a caller announces a script call with: the script's name, then
    // the owner's panel name when the owner is a panel-based record.
    static CStringList ScriptCallKeys(const CString& scriptName, CKSRecord* owner);
    // Packs a script call: the reference (announced with `keys`, record type 6),
    // then the parameter block when the callback resolved the script and gave its
    // three key values, else the empty block (one byte 0).
    static void PackScriptCall(CFile& file, CKSRecord* owner, PackCallback callback, const CString& caption,
                               void* context, CStringList& keys, const CString& scriptName, const CString& values);

private:
    // Non-zero when `word` is a reserved word of the script language, in any case.
    static int IsReserved(CString word);

    void PackTextBlock(CFile& file);
    void PackSymbols(CFile& file, PackCallback callback, void* context);
    void ReportVariableSpace(PackCallback callback, void* context);
    void UnPackTextBlock(CFile& file);

    static STableInfo m_TableInfo;
};
