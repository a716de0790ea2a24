// Compiling address patterns, checking and extracting field values, stepping to the
// next address and packing an address for the device.
#include "EDFFormat.h"

#include "toolmere/Conversions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Compiles a bracketed address pattern into numbered fields plus a skeleton, then uses both to
// check an address, take out field values, step to the next address and pack the values as bytes
// for a device. In the skeleton "L" and a character stand for literal text and "F" for a field:
// D[N3D 0 to 255] gives LDF and one numeric field of three characters. FieldAt and GetNextAddress
// walk the skeleton and the address side by side, and ExtractValue takes each field's text.
// Compiling is lazy: SetFormat clears m_bParsed, and the next method that needs the fields
// compiles them first.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }

// n * 10 + digit, wrapping at 32 bits: a runaway number in a pattern must not overflow.
int AppendDigit(int n, char digit)
{
    // The sum is done unsigned because signed overflow is undefined in C++, while unsigned
    // arithmetic wraps. With n = 12 and the digit 3 it gives 123.
    return static_cast<int>(static_cast<unsigned>(n) * 10u + static_cast<unsigned>(digit - '0'));
}

// Reads up to the first character that is not a digit of the radix and gives 0 when there is none,
// so a bad text is not reported here. CheckRange tests the digits before it calls this.
LONG ConvertByRadix(const CString& value, int radix)
{
    switch (radix) {
    case 8: return OctalToLong(value);
    case 16: return HexToLong(value);
    default: return std::atoi(value);
    }
}

// Lowest byte first, with the bytes above `size` dropped: 300 (hex 12C) in two bytes is 2C 01, in
// one byte 2C. `size` must not exceed 4, since a shift by 32 or more is undefined for a 32-bit
// value.
void AppendLittleEndian(CByteArray& bytes, DWORD value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.Add(static_cast<BYTE>(value >> (8 * i)));
}

}  // namespace

// ---- fields -----------------------------------------------------------------

CEDFField::CEDFField(const CEDFField& other)
    : CKSObject(other),
      m_cType(other.m_cType),
      m_nWidth(other.m_nWidth),
      m_strName(other.m_strName),
      m_nRadix(other.m_nRadix),
      m_nNumber(other.m_nNumber),
      m_bStepped(other.m_bStepped),
      m_nStep(other.m_nStep),
      m_bFree(other.m_bFree),
      m_bCaseSensitive(other.m_bCaseSensitive),
      m_nDeviceSize(other.m_nDeviceSize),
      m_bDeviceSigned(other.m_bDeviceSigned)
{
    // Each field owns its items through unique_ptr, so a copy needs new items of its own. Their
    // order must stay the same, because a keyword's index in this list is the value reported for
    // it.
    for (const auto& item : other.m_Items)
        m_Items.push_back(std::make_unique<CEDFItem>(*item));
}

// ---- the pattern compiler ---------------------------------------------------

// The character machine that turns a pattern into fields and a skeleton. States
// are numbered as in the pattern grammar's state table; 999 rejects.
class CEDFParser {
public:
    // One parser serves one run: the members start from their initial values here and nothing
    // resets them later. The pattern is copied, while fields and skeleton are written straight
    // into `format`.
    explicit CEDFParser(CEDFFormat& format) : m_format(format), m_text(format.m_strFormat) {}
    void Run();

private:
    // Dead has no case in Step, so whatever character follows it rejects the pattern. AfterEmpty,
    // reached by "[]", swallows the rest of the pattern without rejecting it.
    enum State { Start = 0, Between = 1, AfterBracket = 2, Name = 3, AfterType = 4, Width = 5, Modifiers = 6,
                 Separator = 7, Dead = 8, Keywords = 9, Ranges = 10, AfterEmpty = 12, StepDigits = 13,
                 Reject = 999 };

    void Step(char ch);
    void OnBetween(char ch);
    void OnAfterBracket(char ch);
    void OnStepDigits(char ch);
    void OnAfterType(char ch);
    void OnWidth(char ch);
    bool OnSharedModifier(char ch);
    void OnModifiers(char ch);
    void OnName(char ch);
    void OnKeywords(char ch);
    void OnRanges();
    void StartKeywordsOrRanges();
    void StartKeywords();
    void AddKeyword();
    void FinishField();

