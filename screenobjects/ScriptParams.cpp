// The script record's static operations on names and call parameters: the name
// rule with the language's reserved words, the parameter-values syntax, and the
// parameter block written after a script reference.
#include "KSScriptRec.h"

#include "ScriptNumbers.h"
#include "ScriptPacking.h"
#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks script names and turns the comma-separated values of a script call into a block of typed
// bytes and back. SplitParams cuts the text for both ValidateParam, which checks syntax alone, and
// PackParam, which fits each value to a type letter. PackScriptCall drives the packing: the
// callback runs first, the reference is written as it left it, and the last of three keys supplies
// the type letters. UnPackParam rebuilds a values text from the letters stored in the block, so it
// needs no type list.
const bool stringsAdded = StorvikAddStrings({
    {IDS_SCRIPT_BLANK_NAME, "Error, blank function name."},
    {IDS_SCRIPT_PARAM_ERROR, "Parameter error, starting at '%s'"},
    {IDS_SCRIPT_PARAM_COUNT, "Expected %d parameters, found %d "},
    {IDS_SCRIPT_PARAM_BOOLEAN, "parameter %d should be boolean"},
    {IDS_SCRIPT_PARAM_NUMBER, "parameter %d should be a number"},
    {IDS_SCRIPT_PARAM_STRING, "parameter %d should be a string"},
    {IDS_SCRIPT_ACTIVATION, "Script activation"},
    {IDS_SCRIPT_NAME_FIRST_LETTER, "Error, function name must begin with a letter."},
    {IDS_SCRIPT_NAME_INVALID,
     "Error, function name contains invalid characters. A valid name can contain letters, numbers and underscores."},
    {IDS_SCRIPT_NAME_RESERVED, "Reserved name not allowed."},
    {IDS_SCRIPT_VARIABLES_EXCEED, "Script '%s' will not run because variables exceed %d bytes"},
});

// The language's reserved words as the compiler lists them (three stand twice).
constexpr const char* kReservedWords[] = {
    "IF", "ELSE", "FUNCTION", "END", "AS", "BOOL", "BYTE", "INTEGER", "LONG", "SINGLE", "STRING", "DIM", "CONST",
    "REM", "THEN", "END", "FOR", "TO", "NEXT", "STEP", "WHILE", "LOOP", "DO", "CLS", "PRINT", "ALARM", "VALUE", "OR",
    "AND", "XOR", "NOT", "_OR", "_AND", "_XOR", "_NOT", "MOD", "TRUE", "FALSE", "BEGINCRITICAL", "ENDCRITICAL",
    "LOGEVENT", "TEXTOUT", "FONTSIZE", "ABS", "ARRAY", "ASC", "ATN", "BEEP", "BYREF", "CALLBYNAME", "CHOOSE", "CHR",
    "COMMAND", "COS", "CREATEOBJECT", "CURDIR", "CVERR", "DATE", "DATEADD", "DATEDIFF", "DATEPART", "DATESERIAL",
    "DATEVALUE", "DAY", "DDB", "DECLARE", "DIR", "DOEVENTS", "DRAW", "ENVIRON", "EOF", "ERROR", "EXP", "EXIT",
    "FILEATTR", "FILEDATETIME", "FILELEN", "FILTER", "FORMAT", "FORMATCURRENCY", "FORMATDATETIME", "FORMATNUMBER",
    "FORMATPERCENT", "FREEFILE", "FV", "GET", "GETALLSETTINGS", "GETATTR", "GETAUTOSERVERSETTINGS", "GETOBJECT",
    "GETSETTING", "GOSUB", "GOTO", "HOUR", "HEX", "INPUT", "INPUTBOX", "INSTRREV", "INSTR", "INT", "IPMT", "IRR",
    "ISARRAY", "ISDATE", "ISEMPTY", "ISERROR", "ISMISSING", "ISNULL", "ISNUMERIC", "ISOBJECT", "JOIN", "LBOUND",
    "LCASE", "LEFT", "LEN", "LET", "LINE", "LOAD", "LOADPICTURE", "LOADRESDATA", "LOADRESPICTURE", "LOADRESSTRING",
    "LOC", "LTRIM", "LOG", "LOF", "MATH", "MINUTE", "MIRR", "MONTH", "MONTHNAME", "MSGBOX", "MOVE", "MID", "NOW",
    "NPER", "NPV", "OCT", "OPEN", "OPTION", "PARTITION", "PMT", "PSET", "PRIVATE", "PUBLIC", "PV", "QBCOLOR", "RATE",
    "READ", "REDIM", "RESUME", "REPLACE", "RGB", "RIGHT", "RND", "ROUND", "RTRIM", "TRIM", "SECOND", "SEEK", "SET",
    "SEEK", "STATIC", "SELECT", "SGN", "SHELL", "SLN", "SPC", "SPLIT", "STR", "STOP", "STRCOMP", "STRCONV",
    "STRREVERSE", "SWITCH", "SIN", "SPACE", "SQR", "SUB", "TAN", "TAB", "TIME", "TIMER", "TIMESERIAL", "TIMEVALUE",
    "TYPENAME", "UCASE", "UBOUND", "VAL", "VARTYPE", "WEEKDAY", "WEEKDAYNAME", "WRITE", "YEAR", "WEEKDAY"};
