// The drive driver and its library's exports.
#include "OssaretInfo.h"

#include "OssaretStrings.h"
#include "drivers/common/DriverRegistration.h"

#include <cstdlib>
#include <cstring>

namespace {

// Describes the function-code tables of five drive models and turns an address such as "F07" into
// its table, or into a group byte and a number byte. The constructor selects model 1 and builds
// its tables, and TableInfo builds them anew from the kTables rows of the current model. Address
// parsing and packing search those same rows by prefix letter rather than the built tables, so
// packing can serve a model other than the current one.
const SDriverProtocolEntry kOssaretProtocols[] = {
    {"Ossaret", "Ossaret Drives", "Ossaret Drives.dll", "Ossaret.dll", "Ossaret", "Ossaret Drives", 5, "Serial", "Master", true},
};

// Prefix letters in the order of the table-name texts, and in function-code group order.
const char kTablePrefixes[] = "FECPHAoSMXJywxzbrdU";
// The position of a letter is the group byte that is sent. It differs from the name order because
// X stands after z: X is 9 in kTablePrefixes but 14 here, and J is 10 there but 9 here. From b
// onwards both orders agree.
const char kGroupPrefixes[] = "FECPHAoSMJywxzXbrdU";

// One table on one model, with models counted from 1. The two range fields are text, with commas
// between ranges and a dash between the ends of one; an empty text adds none. The readOnly flag
// covers the whole table, while readOnlyRanges covers parts of a writable one, such as 31-39 in H
// on model 1.
struct STableRow {
    int model;
    char prefix;
    LONG first;
    LONG last;
    bool readOnly;
    const char* readOnlyRanges;
    const char* excludedRanges;
};

// Each model's tables in list order; ranges in the order they are added, overlaps kept.
const STableRow kTables[] = {
    // model 1
    {1, 'F', 0, 42, false, "", "19, 28-29, 32, 37-39"},
    {1, 'E', 1, 47, false, "", "18-19, 26-29, 38-39"},
    {1, 'C', 1, 33, false, "", "29"},
    {1, 'P', 1, 9, false, "", ""},
    {1, 'H', 3, 39, false, "31-39", "17, 29"},
    {1, 'A', 1, 18, false, "", ""},
    {1, 'o', 1, 29, false, "", ""},
    {1, 'S', 1, 12, false, "", "2-4"},
    {1, 'M', 1, 48, true, "", "2-4, 22, 28-30"},
    {1, 'X', 1, 1, false, "", ""},
    // model 2
    {2, 'F', 0, 42, false, "", "19, 26-28, 32, 37-39"},
    {2, 'E', 1, 42, false, "", "6-9, 12-15, 18-19, 22-28, 36-39"},
    {2, 'C', 1, 33, false, "", "20, 23-29"},
    {2, 'P', 1, 10, false, "", ""},
    {2, 'H', 1, 46, false, "1-2, 40-46", "8, 15-19, 29"},
    {2, 'A', 1, 19, false, "", ""},
    {2, 'o', 0, 0, false, "", ""},
    {2, 'S', 1, 11, false, "", "2-4, 7"},
    {2, 'M', 1, 48, true, "", "2-4, 6, 22, 27-45, 47"},
    {2, 'X', 1, 1, false, "", ""},
    // model 3
    {3, 'F', 0, 51, false, "", "6, 13, 17, 19, 24, 28-29, 32-36, 38-42, 45-49"},
    {3, 'E', 1, 99, false, "", "4-9, 12-19, 21-26, 28-30, 32-33, 36-38, 42, 44, 49, 51, 53-59, 63-97"},
    {3, 'C', 1, 53, false, "", "12-19, 22-29, 31, 35-36, 40-49, 53"},
    {3, 'P', 1, 99, false, "", "1, 4-8, 10-98"},
    {3, 'H', 1, 99, false, "", "1-2, 8-11, 13-25, 28-29, 31-41, 44-49, 52-53, 55-63, 65-68, 72-79, 81-94, 99"},
    {3, 'J', 1, 92, false, "", "7-92"},
    {3, 'y', 1, 99, false, "", "11-98"},
    {3, 'S', 1, 14, false, "", "2-4, 7, 10-12"},
    {3, 'M', 1, 73, true, "", "2-4, 7-8, 22, 28-30, 33-34, 44, 51-61, 63-67, 72-73"},
    {3, 'w', 1, 96, true, "", "7-8, 13-16, 22-26, 30-39, 47-69, 72, 79-82, 85-86, 88, 90-96"},
    {3, 'x', 0, 74, true, "", "3-4, 8-9, 13-14, 18-19, 23, 29, 35-59, 63, 69"},
    {3, 'z', 0, 64, true, "", "3, 9, 15-49, 53, 59"},
    {3, 'X', 1, 8, false, "", ""},
    // model 4
    {4, 'F', 0, 51, false, "", "13, 17, 19, 28, 32, 34-36, 38, 45-49"},
    {4, 'E', 1, 99, false, "", "6-9, 12-15, 18-19, 22-26, 28, 33, 36, 44, 49, 53-58, 60, 64, 66-97"},
    {4, 'C', 1, 53, false, "", "22-29, 40, 45-49"},
    {4, 'P', 1, 99, false, "", "13-98"},
    {4, 'H', 1, 99, false, "", "1-2, 10, 15-25, 29, 31-41, 46, 55, 57-60, 62, 65-67, 72-75, 77-79, 81-88, 92-93"},
    {4, 'A', 1, 46, false, "", "27-38, 42-44"},
    {4, 'J', 1, 92, false, "", "7-9, 14-17, 20-55, 89"},
    {4, 'y', 1, 99, false, "", "21-97"},
    {4, 'S', 1, 14, false, "", "2-4, 7"},
    {4, 'M', 1, 73, true, "", "2-4, 8, 22, 28-30, 34, 44, 51-53, 55-60, 61, 66-67"},
    {4, 'w', 1, 96, true, "", "15, 24-26, 33-39, 47, 50, 64-66, 69, 72, 80, 86, 88, 91-93"},
    {4, 'x', 0, 74, true, "", "4, 9, 14, 19, 29, 36-60, 69"},
    {4, 'z', 0, 64, true, "", "9, 15-49, 59"},
    {4, 'X', 1, 8, false, "", ""},
    // model 5
    {5, 'F', 0, 80, false, "", "13, 17, 19, 28, 33, 45-49, 53-79"},
    {5, 'E', 1, 99, false, "", "8-9, 18-19, 25-26, 28-29, 33, 39, 49, 53, 57-60, 66-77, 82-97"},
    {5, 'C', 1, 53, false, "", "21-29, 40, 46-49"},
    {5, 'P', 1, 99, false, "", "5, 24-52, 58-98"},
    {5, 'H', 3, 98, false, "", "10, 17-27, 19-25, 29, 31-41, 62, 83"},
    {5, 'A', 1, 57, false, "", "19, 38, 47"},
    {5, 'J', 1, 99, false, "", "14, 20, 23-55, 63-67, 73-94"},
    {5, 'y', 1, 99, false, "", "21-96"},
    {5, 'b', 1, 57, false, "", "19, 38, 47"},
    {5, 'r', 1, 57, false, "", "19, 38, 47"},
    {5, 'd', 1, 99, false, "", "5, 18-20, 26-31, 34-40, 42-50, 56-58, 60, 64-66, 71-98"},
    {5, 'U', 0, 91, false, "", "51-70, 26-80, 86-90"},
};

// Case matters, since x and X are different tables.
int NameIndex(char prefix)
{
    // strchr also finds the terminating zero, so without the check on '\0' an empty prefix would
    // give 19, one past the last name.
    const char* at = std::strchr(kTablePrefixes, prefix);
    return (prefix != '\0' && at) ? static_cast<int>(at - kTablePrefixes) : -1;
}

}  // namespace