    // Readers inside the range list; each leaves m_pos at the first character not taken.
    CString ReadDecimalNumber();
    CString ReadRadixNumber(int radix);
    CString ReadWord();
    void SkipBlanks();
    char At(int pos) const { return pos < m_text.GetLength() ? m_text[pos] : '\0'; }

    CEDFFormat& m_format;
    const CString m_text;
    int m_pos = 0;
    int m_state = Start;
    std::unique_ptr<CEDFField> m_field;
    // Set by the first step sign and not cleared between fields, so one pattern can hold only one
    // stepped field; a second sign rejects.
    bool m_signSeen = false;
    int m_stepSign = 1;
    int m_stepNumber = 0;
    int m_radix = 10;
    bool m_free = false;
    char m_separator = ' ';
    CString m_keyword;
    // Starts at 1 and grows as fields are completed, so a field's number is also the position of
    // its "F" in the skeleton.
    int m_fieldCounter = 1;
};

void CEDFParser::Run()
{
    // The handlers only append to the skeleton, so a second compile would otherwise add to the
    // first one's result.
    m_format.m_strSkeleton.Empty();
    while (m_pos < m_text.GetLength() && m_state != Reject) {
        if (m_state == Ranges)
            OnRanges();
        else
            Step(m_text[m_pos]);
        // Step handles one character without moving m_pos, and OnRanges stops on the comma or
        // closing bracket, so this one increment moves past either. A handler that advanced past
        // its own last character would make the loop skip one.
        ++m_pos;
    }
    // An unfinished field is dropped; the fields completed before it stay.
    m_field.reset();
}

void CEDFParser::Step(char ch)
{
    switch (m_state) {
    case Start:
    case Between: OnBetween(ch); break;
    case AfterBracket: OnAfterBracket(ch); break;
    case StepDigits: OnStepDigits(ch); break;
    case AfterType: OnAfterType(ch); break;
    case Width: OnWidth(ch); break;
    case Modifiers: OnModifiers(ch); break;
    case Separator:
        m_separator = ch;
        m_keyword.Empty();
        m_state = Modifiers;
        break;
    case Name: OnName(ch); break;
    case Keywords: OnKeywords(ch); break;
    case AfterEmpty: break;
    default: m_state = Reject; break;
    }
}

void CEDFParser::OnBetween(char ch)
{
    if (ch == '[') {
        m_field = std::make_unique<CEDFField>();
        m_state = AfterBracket;
        return;
    }
    // The "L" in front keeps literals apart from fields: a literal F in the pattern is stored as
    // LF, which the walkers cannot mistake for a field.
    m_format.m_strSkeleton += 'L';
    m_format.m_strSkeleton += ch;
    m_state = Between;
}

void CEDFParser::OnAfterBracket(char ch)
{
    if (ch == '+' || ch == '-') {
        if (m_signSeen) {
            m_state = Reject;
            return;
        }
        m_signSeen = true;
        m_stepSign = ch == '+' ? 1 : -1;
        m_state = StepDigits;
    } else if (ch == 'N' || ch == 'T') {
        m_field->m_cType = ch;
        m_field->m_nWidth = 0;
        m_state = AfterType;
    } else if (ch == ']') {
        m_field.reset();
        m_state = AfterEmpty;
    } else {
        m_state = Reject;
    }
}

void CEDFParser::OnStepDigits(char ch)
{
    if (IsDecimalDigit(ch)) {
        m_stepNumber = AppendDigit(m_stepNumber, ch);
    } else if (ch == 'N' || ch == 'T') {
        m_field->m_bStepped = TRUE;
        // The sign was kept from the opening bracket and the digits were gathered since, so
        // [-10N... gives a step of -10.
        m_field->m_nStep = m_stepSign * m_stepNumber;
        m_field->m_cType = ch;
        m_field->m_nWidth = 0;
        m_state = AfterType;
    } else {
        m_state = Reject;
    }
}