// Repeated words count here, although the set in IsReserved holds each word once. Adding or
// removing an entry means changing this number.
static_assert(std::size(kReservedWords) == 195);

// Plain ranges keep the answer independent of the process locale, and chars with negative values
// simply fall outside them.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

CString LoadText(UINT id)
{
    CString text;
    StorvikLoadString(id, text);
    return text;
}

// One value of a parameter-values text and where it starts in the text.
struct SParamPiece {
    // Index into the whole text, not into the piece, so that an error can be reported as a
    // position in what the user typed.
    int start;
    CString text;
};

// Splits at commas outside double quotes. An empty piece between two commas
// counts; a text that ends with a comma has no empty last piece. Returns the
// number of separating commas.
int SplitParams(const CString& text, std::vector<SParamPiece>& pieces)
{
    int commas = 0;
    int start = 0;
    bool quoted = false;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        // The quotes stay in the piece, because later steps recognise a string by its first
        // character. After an unclosed quote, the rest of the text is one piece, commas included.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c != ',' || quoted)
            continue;
        // For 1,"a,b",2 the pieces start at 0, 2 and 8, and two commas are counted; the one inside
        // the quotes is skipped.
        pieces.push_back({start, text.Mid(start, i - start)});
        ++commas;
        start = i + 1;
    }
    if (start < length)
        pieces.push_back({start, text.Mid(start)});
    return commas;
}

bool IsBooleanWord(const CString& piece)
{
    // Just these six spellings count; a mixture such as tRUE is not a boolean word here.
    for (const char* word : {"true", "TRUE", "True", "false", "FALSE", "False"}) {
        if (piece == word)
            return true;
    }
    return false;
}

// The error position of one value, or -1.
int CheckParamPiece(SParamPiece piece)
{
    if (piece.text.IsEmpty())
        return piece.start;
    // The start moves along with the removed blanks, so an error points at the first character
    // that is not a space.
    while (!piece.text.IsEmpty() && piece.text[0] == ' ') {
        piece.text = piece.text.Mid(1);
        ++piece.start;
    }
    // Needed for the number test below: strtod leaves trailing blanks unread, and they would look
    // like garbage after the number.
    piece.text.TrimRight();
    if (piece.text.IsEmpty())
        return piece.start;
    CString lower = piece.text;
    lower.MakeLower();
    // An opening quote is enough to take the piece as a string; its contents are not examined.
    if (lower == "true" || lower == "false" || piece.text[0] == '"')
        return -1;
    const char* rest = ScriptNumberEnd(piece.text);
    // A number has to use up the whole piece: 12 passes, while 12x leaves the x over.
    if (*rest == '\0')
        return -1;
    return piece.start + piece.text.Find(rest);
}

// Fixes the width at one byte. Calling WriteValue directly with a literal 0 would deduce int and
// write four.
void WriteByte(CFile& file, BYTE value) { WriteValue(file, value); }

