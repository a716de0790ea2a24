// A compiled script's symbols: CKSSymbols (one variable, text value or reference
// to another record) and CKSSymbolTable, the name-keyed table that owns them.
#pragma once

#include "database/KSRecord.h"

class CKSSymbols : public CKSObject {
    DECLARE_SERIAL(CKSSymbols)
public:
    // Symbol kinds (m_Kind); 4 to 9 follow the parameter letters A to F.
    enum EKind : DWORD {
        eText = 1,
        eScript = 2,
        ePoint = 3,
        eBool = 4,
        eByte = 5,
        eInteger = 6,
        eLong = 7,
        eSingle = 8,
        eString = 9,
        eScreen = 10,
        eRecipe = 11,
        eNoBlocking = 12,
    };

    CKSSymbols() = default;
    CKSSymbols(const char* name, const char* value);

    // Bytes of variable space the symbol needs on the panel.
    int GetPackSize() const;
    // Replaces the escape sequences \r \f \n \t \" in `text`; a lone backslash
    // left over becomes a double quote.
    static void expand(CString& text);
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    void Serialize(CArchive& ar) override;

    void Active() { m_bActive = 1; }
    void NotActive() { m_bActive = 0; }
    void Show() {}

    DWORD m_bActive = 0;
    CString m_Name;
    CString m_Value;
    DWORD m_Aux1 = 0;
    DWORD m_Attribute = 0;
    DWORD m_Kind = 0;
    DWORD m_bArray = 0;
    LONG m_UpperBound = 0;
    DWORD m_Aux2 = 0;
    DWORD m_ParamIndex = 0;
};

class CKSSymbolTable : public CKSObject {
    DECLARE_SERIAL(CKSSymbolTable)
public:
    CKSSymbolTable() = default;
    CKSSymbolTable(const CKSSymbolTable&) = delete;
    CKSSymbolTable& operator=(const CKSSymbolTable&) = delete;
    ~CKSSymbolTable() override { CleanupTable(); }

    // Deletes every symbol and empties the table.
    void CleanupTable();
    void ShowTable();
    void Serialize(CArchive& ar) override;

    // Adds `symbol` under its name; the table owns it (a symbol it replaces is
    // deleted).
    void Add(CKSSymbols* symbol);
    CKSSymbols* Lookup(const char* name) const;

    // Name -> CKSSymbols*, iterated in name order so that every archive and every
    // packed script made from the same table is the same.
    CMapStringToOb m_Table;
};