void CEDFParser::OnAfterType(char ch)
{
    if (IsDecimalDigit(ch)) {
        // Only the first digit is taken here; OnWidth appends the others, so N12 passes through 1
        // to 12.
        m_field->m_nWidth = ch - '0';
        m_state = Width;
    } else if (ch == 'F') {
        m_field->m_bFree = TRUE;
        m_state = Modifiers;
    } else if (ch == 'V') {
        // A width of -1 marks a variable length. The extraction methods and SteppedValue test for
        // it, so it must stay distinct from real widths.
        m_field->m_nWidth = -1;
        m_state = Modifiers;
    } else {
        m_state = Reject;
    }
}

// The modifiers that the width and the modifier states read alike.
bool CEDFParser::OnSharedModifier(char ch)
{
    switch (ch) {
    case '(':
        m_field->m_strName.Empty();
        m_state = Name;
        return true;
    case 'C':
    case 'I':
        m_field->m_bCaseSensitive = ch == 'C';
        m_state = Modifiers;
        return true;
    case 'D':
    case 'H':
    case 'O':
        // The radix is kept twice: the parser's copy decides how the range limits are read from
        // the pattern, the field's copy how address values are compared and stepped.
        m_radix = ch == 'D' ? 10 : ch == 'H' ? 16 : 8;
        m_field->m_nRadix = m_radix;
        m_state = Modifiers;
        return true;
    case 'F':
        m_free = true;
        m_state = Modifiers;
        return true;
    default: return false;
    }
}

void CEDFParser::OnWidth(char ch)
{
    const bool keyword = m_field->m_cType == 'T';
    if (IsDecimalDigit(ch)) {
        m_field->m_nWidth = AppendDigit(m_field->m_nWidth, ch);
    } else if (ch == ' ') {
        // A blank straight after the width opens a keyword list, as in [T2 AB CD]. A numeric field
        // needs a modifier or a name before its ranges, so [N3 0 to 9] rejects while [N3D 0 to 9]
        // compiles.
        if (keyword)
            StartKeywords();
        else
            m_state = Reject;
    } else if (OnSharedModifier(ch)) {
        return;
    } else if (ch == 'L' && keyword) {
        m_free = true;
        m_state = Dead;
    } else if (ch == 'S' && keyword) {
        // The next character, whatever it is, becomes the separator: [T2S, AB,CD] lists the
        // keywords AB and CD.
        m_state = Separator;
    } else {
        m_state = Reject;
    }
}

// Characters that match no branch are passed over without an error.
void CEDFParser::OnModifiers(char ch)
{
    if (IsBlank(ch)) {
        StartKeywordsOrRanges();
    } else if (OnSharedModifier(ch)) {
        return;
    } else if (ch == 'L') {
        m_free = true;
        m_state = Dead;
    } else if (ch == 'S') {
        m_state = Separator;
    } else if (ch == ']') {
        // Only a field marked free by an F directly after its type may close without a list; the
        // others must go through keywords or ranges first.
        if (m_field->m_bFree)
            FinishField();
        else
            m_state = Reject;
    }
}

void CEDFParser::OnName(char ch)
{
    // The closing parenthesis leads straight into the list, so modifiers have to stand before the
    // name, as in [N2H(page)0 to FF].
    if (ch == ')')
        StartKeywordsOrRanges();
    else
        m_field->m_strName += ch;
}

void CEDFParser::StartKeywordsOrRanges()
{
    if (m_field->m_cType == 'T')
        StartKeywords();
    else
        m_state = Ranges;
}

void CEDFParser::StartKeywords()
{
    m_keyword.Empty();
    m_state = Keywords;
}

void CEDFParser::AddKeyword()
{
    m_field->m_Items.push_back(std::make_unique<CEDFItem>(m_keyword, CString()));
    m_keyword.Empty();
}

void CEDFParser::OnKeywords(char ch)
{
    const int length = m_keyword.GetLength();
    const int width = m_field->m_nWidth;
    if (ch == m_separator) {
        // Repeated or leading separators make no empty keywords.
        if (length == 0)
            return;
        if (length == width || width == -1)
            AddKeyword();
        else
            m_state = Reject;
    } else if (ch == ']') {
        // The bracket ends the last keyword as a separator would, but it also adds an empty one
        // when no text is pending. That item stands last, so it shifts no index, and it matches
        // nothing because both keyword searches compare at least one character. [T3F ] uses this
        // way to make a free field of three characters.
        if (width == -1 || length == 0 || length == width) {
            AddKeyword();
            m_field->m_bFree = m_free;
            FinishField();
        } else {
            m_state = Reject;
        }
    } else {
        m_keyword += ch;
    }
}

