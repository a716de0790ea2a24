// CTableDriverInfo: a driver whose tables are a fixed list of rows, each named by
// a prefix of letters that the offset digits follow ("D012", "HR00001", "STW0").
// It builds the tables of the current model from the rows, finds the table of an
// address by its prefix, keeps the driver's texts, models, device address and
// property object, and offers the byte forms most of these drivers share.
#pragma once

#include "DriverInfoBase.h"

#include <map>
#include <optional>
#include <span>

// A driver library that exports its whole class, for other libraries to build on.
#define KS_DRIVER_CLASS_EXPORT __attribute__((visibility("default")))

// The two address texts every driver carries in its own string table.
inline constexpr const char kDriverTooShortText[] =
    "The external address is too short, at least %d characters are needed to determin the table type";
inline constexpr const char kDriverTableNotValidText[] = "The table %s is not valid on the device %s";

// Bit m set: a table of model m. Drivers without models use every bit, so their
// tables stand whatever index the device settings hold.
inline constexpr unsigned kAllModels = ~0u;
constexpr unsigned ModelsOf(std::initializer_list<int> models)
{
    unsigned bits = 0;
    for (int m : models)
        bits |= 1u << m;
    return bits;
}

// One table of the driver.
struct SDriverTable {
    const char* prefix;        // the letters that begin its addresses
    UINT name;                 // string ids of its name and description
    UINT description;
    LONG first;                // offsets first..last, inclusive
    LONG last;
    LONG digits;               // digits of a written offset
    ProtocolBaseUnit unit;
    LONG maxBlock;
    bool readOnly;
    const char* bitDelimiter;  // "" when bit addressing is not offered
    BYTE code;                 // the table's code in the byte form
    unsigned models = kAllModels;
    LocationRadix radix = RADIX_DECIMAL;
    LONG shortest = 1;
    bool writeOnly = false;
    const char* readOnlyRanges = nullptr;  // "1-3, 17": offsets of the table that only read
    const char* excludedRanges = nullptr;  // offsets the device lacks inside first..last
};

// A device address form: range, digits and number base.
struct SDeviceAddressForm {
    LONG first;
    LONG last;
    LONG digits;
    LocationRadix radix = RADIX_DECIMAL;
    LONG shortest = 1;
};

// What a driver states once about itself.
struct SDriverForm {
    HINSTANCE strings;                 // the driver's own string table
    std::span<const SDriverTable> tables;
    UINT tooShort;                     // string ids of the two address texts
    UINT notValid;
    UINT firstModel = 0;               // string ids firstModel.. of the model names
    int modelCount = 0;
    bool startOnFirstModel = true;     // the constructor sets model 1 and its name
    bool warningsAtStart = true;       // the constructor fills the warning matrix
    std::optional<SDeviceAddressForm> deviceAddress;  // none: the base's 1 to 255
    bool upperCase = true;             // addresses are read in upper case
};

class CTableDriverInfo : public CDriverInfoBase {
public:
    void EnumeratePLCModels(CStringArray& models) override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // The usual three bytes (PackCheckedAddress); the model argument plays no part.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    // A property object travels ahead of the device settings, in archives, string
    // lists and packed bytes; bytes that do not read leave it as it was.
    void SerializeProperties(CArchive& ar) override;
    void AddProperties(CPropertiesArray& properties) override;
    bool DumpToStringList(CStringList& list) override;
    bool UpdateFromStringList(CStringList* list) override;
    bool UnPackProperties(CByteArray* bytes) override;

protected:
    explicit CTableDriverInfo(const SDriverForm& form);

    // The rest of construction, called by the driver's own constructor once its
    // members exist: the first model, device address, tables, warnings, then the
    // page of the property object (when given) on the device sheet.
    void Start(CKSProperties* protocolProperties = nullptr);

    // The tables of the driver's order that belong to `model`, appended.
    void AppendTables(int model);

    // The common form: the shortest prefix first; when the letters read so far
    // only begin longer prefixes, those need all their letters.
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;
    bool UpperCaseAddresses() const override { return m_Form.upperCase; }

    // The row of a table by name: the current model's first, else any model's.
    const SDriverTable* RowOf(const CString& table) const;
    // The row of the current model whose prefix is `prefix`; null when none.
    const SDriverTable* RowOfPrefix(const CString& prefix) const;
    // As RowOfPrefix, else the row of any model with that prefix.
    const SDriverTable* RowOfAnyModel(const CString& prefix) const;
    const CString& Text(UINT id) const;
    CString DriverText(UINT id) const { return DriverString(m_Form.strings, id); }

    // Sets the warning matrix to N x N for the driver's N models, row after row.
    void SetWarningMatrix(std::initializer_list<WORD> matrix);

    // ---- byte forms ----
    // The three bytes of an address this driver accepts: its table's code and the
    // written offset read as a decimal number, low byte first. False, with the
    // bytes left as they were, for an address it refuses.
    bool PackCheckedAddress(const char* address, CByteArray& bytes);
    // The three bytes most drivers send: table code, value low byte first.
    static void PackCodeAndValue(CByteArray& bytes, BYTE code, long value);
    // The code of the first `length` characters (in upper case) among the current
    // model's prefixes; `otherwise` when none has them.
    BYTE CodeOfPrefix(const CString& text, int length, BYTE otherwise) const;

    const SDriverForm m_Form;

private:
    bool CurrentModelHas(const SDriverTable& row) const;
    static bool ModelHas(const SDriverTable& row, int model);
    int ShortestPrefix() const;

    // The driver's texts, loaded once: table names and descriptions by id, and the
    // two address texts.
    std::map<UINT, CString> m_Texts;
    CString m_strTooShort;
    CString m_strNotValid;
    CKSProperties* m_pProtocolProperties = nullptr;
};

// The decimal number that the characters of `text` from `from` on begin with (at
// most `count` of them, all when negative), as the panel reads them: leading
// blanks and a sign are taken, the first other character ends it, none gives 0.
// A number too long for a long stops at the largest one instead of overflowing.
long DecimalAt(const CString& text, int from, int count = -1);