KS_DRIVER_EXPORTS(COssaretInfo, kOssaretProtocols)

COssaretInfo::COssaretInfo()
{
    // The names must be loaded before TableInfo runs, which copies them into the tables. Index i
    // follows kTablePrefixes, so 9 is "X Table".
    for (int i = 0; i < kTableCount; ++i) {
        m_TableNames[i] = DriverString(OssaretStrings(), IDS_OSSARET_TABLE_NAME_FIRST + i);
        m_TableDescriptions[i] = DriverString(OssaretStrings(), IDS_OSSARET_TABLE_DESC_FIRST + i);
    }
    // Index and name must describe the same model, and the index must be set before TableInfo,
    // which picks its rows by it. These calls stand here because a base constructor could not
    // reach this class's overrides.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(OssaretStrings(), IDS_OSSARET_MODEL_FIRST);
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

void COssaretInfo::EnumeratePLCModels(CStringArray& models)
{
    // Text 100 + i names model i + 1, so the order of the list is the order of the model numbers.
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(OssaretStrings(), IDS_OSSARET_MODEL_FIRST + i));
}

// The values form a five by five matrix of model against model, symmetric and with zeros on the
// diagonal. A further model needs both a new row and a new column.
void COssaretInfo::ModelChangeWarnings()
{
    // Models 1 and 2 share their tables closely enough to change without a warning.
    SetModelWarnings({
        0, 0, 6, 6, 6,
        0, 0, 6, 6, 6,
        6, 6, 0, 6, 6,
        6, 6, 6, 0, 6,
        6, 6, 6, 6, 0,
    });
}