// Writes one value of the letter `type`; false when the value does not fit it.
// Letters outside A to F write nothing and pass.
bool PackParamValue(CFile& file, char type, const CString& piece)
{
    // Each case tests the value before it writes, so a refused value leaves no bytes in the file.
    // An accepted one is its letter followed by the data.
    switch (type) {
    case 'A': {
        if (!IsBooleanWord(piece))
            return false;
        WriteByte(file, 'A');
        WriteByte(file, piece == "true" || piece == "TRUE" || piece == "True" ? 1 : 0);
        return true;
    }
    case 'B':
    case 'C':
    case 'D':
    case 'E': {
        if ((!piece.IsEmpty() && piece[0] == '"') || IsBooleanWord(piece))
            return false;
        WriteByte(file, static_cast<BYTE>(type));
        const LONG whole = ScriptAtol(piece);
        if (type == 'B') {
            // The narrower types keep the low bits: -1 is stored as 255 here and as 65535 for C.
            WriteByte(file, static_cast<BYTE>(whole));
        } else if (type == 'C') {
            const WORD value = static_cast<WORD>(whole);
            file.Write(&value, sizeof value);
        } else if (type == 'D') {
            file.Write(&whole, sizeof whole);
        } else {
            // Converted from the text again, because the whole number above has lost the fraction:
            // 2.5 would arrive as 2.
            const float value = static_cast<float>(ScriptStrtod(piece));
            file.Write(&value, sizeof value);
        }
        return true;
    }
    case 'F': {
        if (piece.IsEmpty() || piece[0] != '"')
            return false;
        CString text = piece;
        // Trimming removes whole runs of quotes at both ends, so a piece of just two quotes is
        // packed as an empty string.
        text.TrimLeft('"');
        text.TrimRight('"');
        WriteByte(file, 'F');
        PackString(file, text);
        return true;
    }
    default:
        return true;
    }
}

UINT TypeErrorId(char type)
{
    if (type == 'A')
        return IDS_SCRIPT_PARAM_BOOLEAN;
    if (type == 'F')
        return IDS_SCRIPT_PARAM_STRING;
    // B, C, D and E share this message. Letters outside A to F do not get here, since
    // PackParamValue passes them.
    return IDS_SCRIPT_PARAM_NUMBER;
}

}  // namespace

int CKSScriptRec::IsReserved(CString word)
{
    // Built once, on first use; the words are looked up in upper case.
    static const std::set<std::string> words(std::begin(kReservedWords), std::end(kReservedWords));
    // The parameter is a copy, so the caller's word keeps its case. The list must stay in upper
    // case for the lookup to match.
    word.MakeUpper();
    return words.count(word.str()) ? 1 : 0;
}

bool CKSScriptRec::ValidateScriptName(const char* name, CString& error)
{
    const CString text(name);
    // Comes first because the next test reads the first character, and that test in turn lets the
    // loop start at 1.
    if (text.IsEmpty()) {
        error = LoadText(IDS_SCRIPT_BLANK_NAME);
        return false;
    }
    if (!IsAsciiLetter(text[0])) {
        error = LoadText(IDS_SCRIPT_NAME_FIRST_LETTER);
        return false;
    }
    for (int i = 1; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') {
            error = LoadText(IDS_SCRIPT_NAME_INVALID);
            return false;
        }
    }
    // Reserved words that begin with an underscore, such as _OR, have already been refused by the
    // first-letter test.
    if (IsReserved(text)) {
        error = LoadText(IDS_SCRIPT_NAME_RESERVED);
        return false;
    }
    return true;
}

int CKSScriptRec::ValidateParam(const char* text)
{
    std::vector<SParamPiece> pieces;
    SplitParams(CString(text), pieces);
    // The pieces are in text order, so the result is the leftmost error. An empty text has no
    // pieces and passes with -1.
    for (const auto& piece : pieces) {
        const int error = CheckParamPiece(piece);
        if (error >= 0)
            return error;
    }
    return -1;
}

CString CKSScriptRec::ParamErrorText(const CString& text, int position)
{
    CString message;
    // Quotes the text from the error onwards: for 1,,2 the position is 2 and the message shows
    // ",2".
    message.Format(LoadText(IDS_SCRIPT_PARAM_ERROR), text.Right(text.GetLength() - position).GetString());
    return message;
}