void CEDFParser::FinishField()
{
    // The field moves into the format here, which leaves m_field empty until the next opening
    // bracket.
    m_format.AddField(std::move(m_field), m_fieldCounter);
    m_state = Between;
}

// Reads one "low to high" pair per call. After a comma the state stays at Ranges, so Run calls
// again for the next pair: "0 to 9,20 to 29" takes two calls and adds two items.
void CEDFParser::OnRanges()
{
    if (m_radix != 10 && m_radix != 16 && m_radix != 8)
        return;
    CString low = m_radix == 10 ? ReadDecimalNumber() : ReadRadixNumber(m_radix);
    if (ReadWord() != "to") {
        // A decimal list skips a stray word; the other radixes refuse it.
        if (m_radix != 10)
            m_state = Reject;
        return;
    }
    CString high = m_radix == 10 ? ReadDecimalNumber() : ReadRadixNumber(m_radix);
    m_field->m_Items.push_back(std::make_unique<CEDFItem>(low, high));
    SkipBlanks();
    const char ch = At(m_pos);
    if (ch == ',')
        return;  // the caller steps past the comma
    if (ch == ']')
        FinishField();
    else
        m_state = Reject;
}

CString CEDFParser::ReadDecimalNumber()
{
    while (m_pos < m_text.GetLength() && !(IsDecimalDigit(At(m_pos)) || At(m_pos) == '+' || At(m_pos) == '-'))
        ++m_pos;
    const int start = m_pos;
    // The first character is taken unseen because it may be a sign; only digits may follow, so
    // "-15" comes back whole. At the end of the pattern the result is empty.
    if (m_pos < m_text.GetLength())
        ++m_pos;
    while (IsDecimalDigit(At(m_pos)))
        ++m_pos;
    return m_text.Mid(start, m_pos - start);
}

CString CEDFParser::ReadRadixNumber(int radix)
{
    SkipBlanks();
    const int start = m_pos;
    for (char ch = At(m_pos); ch; ch = At(++m_pos)) {
        // Hexadecimal limits count only in capitals here, so the lower-case "to" also ends the
        // number.
        const bool digit = radix == 16 ? (IsDecimalDigit(ch) || (ch >= 'A' && ch <= 'F')) : (ch >= '0' && ch <= '7');
        if (!digit)
            break;
    }
    return m_text.Mid(start, m_pos - start);
}

CString CEDFParser::ReadWord()
{
    SkipBlanks();
    const int start = m_pos;
    while (std::isalpha(static_cast<unsigned char>(At(m_pos))))
        ++m_pos;
    return m_text.Mid(start, m_pos - start);
}

void CEDFParser::SkipBlanks()
{
    while (IsBlank(At(m_pos)))
        ++m_pos;
}

// ---- the format -------------------------------------------------------------

CEDFFormat::CEDFFormat() = default;

CEDFFormat::CEDFFormat(const char* format, const char* deviceFormat)
    : m_strFormat(format), m_strDeviceFormat(deviceFormat)
{
}

CEDFFormat::CEDFFormat(const CEDFFormat& other) { *this = other; }

CEDFFormat::~CEDFFormat() = default;

CEDFFormat& CEDFFormat::operator=(const CEDFFormat& other)
{
    // Without this test an assignment to itself would delete the fields before copying them.
    if (this == &other)
        return *this;
    m_nWord = other.m_nWord;
    m_strSkeleton = other.m_strSkeleton;
    m_bParsed = other.m_bParsed;
    DeleteFields();
    for (const auto& [name, field] : other.m_Fields)
        m_Fields[name] = std::make_unique<CEDFField>(*field);
    m_strFormat = other.m_strFormat;
    m_strDeviceFormat = other.m_strDeviceFormat;
    return *this;
}

void CEDFFormat::SetFormat(const CString& format)
{
    m_strFormat = format;
    // The old fields and skeleton stay in place until the next compile, so code that reads them
    // has to test this flag first.
    m_bParsed = FALSE;
}

