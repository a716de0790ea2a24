// CDaoTableDef: the description of one table (its columns and indexes), opened
// from the file or built and appended as a new table.
#pragma once

#include "DaoDatabase.h"

#include <vector>

class CDaoTableDef : public CObject {
    DECLARE_DYNAMIC(CDaoTableDef)
public:
    explicit CDaoTableDef(CDaoDatabase* pDatabase);
    ~CDaoTableDef() override = default;

    // 3265 when the table does not exist.
    virtual void Open(const char* lpszName);
    virtual void Create(const char* lpszName, long lAttributes = 0, const char* lpszSrcTable = nullptr,
                        const char* lpszConnect = nullptr);
    // Creates the table and its indexes in one step; 3010 when it already exists.
    virtual void Append();
    virtual void Close();
    BOOL IsOpen() const { return m_bOpen; }
    CString GetName() const { return m_strName; }

    void CreateField(CDaoFieldInfo& fieldinfo);
    void CreateField(const char* lpszName, short nType, long lSize, long lAttributes = 0);
    void CreateIndex(CDaoIndexInfo& indexinfo);
    // Of an open table: whether the file keeps the fields of `indexinfo` unique
    // (a unique index on exactly them), and, when not, makes the index. A table
    // whose rows already share such keys is left as it was: 3022, naming the
    // first keys that repeat.
    bool HasUniqueIndex(const CDaoIndexInfo& indexinfo) const;
    void RestoreUniqueIndex(const CDaoIndexInfo& indexinfo);

    short GetFieldCount() const { return static_cast<short>(m_fields.size()); }
    void GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetFieldInfo(const char* lpszName, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    short GetIndexCount() const { return static_cast<short>(m_indexes.size()); }
    void GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetIndexInfo(const char* lpszName, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;

    // The column number of a field (names compare without regard to case); -1 when absent.
    int FindField(const char* lpszName) const;
    int FindIndex(const char* lpszName) const;
    // The name of an index in the file: index names are qualified by their table,
    // because the file's index names share one name space.
    static CString QualifiedIndexName(const char* table, const char* index);

    CDaoDatabase* m_pDatabase;

private:
    void Load();

    CString m_strName;
    bool m_bOpen = false;
    bool m_bNew = false;
    std::vector<CDaoFieldInfo> m_fields;
    std::vector<CDaoIndexInfo> m_indexes;
};
