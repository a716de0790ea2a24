// The DAO constants and the plain description structures (field, index, index field,
// error) that the database library fills and reads.
#pragma once

#include "afx/afx.h"

#include <vector>

// Recordset types and options.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
// Read once from first to last: no positions, no moving back, no updates.
constexpr int dbOpenForwardOnly = 8;
constexpr int AFX_DAO_USE_DEFAULT_TYPE = -1;
constexpr int dbDenyWrite = 1;
constexpr int dbDenyRead = 2;
constexpr int dbReadOnly = 4;
constexpr int dbFailOnError = 128;

// Field types.
constexpr short dbBoolean = 1;
constexpr short dbByte = 2;
constexpr short dbInteger = 3;
constexpr short dbLong = 4;
constexpr short dbCurrency = 5;
constexpr short dbSingle = 6;
constexpr short dbDouble = 7;
constexpr short dbDate = 8;
constexpr short dbText = 10;
constexpr short dbLongBinary = 11;
constexpr short dbMemo = 12;

// How much of a description GetFieldInfo / GetIndexInfo fill.
constexpr DWORD AFX_DAO_PRIMARY_INFO = 0x1;
constexpr DWORD AFX_DAO_SECONDARY_INFO = 0x2;
constexpr DWORD AFX_DAO_ALL_INFO = 0x3;

// The locale string of a new database (the text columns compare without regard
// to case whatever is given here).
constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

struct CDaoFieldInfo {
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    BOOL m_bRequired = FALSE;
    BOOL m_bAllowZeroLength = FALSE;
    long m_lCollatingOrder = 0;
    CString m_strForeignName;
    CString m_strSourceField;
    CString m_strSourceTable;
    CString m_strValidationRule;
    CString m_strValidationText;
    CString m_strDefaultValue;
};

struct CDaoIndexFieldInfo {
    CString m_strName;
    BOOL m_bDescending = FALSE;
};

// An index: its fields are m_nFields entries from m_pFieldInfos. The description
// keeps its own copy of the entries it was given, so it stays valid when the array
// it was built from grows or goes away.
struct CDaoIndexInfo {
    CString m_strName;
    CDaoIndexFieldInfo* m_pFieldInfos = nullptr;
    short m_nFields = 0;
    BOOL m_bPrimary = FALSE;
    BOOL m_bUnique = FALSE;
    BOOL m_bClustered = FALSE;
    BOOL m_bIgnoreNulls = FALSE;
    BOOL m_bRequired = FALSE;
    BOOL m_bForeign = FALSE;
    long m_lDistinctCount = 0;

    CDaoIndexInfo() = default;
    CDaoIndexInfo(const CDaoIndexInfo& other) { *this = other; }
    CDaoIndexInfo& operator=(const CDaoIndexInfo& other)
    {
        if (this == &other)
            return *this;
        m_strName = other.m_strName;
        m_bPrimary = other.m_bPrimary;
        m_bUnique = other.m_bUnique;
        m_bClustered = other.m_bClustered;
        m_bIgnoreNulls = other.m_bIgnoreNulls;
        m_bRequired = other.m_bRequired;
        m_bForeign = other.m_bForeign;
        m_lDistinctCount = other.m_lDistinctCount;
        SetFields(other.m_pFieldInfos, other.m_nFields);
        return *this;
    }
    // Copies `count` entries starting at `fields`.
    void SetFields(const CDaoIndexFieldInfo* fields, int count)
    {
        m_ownFields.assign(fields, fields + (fields && count > 0 ? count : 0));
        m_nFields = static_cast<short>(m_ownFields.size());
        m_pFieldInfos = m_ownFields.empty() ? nullptr : m_ownFields.data();
    }

private:
    std::vector<CDaoIndexFieldInfo> m_ownFields;
};

struct CDaoTableDefInfo {
    CString m_strName;
    BOOL m_bUpdatable = TRUE;
    long m_lAttributes = 0;
    long m_lRecordCount = 0;
};

struct CDaoErrorInfo {
    LONG m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    LONG m_lHelpContext = 0;
};