void CEDFFormat::DeleteFields() { m_Fields.clear(); }

CString CEDFFormat::GetErrorString(EDF_RET code) const
{
    CString text;
    text.Format("%d", static_cast<int>(code));
    return text;
}

int CEDFFormat::ValidateFormat()
{
    Parse();
    // Set even when the parser rejected the pattern, so it is not compiled again at each call;
    // what was completed before the rejection stays in use.
    m_bParsed = TRUE;
    return 0;
}

void CEDFFormat::Parse()
{
    // Compiling twice must not leave the fields of the first run behind.
    DeleteFields();
    // The device format comes second because it is matched to fields by number, and the numbers
    // exist only after the run.
    CEDFParser(*this).Run();
    ApplyDeviceFormat();
}

void CEDFFormat::AddField(std::unique_ptr<CEDFField> field, int& fieldCounter)
{
    // Unnamed fields get a name made from their number, $$$1 for the first, because the map needs
    // a key.
    if (field->m_strName.IsEmpty())
        field->m_strName.Format("$$$%d", fieldCounter);
    field->m_nNumber = fieldCounter;
    CString name = field->m_strName;
    // A repeated name replaces the earlier field, but the earlier "F" stays in the skeleton. A
    // walk that reaches the lost number ends with EDF_NO_SUCH_NUMBER.
    m_Fields[name] = std::move(field);
    m_strSkeleton += 'F';
    ++fieldCounter;
}

// Two characters of the device format per field: "I" or "U", then the byte count.
void CEDFFormat::ApplyDeviceFormat()
{
    const int length = m_strDeviceFormat.GetLength();
    for (auto& [name, field] : m_Fields) {
        // Field 2 reads characters 2 and 3, so U2I4 makes it signed with four bytes. Fields beyond
        // the end of a short device format keep their defaults.
        const int at = 2 * (field->m_nNumber - 1);
        if (at < length)
            field->m_bDeviceSigned = m_strDeviceFormat[at] == 'I';
        if (at + 1 < length) {
            const char size = m_strDeviceFormat[at + 1];
            field->m_nDeviceSize = IsDecimalDigit(size) ? size - '0' : 0;
        }
    }
}

const CEDFField* CEDFFormat::FindField(int number) const
{
    // The map is ordered by name, so finding a number takes a search through the whole map.
    for (const auto& [name, field] : m_Fields)
        if (field->m_nNumber == number)
            return field.get();
    return nullptr;
}

const CEDFField* CEDFFormat::FindField(const char* name) const
{
    auto it = m_Fields.find(CString(name));
    return it == m_Fields.end() ? nullptr : it->second.get();
}

EDF_RET CEDFFormat::Validate(const char* address)
{
    if (!m_bParsed)
        ValidateFormat();
    CString value;
    // Field numbers start at 1, so 0 matches none and the walk runs to the end of the address.
    return FieldAt(address, 0, value, nullptr);
}

// Walks the skeleton over the address. With `number` 0 the whole address is checked;
// otherwise the walk ends at that field with its value.
EDF_RET CEDFFormat::FieldAt(const char* address, int number, CString& value, int* keywordIndex)
{
    if (!m_bParsed)
        ValidateFormat();
    const CString text(address);
    int position = 0;
    int fieldNumber = 1;
    for (int i = 0; i < m_strSkeleton.GetLength(); ++i) {
        if (m_strSkeleton[i] == 'F') {
            CString fieldValue;
            int index = -1;
            EDF_RET result = ExtractValue(fieldNumber, text, position, fieldValue, &index);
            if (result != EDF_OK)
                return result;
            // The walk ends here with success, so text after the wanted field is not checked,
            // while the fields and literals before it have been.
            if (fieldNumber == number) {
                value = fieldValue;
                if (keywordIndex)
                    *keywordIndex = index;
                return EDF_OK;
            }
            position += fieldValue.GetLength();
            ++fieldNumber;
            continue;
        }
        const char literal = m_strSkeleton[++i];
        if (position >= text.GetLength() || text[position] != literal)
            return EDF_LITERAL_MISMATCH;
        ++position;
    }
    return position == text.GetLength() ? EDF_OK : EDF_TRAILING_TEXT;
}