void COssaretInfo::DeviceAddressInfo()
{
    m_DeviceAddress = CKSLocation(TableOffsetRange{1, 31}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
}

void COssaretInfo::TableInfo()
{
    // The tables of the previous model must go first, or a change of model would leave both sets
    // in the list.
    DestroyTableDefinitions();
    const KSLocationDescriptor form{1, RADIX_DECIMAL, 2, 1};
    for (const STableRow& row : kTables) {
        if (row.model != GetPLCModelIndex())
            continue;
        // Every prefix used in kTables must also stand in kTablePrefixes, because the index is
        // used without a check for -1.
        int i = NameIndex(row.prefix);
        CTableDefinition* table = AddTable(m_TableNames[i], m_TableDescriptions[i], TableOffsetRange{row.first, row.last}, form);
        table->m_eBaseUnit = ProtocolBaseUnit::DoubleWord;
        table->m_nMaxBlockSize = 1;
        table->m_strBitOffsetDelimiter = CString(".");
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        // For H on model 2, "1-2, 40-46" adds the two ranges 1 to 2 and 40 to 46.
        ForEachRange(row.readOnlyRanges, [table](LONG first, LONG last) { table->AddReadOnlyRange(first, last); });
        ForEachRange(row.excludedRanges, [table](LONG first, LONG last) { table->AddExcludedRange(first, last); });
    }
}

// Reads only the constant rows, so asking about another model rebuilds nothing. 'A' gives 5 on
// model 1 and -1 on model 3, which has no A table.
int COssaretInfo::TableIndexOnModel(char prefix, int model)
{
    for (const STableRow& row : kTables) {
        if (row.model == model && row.prefix == prefix)
            return NameIndex(prefix);
    }
    return -1;
}

bool COssaretInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    // Set before the length check because the error text also quotes it; a null address is
    // reported as too short.
    prefixLength = 1;
    if (!address || address->GetLength() < prefixLength) {
        error.Format(DriverString(OssaretStrings(), IDS_OSSARET_TOO_SHORT), prefixLength);
        return false;
    }
    char prefix = address->GetAt(0);
    int i = TableIndexOnModel(prefix, GetPLCModelIndex());
    if (i < 0) {
        error.Format(DriverString(OssaretStrings(), IDS_OSSARET_TABLE_NOT_VALID), address->Left(prefixLength).GetString(),
                     GetModelName().GetString());
        return false;
    }
    // The result is the full name, such as "F Table", whose first letter TablePrefix takes to form
    // an address again.
    table = m_TableNames[i];
    return true;
}

void COssaretInfo::CompressAddress(const char* address, CByteArray& bytes, int model)
{
    const char* text = address ? address : "";
    BYTE group = 0;
    // The row check comes first so that strchr is asked only for letters used in kTables; each of
    // these must therefore be in kGroupPrefixes too. On model 3, "X08" gives 14 and 8. A letter
    // the model lacks gives 0, the same byte as F.
    if (text[0] != '\0' && TableIndexOnModel(text[0], model) >= 0)
        group = static_cast<BYTE>(std::strchr(kGroupPrefixes, text[0]) - kGroupPrefixes);
    // strtol rather than atoi: a number too long for an int must not be undefined.
    long number = text[0] != '\0' ? std::strtol(text + 1, nullptr, 10) : 0;
    // Callers may pass the same array again, so the old bytes are dropped before the two new ones
    // are added.
    bytes.RemoveAll();
    bytes.Add(group);
    // Only the low byte is sent: 300 becomes 44.
    bytes.Add(static_cast<BYTE>(static_cast<unsigned long>(number) & 0xFF));
}