bool CKSScriptRec::PackParam(CFile& file, CKSRecord* owner, PackCallback callback, CString caption, void* context,
                             CString values, CString types, const CString& scriptName)
{
    CStringList errors;
    // The callback gets this list in place of the keys: the script name, then at most one message.
    errors.AddTail(scriptName);
    bool ok = true;
    // The first character of the types is not a parameter, so three characters describe two
    // parameters and types[1] belongs to the first. Empty types give -1, which no count of values
    // matches.
    const int expected = types.GetLength() - 1;

    // Makes a text of nothing but blanks count as no values.
    values.TrimLeft();
    std::vector<SParamPiece> pieces;
    const int commas = SplitParams(values, pieces);
    // An empty text has no commas either, so commas + 1 alone would report one value.
    const int found = values.IsEmpty() ? 0 : commas + 1;
    if (found != expected) {
        CString message;
        message.Format(LoadText(IDS_SCRIPT_PARAM_COUNT), expected, found);
        errors.AddTail(message);
        ok = false;
    }

    const ULONGLONG countPos = file.GetPosition();
    // Holds the place of the count, which is known only after the loop.
    WriteByte(file, 0);
    BYTE count = 0;
    for (int i = 1; i <= static_cast<int>(pieces.size()); ++i) {
        // There is no type letter for a surplus value, so it is left out of the block.
        if (i > expected)
            continue;
        CString piece = pieces[static_cast<size_t>(i - 1)].text;
        piece.Trim();
        const char type = types[i];
        if (PackParamValue(file, type, piece)) {
            // Letters outside this range wrote nothing. Counting them would make UnPackParam read
            // past the end of the block.
            if (type >= 'A' && type <= 'F')
                ++count;
            continue;
        }
        // Only the first error is recorded, be it the count or a type. The loop still goes on
        // packing the values that fit.
        if (!ok)
            continue;
        CString message;
        message.Format(LoadText(TypeErrorId(type)), i);
        errors.AddTail(message);
        ok = false;
    }
    const ULONGLONG endPos = file.GetPosition();
    file.Seek(static_cast<LONGLONG>(countPos), CFile::begin);
    WriteByte(file, count);
    // Back to the end of the block, so that whatever is packed next does not overwrite the values.
    file.Seek(static_cast<LONGLONG>(endPos), CFile::begin);

    // A further callback for the same script call, this time with id 1. What it leaves in the id
    // is not used, as the reference is not written here.
    if (!ok && callback) {
        SRecID id{SRecID::eScript, 1};
        callback(owner, caption, errors, id, context);
    }
    // Even when this is false, the block in the file is complete and its count matches the values
    // written.
    return ok;
}

bool CKSScriptRec::UnPackParam(CFile& file, CString& values)
{
    const BYTE count = ReadValue<BYTE>(file);
    bool known = true;
    for (BYTE i = 0; i < count && known; ++i) {
        switch (ReadValue<BYTE>(file)) {
        case 'A':
            // Each value is appended with its own comma, to whatever the caller's text already
            // holds.
            values += ReadValue<BYTE>(file) ? "true," : "false,";
            break;
        case 'B':
            // Read back unsigned: a -1 that was packed as a byte returns as 255.
            values.AppendFormat("%d,", ReadValue<BYTE>(file));
            break;
        case 'C':
            values.AppendFormat("%d,", ReadValue<WORD>(file));
            break;
        case 'D':
            values.AppendFormat("%d,", static_cast<int>(ReadValue<LONG>(file)));
            break;
        case 'E':
            // Formatted in the C locale, because a decimal comma would split the value in two when
            // the text is parsed again. 2.5 returns as 2.500000.
            values += ScriptFormatReal(ReadValue<float>(file)) + ",";
            break;
        case 'F':
            // The quotes that packing removed are put back, so commas inside the string do not
            // separate values.
            values += "\"" + UnPackString(file) + "\",";
            break;
        default:
            // The width of an unknown value is unknown: the rest cannot be read.
            known = false;
            break;
        }
    }
    // Drops the separator after the last value. A string's own trailing comma is kept, as its
    // closing quote stands behind it.
    values.TrimRight(',');
    return known;
}

void CKSScriptRec::UnPackParamOfRecord(CFile& file, CString& values)
{
    // For a caller that cannot go on after an unknown letter: the file position is then somewhere
    // inside the block, so reading stops with an exception.
    if (!UnPackParam(file, values))
        AfxThrowFileException(CFileException::invalidFile);
}

CStringList CKSScriptRec::ScriptCallKeys(const CString& scriptName, CKSRecord* owner)
{
    CStringList keys;
    keys.AddTail(scriptName);
    // The cast also yields null for a null owner, which then leaves the name as the only key.
    if (auto* panelBased = dynamic_cast<CKSPanelBasedRec*>(owner))
        keys.AddTail(panelBased->m_PanelName);
    return keys;
}

void CKSScriptRec::PackScriptCall(CFile& file, CKSRecord* owner, PackCallback callback, const CString& caption,
                                  void* context, CStringList& keys, const CString& scriptName, const CString& values)
{
    // Without a callback the id stays 0, and that is what gets written.
    SRecID id{SRecID::eScript, 0};
    if (callback)
        callback(owner, caption, keys, id, context);
    WriteRecID(file, id);
    // ScriptCallKeys supplies at most two keys, so a third means the callback added the parameter
    // types. Otherwise a count of 0 is written, which UnPackParam reads as a call without values.
    if (keys.GetCount() != 3) {
        WriteByte(file, 0);
        return;
    }
    PackParam(file, owner, callback, caption, context, values, keys.GetTail(), scriptName);
}