EDF_RET CEDFFormat::Field(const char* address, const char* name, CString& value)
{
    // The compile must come before the lookup, or a newly set pattern would be searched in the old
    // fields.
    if (!m_bParsed)
        ValidateFormat();
    const CEDFField* field = FindField(name);
    if (!field)
        return EDF_NO_SUCH_NAME;
    return FieldAt(address, field->m_nNumber, value, nullptr);
}

EDF_RET CEDFFormat::Field(const char* address, int number, CString& value)
{
    if (!m_bParsed)
        ValidateFormat();
    if (!FindField(number))
        return EDF_NO_SUCH_NUMBER;
    return FieldAt(address, number, value, nullptr);
}

EDF_RET CEDFFormat::Field(const char* address, int number, int* keywordIndex)
{
    if (!m_bParsed)
        ValidateFormat();
    if (!FindField(number))
        return EDF_NO_SUCH_NUMBER;
    // For numeric and free fields the index comes back as -1, since only a keyword match sets it.
    CString value;
    return FieldAt(address, number, value, keywordIndex);
}

EDF_RET CEDFFormat::ExtractValue(int number, const CString& address, int position, CString& value,
                                 int* keywordIndex) const
{
    const CEDFField* field = FindField(number);
    if (!field)
        return EDF_NO_SUCH_NUMBER;
    const int remaining = address.GetLength() - position;
    // A free field takes its characters without looking at them: the whole rest when the width is
    // negative, otherwise exactly the width.
    if (field->m_bFree) {
        if (field->m_nWidth < 0) {
            value = address.Mid(position);
            return EDF_OK;
        }
        if (remaining < field->m_nWidth)
            return EDF_TOO_SHORT;
        value = address.Mid(position, field->m_nWidth);
        return EDF_OK;
    }
    if (field->m_nWidth > 0)
        return ExtractFixed(*field, address, position, value, keywordIndex);
    return ExtractVariable(*field, address, position, value, keywordIndex);
}

EDF_RET CEDFFormat::ExtractFixed(const CEDFField& field, const CString& address, int position, CString& value,
                                 int* keywordIndex) const
{
    if (address.GetLength() - position < field.m_nWidth)
        return EDF_TOO_SHORT;
    value = address.Mid(position, field.m_nWidth);
    if (field.m_cType == 'N')
        return CheckRange(field, value);
    if (field.m_cType != 'T')
        return EDF_FAILED;
    // The comparison is exact, and the first of two equal keywords gives the index.
    for (size_t i = 0; i < field.m_Items.size(); ++i) {
        if (field.m_Items[i]->m_strFirst == value) {
            if (keywordIndex)
                *keywordIndex = static_cast<int>(i);
            return EDF_OK;
        }
    }
    return EDF_NOT_A_KEYWORD;
}

EDF_RET CEDFFormat::ExtractVariable(const CEDFField& field, const CString& address, int position, CString& value,
                                    int* keywordIndex) const
{
    if (field.m_cType == 'N') {
        if (address.IsEmpty())
            return EDF_TOO_SHORT;
        // Takes as many decimal digits as there are, so a numeric field of variable length ends at
        // the first other character, usually the next literal.
        int end = position;
        while (end < address.GetLength() && IsDecimalDigit(address[end]))
            ++end;
        value = address.Mid(position, end - position);
        return CheckRange(field, value);
    }
    if (field.m_cType != 'T')
        return EDF_FAILED;
    // The shortest text that is a keyword wins; no keyword is longer than the longest.
    int longest = 0;
    for (const auto& item : field.m_Items)
        longest = std::max(longest, item->m_strFirst.GetLength());
    // Lengths are tried upwards from 1: with the keywords D and DB, the address DB7 yields D and
    // leaves B7 for the rest of the skeleton.
    for (int length = 1; length <= longest && position + length <= address.GetLength(); ++length) {
        const CString taken = address.Mid(position, length);
        for (size_t i = 0; i < field.m_Items.size(); ++i) {
            const CString& keyword = field.m_Items[i]->m_strFirst;
            const bool equal = field.m_bCaseSensitive ? taken == keyword : taken.CompareNoCase(keyword) == 0;
            if (equal) {
                value = taken;
                if (keywordIndex)
                    *keywordIndex = static_cast<int>(i);
                return EDF_OK;
            }
        }
    }
    return EDF_NO_KEYWORD;
}

