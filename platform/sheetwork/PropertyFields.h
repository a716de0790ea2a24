// Field exchange of the settings objects: each object names its members once, in
// archive order, and the archive, the string-list dump and the string-list update
// all walk that one description.
#pragma once

#include "afx/afx.h"

#include <type_traits>

class CPropertyFieldVisitor {
public:
    virtual ~CPropertyFieldVisitor() = default;

    virtual void Field(const char* name, BYTE& value) = 0;
    virtual void Field(const char* name, WORD& value) = 0;
    virtual void Field(const char* name, LONG& value) = 0;
    virtual void Field(const char* name, DWORD& value) = 0;
    virtual void Field(const char* name, ULONGLONG& value) = 0;
    virtual void Field(const char* name, CString& value) = 0;
    virtual void Field(const char* name, CByteArray& value) = 0;
    virtual void Field(const char* name, CWordArray& value) = 0;
    virtual void Field(const char* name, CDWordArray& value) = 0;

    // Enumerations travel as 32-bit values.
    template <class E>
    void Enum(const char* name, E& value)
    {
        static_assert(std::is_enum_v<E>);
        DWORD raw = static_cast<DWORD>(value);
        Field(name, raw);
        value = static_cast<E>(raw);
    }
};

// Archive forms: BYTE 1 byte, WORD 2 bytes, LONG/DWORD 4, ULONGLONG 8, strings and arrays in the
// class library's forms.
class CArchiveFieldVisitor : public CPropertyFieldVisitor {
public:
    explicit CArchiveFieldVisitor(CArchive& ar) : m_ar(ar) {}
    void Field(const char*, BYTE& value) override { Exchange(value); }
    void Field(const char*, WORD& value) override { Exchange(value); }
    void Field(const char*, LONG& value) override { Exchange(value); }
    void Field(const char*, DWORD& value) override { Exchange(value); }
    void Field(const char*, ULONGLONG& value) override { Exchange(value); }
    void Field(const char*, CString& value) override { Exchange(value); }
    void Field(const char*, CByteArray& value) override { value.Serialize(m_ar); }
    void Field(const char*, CWordArray& value) override { value.Serialize(m_ar); }
    void Field(const char*, CDWordArray& value) override { value.Serialize(m_ar); }

private:
    template <class T>
    void Exchange(T& value)
    {
        if (m_ar.IsStoring())
            m_ar << value;
        else
            m_ar >> value;
    }
    CArchive& m_ar;
};

// Writes "Name=value" lines; names may carry a prefix (poll items).
class CDumpFieldVisitor : public CPropertyFieldVisitor {
public:
    CDumpFieldVisitor(CStringList& list, CString prefix = CString()) : m_list(list), m_prefix(std::move(prefix)) {}
    void Field(const char* name, BYTE& value) override;
    void Field(const char* name, WORD& value) override;
    void Field(const char* name, LONG& value) override;
    void Field(const char* name, DWORD& value) override;
    void Field(const char* name, ULONGLONG& value) override;
    void Field(const char* name, CString& value) override;
    void Field(const char* name, CByteArray& value) override;
    void Field(const char* name, CWordArray& value) override;
    void Field(const char* name, CDWordArray& value) override;

private:
    void Add(const char* name, const CString& text);
    CStringList& m_list;
    CString m_prefix;
};

// Reads the lines a CDumpFieldVisitor wrote. With apply false it only checks that
// every line present parses, so that a bad list changes nothing; a member without
// a line keeps its value.
class CUpdateFieldVisitor : public CPropertyFieldVisitor {
public:
    CUpdateFieldVisitor(const CStringList& list, bool apply, CString prefix = CString())
        : m_list(list), m_apply(apply), m_prefix(std::move(prefix)) {}
    bool Ok() const { return m_ok; }

    void Field(const char* name, BYTE& value) override;
    void Field(const char* name, WORD& value) override;
    void Field(const char* name, LONG& value) override;
    void Field(const char* name, DWORD& value) override;
    void Field(const char* name, ULONGLONG& value) override;
    void Field(const char* name, CString& value) override;
    void Field(const char* name, CByteArray& value) override;
    void Field(const char* name, CWordArray& value) override;
    void Field(const char* name, CDWordArray& value) override;

private:
    template <class Array>
    void NumberList(const char* name, Array& value);
    bool Find(const char* name, CString& text) const;
    template <class T, class Parse>
    void Take(const char* name, T& value, Parse parse);

    const CStringList& m_list;
    bool m_apply;
    CString m_prefix;
    bool m_ok = true;
};
