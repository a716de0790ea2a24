// CKSScriptRec: the script record. Its static operations check script names and
// the parameter-values texts of script calls, and pack and unpack the parameter
// block that every object calling a script writes after its reference.
#pragma once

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
public:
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
    // Reads a parameter block and appends its values to `values` as text.
    static bool UnPackParam(CFile& file, CString& values);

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
};