// A value passes when it lies inside any one of the field's ranges.
EDF_RET CEDFFormat::CheckRange(const CEDFField& field, const CString& value) const
{
    if (field.m_Items.empty())
        return EDF_OK;
    const int radix = field.m_nRadix;
    // Needed before the conversions, which stop quietly at the first wrong character and would
    // read 12A as 12. A sign fails this test as well, and an empty value passes it and then reads
    // as 0.
    const BOOL number = radix == 16 ? IsHexadecimal(value) : radix == 8 ? IsOctal(value) : IsNumeric(value);
    if (!number)
        return EDF_NOT_A_NUMBER;
    for (const auto& item : field.m_Items) {
        bool inside;
        if (radix == 10) {
            // Doubles let decimal values beyond the 32-bit range compare correctly; the other
            // radixes go through LONG. An octal range of 0 to 377 thus covers 0 to 255.
            const double v = std::strtod(value, nullptr);
            inside = std::strtod(item->m_strFirst, nullptr) <= v && v <= std::strtod(item->m_strSecond, nullptr);
        } else {
            const LONG v = ConvertByRadix(value, radix);
            inside = ConvertByRadix(item->m_strFirst, radix) <= v && v <= ConvertByRadix(item->m_strSecond, radix);
        }
        if (inside)
            return EDF_OK;
    }
    return EDF_OUT_OF_RANGE;
}

// ---- remote address ---------------------------------------------------------

CRemoteAddress::CRemoteAddress() = default;

CRemoteAddress::CRemoteAddress(const char* address, const char* format, const char* deviceFormat)
    : m_strAddress(address), m_Format(format, deviceFormat)
{
    // Compiles the pattern and sets m_bAutoIncrement. The result is not kept, so a caller who
    // needs to know whether the address fits calls Validate again.
    Validate();
}

CRemoteAddress& CRemoteAddress::operator=(const CRemoteAddress& other)
{
    if (this != &other) {
        m_strAddress = other.m_strAddress;
        m_Format = other.m_Format;
        m_bAutoIncrement = other.m_bAutoIncrement;
    }
    return *this;
}

EDF_RET CRemoteAddress::Validate()
{
    // Has to run first, because it compiles the fields that the loop below looks through. An
    // address that does not fit still gets the right m_bAutoIncrement, which depends on the
    // pattern alone.
    EDF_RET result = m_Format.Validate(m_strAddress);
    m_bAutoIncrement = FALSE;
    for (const auto& [name, field] : m_Format.m_Fields)
        if (field->m_bStepped)
            m_bAutoIncrement = TRUE;
    return result;
}

EDF_RET CRemoteAddress::Field(const char* name, CString& value) { return m_Format.Field(m_strAddress, name, value); }
EDF_RET CRemoteAddress::Field(int number, CString& value) { return m_Format.Field(m_strAddress, number, value); }
EDF_RET CRemoteAddress::Field(int number, int* keywordIndex)
{
    return m_Format.Field(m_strAddress, number, keywordIndex);
}

namespace {

// The value of a stepped field after one step, at least as wide as the field.
CString SteppedValue(const CEDFField& field, const CString& value)
{
    CString next;
    if (field.m_nWidth == -1) {
        // A variable field is written without padding and may grow: 9 with a step of 1 becomes 10.
        next.Format("%d", static_cast<int>(std::atol(value) + field.m_nStep));
        return next;
    }
    switch (field.m_nRadix) {
    case 16: {
        // Added in 64 bits so that the sum cannot overflow: 7FFFFFFF with a step of 1 becomes
        // 80000000.
        const long long stepped = static_cast<long long>(HexToLong(value)) + field.m_nStep;
        next.Format("%.*X", field.m_nWidth, static_cast<unsigned>(stepped));
        break;
    }
    case 8: {
        const long long stepped = static_cast<long long>(OctalToLong(value)) + field.m_nStep;
        next.Format("%.*o", field.m_nWidth, static_cast<unsigned>(stepped));
        break;
    }
    // The precision pads with zeros but never cuts: at width 3, 017 plus 1 gives 018, and 999 plus
    // 1 gives the four digits 1000.
    default: next.Format("%.*d", field.m_nWidth, static_cast<int>(std::atol(value) + field.m_nStep)); break;
    }
    return next;
}

}  // namespace

