// The external address syntax: CEDFFormat compiles an address pattern into fields and
// literals; CRemoteAddress is one address text bound to its pattern.
#pragma once

#include "toolmere/KSObject.h"

#include <map>
#include <memory>
#include <vector>

// Results of the address operations; GetErrorString gives the number as text.
enum EDF_RET : LONG {
    EDF_OK = 0,
    EDF_NO_KEYWORD = 2,       // no keyword of a variable-width keyword field starts here
    EDF_NO_SUCH_NAME = 8,
    EDF_NO_SUCH_NUMBER = 9,
    EDF_NOT_A_NUMBER = 10,    // a value tested against ranges is not a number of the field's radix
    EDF_NOT_A_KEYWORD = 11,   // a fixed-width keyword field holds none of its keywords
    EDF_OUT_OF_RANGE = 12,
    EDF_TOO_SHORT = 13,
    EDF_TRAILING_TEXT = 14,   // characters left after the last field or literal
    EDF_LITERAL_MISMATCH = 15,
    EDF_FAILED = 999,         // a field of unknown type, or an address that cannot be packed
};

// A keyword of a keyword field, or one range (low, high) of a numeric field.
class CEDFItem : public CKSObject {
public:
    CEDFItem() : CKSObject(1) {}
    CEDFItem(const CString& first, const CString& second) : CKSObject(1), m_strFirst(first), m_strSecond(second) {}

    CString m_strFirst;
    CString m_strSecond;  // empty for a keyword
};

// One field of a compiled pattern.
class CEDFField : public CKSObject {
public:
    CEDFField() : CKSObject(1) {}
    CEDFField(const CEDFField& other);
    CEDFField& operator=(const CEDFField&) = delete;

    char m_cType = 'X';  // 'N' numeric, 'T' keyword list
    int m_nWidth = 0;    // 0 when none was given, -1 for a variable width
    CString m_strName;
    int m_nRadix = 10;
    int m_nNumber = 0;
    std::vector<std::unique_ptr<CEDFItem>> m_Items;
    BOOL m_bStepped = FALSE;
    int m_nStep = 0;
    BOOL m_bFree = FALSE;
    BOOL m_bCaseSensitive = TRUE;
    int m_nDeviceSize = 0;
    BOOL m_bDeviceSigned = FALSE;
};

class CEDFFormat {
public:
    CEDFFormat();
    CEDFFormat(const char* format, const char* deviceFormat);
    CEDFFormat(const CEDFFormat& other);
    ~CEDFFormat();
    CEDFFormat& operator=(const CEDFFormat& other);

    // Compiles the format text; always 0.
    int ValidateFormat();
    // Compiles when needed, then checks the whole address.
    EDF_RET Validate(const char* address);

    EDF_RET Field(const char* address, const char* name, CString& value);
    EDF_RET Field(const char* address, int number, CString& value);
    EDF_RET Field(const char* address, int number, int* keywordIndex);

    void DeleteFields();
    CString GetErrorString(EDF_RET code) const;
    int GetFieldInError(const char*) const { return 0; }
    void Serialize(CArchive&) {}

    const CString& GetFormat() const { return m_strFormat; }
    void SetFormat(const CString& format);
    const CString& GetDeviceFormat() const { return m_strDeviceFormat; }
    const CString& GetSkeleton() const { return m_strSkeleton; }
    BOOL IsParsed() const { return m_bParsed; }
    int GetFieldCount() const { return static_cast<int>(m_Fields.size()); }
    // The field of that number or name, or null.
    const CEDFField* FindField(int number) const;
    const CEDFField* FindField(const char* name) const;

private:
    friend class CEDFParser;
    friend class CRemoteAddress;

    void Parse();
    void AddField(std::unique_ptr<CEDFField> field, int& fieldCounter);
    void ApplyDeviceFormat();
    // Walks the address up to field `number` and extracts it.
    EDF_RET FieldAt(const char* address, int number, CString& value, int* keywordIndex);
    EDF_RET ExtractValue(int number, const CString& address, int position, CString& value, int* keywordIndex) const;
    EDF_RET ExtractFixed(const CEDFField& field, const CString& address, int position, CString& value,
                         int* keywordIndex) const;
    EDF_RET ExtractVariable(const CEDFField& field, const CString& address, int position, CString& value,
                            int* keywordIndex) const;
    EDF_RET CheckRange(const CEDFField& field, const CString& value) const;

    CString m_strFormat;
    int m_nWord = 1;
    std::map<CString, std::unique_ptr<CEDFField>> m_Fields;
    CString m_strSkeleton;
    CString m_strDeviceFormat;
    BOOL m_bParsed = FALSE;
};

class CRemoteAddress {
public:
    CRemoteAddress();
    CRemoteAddress(const char* address, const char* format, const char* deviceFormat);
    CRemoteAddress(const CRemoteAddress& other) = default;
    CRemoteAddress& operator=(const CRemoteAddress& other);
    ~CRemoteAddress() = default;

    void SetAddress(CString address) { m_strAddress = address; }
    const CString& GetAddress() const { return m_strAddress; }
    CEDFFormat& GetFormat() { return m_Format; }

    EDF_RET Validate();
    EDF_RET Field(const char* name, CString& value);
    EDF_RET Field(int number, CString& value);
    EDF_RET Field(int number, int* keywordIndex);
    BOOL IsAutoIncrementable() const { return m_bAutoIncrement; }
    int GetFieldInError() const { return 0; }
    CString GetErrorString(EDF_RET code) const { return m_Format.GetErrorString(code); }

    EDF_RET GetNextAddress(CRemoteAddress& next);
    // Appends the address packed by the device format to `bytes`.
    EDF_RET Compress(CByteArray& bytes);

    void Serialize(CArchive& ar);

private:
    CString m_strAddress;
    CKSObject m_Base{1};
    CEDFFormat m_Format;
    BOOL m_bAutoIncrement = FALSE;
};