// Rebuilds the address piece by piece, copying literals and unstepped fields and stepping the
// others. With a step of 1, D017 becomes D018. The new value is not checked against the field's
// ranges here; next.Validate() does that.
EDF_RET CRemoteAddress::GetNextAddress(CRemoteAddress& next)
{
    CEDFFormat& format = m_Format;
    if (!format.m_bParsed)
        format.ValidateFormat();
    const CString& skeleton = format.m_strSkeleton;
    CString built;
    int position = 0;
    int fieldNumber = 1;
    for (int i = 0; i < skeleton.GetLength(); ++i) {
        if (skeleton[i] == 'F') {
            CString value;
            EDF_RET result = format.ExtractValue(fieldNumber, m_strAddress, position, value, nullptr);
            if (result != EDF_OK)
                return result;
            const CEDFField* field = format.FindField(fieldNumber);
            built += field->m_bStepped ? SteppedValue(*field, value) : value;
            // Moves by the length of the old value, since the stepped one in `built` may be
            // longer.
            position += value.GetLength();
            ++fieldNumber;
            continue;
        }
        const char literal = skeleton[++i];
        if (position >= m_strAddress.GetLength() || m_strAddress[position] != literal)
            return EDF_LITERAL_MISMATCH;
        built += literal;
        ++position;
    }
    // The result is assembled in a copy, so `next` may be this object itself, and after an error
    // it is still unchanged.
    CRemoteAddress copy(*this);
    copy.m_strAddress = built;
    next = copy;
    return EDF_OK;
}

// Appends the field values in number order; literals give no bytes and `bytes` is not cleared
// first. With device format U2 the address D300 adds 2C 01. After an error the bytes of earlier
// fields remain, so a caller should use them only on EDF_OK.
EDF_RET CRemoteAddress::Compress(CByteArray& bytes)
{
    if (!m_Format.m_bParsed)
        m_Format.ValidateFormat();
    EDF_RET status = EDF_OK;
    const int count = m_Format.GetFieldCount();
    for (int n = 1; n <= count; ++n) {
        const CEDFField* field = m_Format.FindField(n);
        if (!field)
            return EDF_FAILED;
        const bool keyword = field->m_cType == 'T';
        const int size = field->m_nDeviceSize;
        if (size != 1 && size != 2 && size != 4) {
            // A field without a usable device size is left out and the later ones are still
            // packed, but the failure is remembered for the return value.
            status = EDF_FAILED;
            continue;
        }
        // An address that does not fit its pattern has no bytes to give.
        CString value;
        int index = -1;
        EDF_RET result = keyword ? Field(n, &index) : Field(n, value);
        if (result != EDF_OK)
            return result;
        if (keyword) {
            if (size == 1)
                bytes.Add(static_cast<BYTE>(index));
            continue;
        }
        const LONG number = size == 4 && field->m_nRadix == 10 ? static_cast<LONG>(std::atol(value))
                                                               : ConvertByRadix(value, field->m_nRadix);
        AppendLittleEndian(bytes, static_cast<DWORD>(number), size);
    }
    return status;
}

void CRemoteAddress::Serialize(CArchive& ar)
{
    m_Base.Serialize(ar);
    if (ar.IsStoring()) {
        // Loading must read these two values in the same order. The device format is not written
        // here, so a loaded object applies the one it already has.
        ar << m_Format.m_strFormat << static_cast<LONG>(m_bAutoIncrement);
        return;
    }
    CString format;
    LONG autoIncrement = 0;
    ar >> format >> autoIncrement;
    m_Format.SetFormat(format);
    m_bAutoIncrement = autoIncrement;
    // Compiles the loaded pattern and works out m_bAutoIncrement afresh, replacing the stored
    // flag; that flag still has to be read to keep the archive in step.
    Validate();
}
