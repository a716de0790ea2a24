// CDaoTableDef over the file's schema: columns carry their declared type and text
// width ("TEXT(20)"), text columns compare without regard to case, and a primary
// index is a unique index named "<table>_<index>".
#include "DaoTableDef.h"

#include "DaoSql.h"

#include <cstdlib>
#include <string>

// Keeps one table's columns and indexes in memory, writes them out as SQL and reads them back from
// the SQLite schema. Open takes the definition from the shape the database object holds, or
// through Load when there is none. A new table goes through Create, CreateField, CreateIndex and
// finally Append, and m_bNew marks that path: fields and indexes are accepted only while it is
// set. Column types travel through ColumnDefinition and ParseDeclaredType, so a change to one
// needs a matching change to the other. RestoreUniqueIndex alters a table that already exists and
// then reopens it.
IMPLEMENT_DYNAMIC(CDaoTableDef, CObject)

namespace {
// Reads a declared type back into a DAO type and size.
void ParseDeclaredType(const CString& declared, CDaoFieldInfo& info)
{
    CString type = declared;
    type.MakeUpper();
    // Text types match by prefix because the width is part of the declaration; the plain numeric
    // types below must match in full.
    if (type.Left(4) == "TEXT" || type.Left(7) == "VARCHAR" || type.Left(4) == "CHAR") {
        info.m_nType = dbText;
        int open = type.Find('(');
        // For "TEXT(20)" the bracket is at 4, Mid(5) gives "20)" and atol stops at the bracket, so
        // the size is 20. Without a bracket the size is 255, the default that ColumnDefinition
        // uses too.
        info.m_lSize = open >= 0 ? std::atol(type.Mid(open + 1)) : 255;
    } else if (type.Left(4) == "BLOB") {
        info.m_nType = dbLongBinary;
        info.m_lSize = 0;
    } else if (type == "SMALLINT") {
        info.m_nType = dbInteger;
        info.m_lSize = 2;
    } else if (type == "REAL" || type == "DOUBLE" || type == "FLOAT") {
        info.m_nType = dbDouble;
        info.m_lSize = 8;
    } else if (type == "MEMO") {
        info.m_nType = dbMemo;
        info.m_lSize = 0;
    } else {
        // INTEGER lands here, as does every declaration not recognised above.
        info.m_nType = dbLong;
        info.m_lSize = 4;
    }
}

std::string ColumnDefinition(const CDaoFieldInfo& field)
{
    std::string name = DaoQuoteIdentifier(field.m_strName);
    switch (field.m_nType) {
    case dbText: {
        // A size of zero or less means that no width was given.
        long size = field.m_lSize > 0 ? field.m_lSize : 255;
        // Casting to BLOB makes length() count bytes instead of characters, so a letter that takes
        // two bytes in UTF-8 uses up two of the width. A NULL passes, since SQLite rejects a row
        // only when the CHECK is false.
        std::string width = std::to_string(size);
        // The width is enforced as the engine did: a longer text is refused (3163).
        return name + " TEXT(" + width + ") COLLATE NOCASE CHECK (length(CAST(" + name + " AS BLOB)) <= " + width + ")";
    }
    case dbMemo:
        return name + " MEMO COLLATE NOCASE";
    case dbLongBinary:
        return name + " BLOB";
    // Several DAO types share one declared type, so the exact type is not kept: a dbSingle column
    // is read back as dbDouble, and a dbByte or dbBoolean one as dbInteger.
    case dbSingle:
    case dbDouble:
        return name + " REAL";
    case dbInteger:
    case dbByte:
    case dbBoolean:
        return name + " SMALLINT";
    default:
        return name + " INTEGER";
    }
}
std::string IndexStatement(const CString& table, const CDaoIndexInfo& index)
{
    // Primary and unique indexes produce the same statement; nothing in the file tells them apart
    // afterwards. Index "ById" of table "Orders" is created as "Orders_ById".
    std::string create = std::string(index.m_bPrimary || index.m_bUnique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                         DaoQuoteIdentifier(CDaoTableDef::QualifiedIndexName(table, index.m_strName)) + " ON " +
                         DaoQuoteIdentifier(table) + " (";
    for (int i = 0; i < index.m_nFields; ++i) {
        create += (i ? ", " : "") + DaoQuoteIdentifier(index.m_pFieldInfos[i].m_strName);
        if (index.m_pFieldInfos[i].m_bDescending)
            create += " DESC";
    }
    return create + ")";
}

// Up to a few keys that more than one row of the table holds, "(a, b), (c, d)".
CString RepeatedKeys(CDaoDatabase* db, const CString& table, const CDaoIndexInfo& index)
{
    // The same column list serves for SELECT and GROUP BY, so each result row is one repeated key.
    std::string columns;
    for (int i = 0; i < index.m_nFields; ++i)
        columns += (i ? ", " : "") + DaoQuoteIdentifier(index.m_pFieldInfos[i].m_strName);
    // The columns compare as the index would (their declared NOCASE).
    DaoStatement st(db,
                    "SELECT " + columns + " FROM " + DaoQuoteIdentifier(table) + " GROUP BY " + columns +
                        " HAVING count(*) > 1 LIMIT 5",
                    false);
    CString keys;
    while (st.Step()) {
        CString key;
        for (int i = 0; i < index.m_nFields; ++i)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
            key += (i ? ", " : "") + CString(text ? text : "");
        }
        // The brackets keep the result non-empty even when the key itself is an empty text.
        // RestoreUniqueIndex relies on this, as it takes an empty result to mean that no key
        // repeats.
        keys += (keys.IsEmpty() ? "(" : ", (") + key + ")";
    }
    return keys;
}

// Runs `change` in a transaction of its own. The first failure is the one to report:
// one of the rollback (after a full disk) would replace it and leak it.
template <class Change>
void InTransaction(CDaoDatabase* db, Change&& change)
{
    // Begun outside the try block: if this throws, no transaction of ours exists to roll back.
    db->BeginTrans();
    try {
        change();
        // A commit that fails is rolled back like a failed change.
        db->CommitTrans();
    } catch (...) {
        try {
            db->Rollback();
        } catch (CException* e) {
            // MFC exceptions are thrown as pointers, and whoever catches one without passing it on
            // must delete it.
            e->Delete();
        }
        throw;
    }
}
}  // namespace

// The database is borrowed, not owned, and must outlive this object. A null pointer is accepted
// here but refused by Open, Append and RestoreUniqueIndex.
CDaoTableDef::CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CString CDaoTableDef::QualifiedIndexName(const char* table, const char* index)
{
    return CString(table) + "_" + index;
}

void CDaoTableDef::Open(const char* lpszName)
{
    Close();
    if (!m_pDatabase)
        DaoThrowError(DAOERR_OBJECT_INVALID);
    m_pDatabase->CheckOpen();
    CString key = lpszName ? lpszName : "";
    // Shapes are stored under the lower-case name, so "Orders" and "ORDERS" find the same entry.
    key.MakeLower();
    if (const DaoTableShape* shape = m_pDatabase->FindTableShape(key)) {
        m_strName = shape->name;
        m_fields = shape->fields;
        m_indexes = shape->indexes;
        m_bOpen = true;
        return;
    }
    {
        DaoStatement st(m_pDatabase, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
        st.BindText(1, lpszName ? lpszName : "");
        if (!st.Step())
            DaoThrowError(DAOERR_ITEM_NOT_FOUND);
        // Takes the spelling used in the file, which may differ in case from the name asked for.
        m_strName = st.Column(0).GetText();
    }
    Load();
    // Set only after Load has succeeded, so an exception on the way leaves IsOpen false and stores
    // no shape.
    m_bOpen = true;
    m_pDatabase->StoreTableShape(key, DaoTableShape{m_strName, m_fields, m_indexes});
}

// Appends to m_fields and m_indexes without clearing them, so it depends on the Close at the start
// of Open. m_strName must already be set.
void CDaoTableDef::Load()
{
    {
        DaoStatement st(m_pDatabase, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        st.BindText(1, m_strName);
        while (st.Step()) {
            CDaoFieldInfo info;
            info.m_strName = st.Column(0).GetText();
            ParseDeclaredType(st.Column(1).GetText(), info);
            // Taken before the push, so positions count from zero: the third column gets 2.
            info.m_nOrdinalPosition = static_cast<short>(m_fields.size());
            m_fields.push_back(info);
        }
    }
    // Creation order is the order of the schema rows.
    DaoStatement list(m_pDatabase,
                      "SELECT name, sql LIKE 'CREATE UNIQUE%' FROM sqlite_master "
                      "WHERE type='index' AND tbl_name=? COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid");
    // The sql IS NOT NULL condition leaves out the indexes SQLite makes by itself for UNIQUE and
    // PRIMARY KEY constraints, which have no statement of their own.
    list.BindText(1, m_strName);
    while (list.Step()) {
        CString fileName = list.Column(0).GetText();
        CDaoIndexInfo info;
        // Undoes QualifiedIndexName: "Orders_ById" becomes "ById" again. An index without the
        // table's prefix keeps its whole name.
        CString prefix = m_strName + "_";
        info.m_strName = fileName.Left(prefix.GetLength()).CompareNoCase(prefix) == 0
                             ? fileName.Mid(prefix.GetLength())
                             : fileName;
        // The file records only uniqueness, so every unique index is reported as primary as well.
        info.m_bPrimary = info.m_bUnique = list.Column(1).lVal != 0;
        std::vector<CDaoIndexFieldInfo> fields;
        DaoStatement cols(m_pDatabase, "SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key=1 ORDER BY seqno");
        cols.BindText(1, fileName);
        while (cols.Step())
            fields.push_back({cols.Column(0).GetText(), cols.Column(1).lVal != 0});
        info.SetFields(fields.data(), static_cast<int>(fields.size()));
        m_indexes.push_back(info);
    }
}

// Only starts a definition in memory; the database is not touched until Append.
void CDaoTableDef::Create(const char* lpszName, long lAttributes, const char* lpszSrcTable, const char* lpszConnect)
{
    (void)lAttributes;
    (void)lpszSrcTable;
    (void)lpszConnect;
    Close();
    m_strName = lpszName;
    m_bNew = true;
    m_bOpen = true;
}

void CDaoTableDef::CreateField(CDaoFieldInfo& fieldinfo)
{
    if (!m_bNew)
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    if (FindField(fieldinfo.m_strName) >= 0)
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    m_fields.push_back(fieldinfo);
    // Replaces whatever position the caller supplied with the order of creation; the caller's own
    // structure is left alone.
    m_fields.back().m_nOrdinalPosition = static_cast<short>(m_fields.size() - 1);
}

void CDaoTableDef::CreateField(const char* lpszName, short nType, long lSize, long lAttributes)
{
    CDaoFieldInfo info;
    info.m_strName = lpszName;
    info.m_nType = nType;
    info.m_lSize = lSize;
    info.m_lAttributes = lAttributes;
    // Goes through the other overload so that its state and duplicate checks apply here too.
    CreateField(info);
}

void CDaoTableDef::CreateIndex(CDaoIndexInfo& indexinfo)
{
    if (!m_bNew)
        DaoThrowError(DAOERR_NOT_SUPPORTED);
    if (FindIndex(indexinfo.m_strName) >= 0)
        DaoThrowError(DAOERR_INDEX_EXISTS);
    // Fields have to be created before the indexes that use them.
    for (int i = 0; i < indexinfo.m_nFields; ++i) {
        if (FindField(indexinfo.m_pFieldInfos[i].m_strName) < 0)
            DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    }
    m_indexes.push_back(indexinfo);
}

void CDaoTableDef::Append()
{
    if (!m_bNew || !m_pDatabase)
        DaoThrowError(DAOERR_OBJECT_INVALID);
    if (m_fields.empty())
        DaoThrowError(DAOERR_INVALID_ARGUMENT);
    std::string sql = "CREATE TABLE " + DaoQuoteIdentifier(m_strName) + " (";
    for (size_t i = 0; i < m_fields.size(); ++i)
        sql += (i ? ", " : "") + ColumnDefinition(m_fields[i]);
    sql += ")";

    // The check, the table and its indexes share one transaction, so a failing index leaves no
    // half-made table behind.
    InTransaction(m_pDatabase, [&] {
        {
            // There is no filter on type: tables, views and indexes share one name space in
            // SQLite, so any of them blocks the name.
            DaoStatement exists(m_pDatabase, "SELECT 1 FROM sqlite_master WHERE name=? COLLATE NOCASE");
            exists.BindText(1, m_strName);
            if (exists.Step())
                DaoThrowError(DAOERR_TABLE_EXISTS, m_strName);
        }
        m_pDatabase->Execute(sql.c_str());
        for (const auto& index : m_indexes)
            m_pDatabase->Execute(IndexStatement(m_strName, index).c_str());
    });
    // Reached only after the commit. When Append throws, the definition stays new and can be
    // corrected or appended again.
    m_bNew = false;
}

bool CDaoTableDef::HasUniqueIndex(const CDaoIndexInfo& indexinfo) const
{
    for (const auto& index : m_indexes) {
        // Equal field counts are also what keeps the loop below within both field arrays.
        if (!(index.m_bPrimary || index.m_bUnique) || index.m_nFields != indexinfo.m_nFields)
            continue;
        bool same = true;
        // Fields are compared position by position, so an index on (A, B) does not match (B, A).
        // Sort direction is ignored.
        for (int i = 0; same && i < index.m_nFields; ++i)
            same = index.m_pFieldInfos[i].m_strName.CompareNoCase(indexinfo.m_pFieldInfos[i].m_strName) == 0;
        if (same)
            return true;
    }
    return false;
}

void CDaoTableDef::RestoreUniqueIndex(const CDaoIndexInfo& indexinfo)
{
    if (!m_bOpen || m_bNew || !m_pDatabase)
        DaoThrowError(DAOERR_OBJECT_INVALID);
    if (HasUniqueIndex(indexinfo))
        return;
    // A table of an older layout (a key column it does not have, or a unique index
    // of that name over other columns) is the file's own and stays as it is.
    for (int i = 0; i < indexinfo.m_nFields; ++i) {
        if (FindField(indexinfo.m_pFieldInfos[i].m_strName) < 0)
            return;
    }
    // A plain index of this name does not stop the work; it is replaced further down.
    const int same = FindIndex(indexinfo.m_strName);
    if (same >= 0 && (m_indexes[static_cast<size_t>(same)].m_bUnique || m_indexes[static_cast<size_t>(same)].m_bPrimary))
        return;
    // Works on a copy, so the caller's description keeps its own flags.
    CDaoIndexInfo unique = indexinfo;
    unique.m_bUnique = TRUE;
    const CString qualified = QualifiedIndexName(m_strName, unique.m_strName);
    // Looked for before anything is changed, so a table with repeated keys is reported with its
    // schema untouched.
    const CString keys = RepeatedKeys(m_pDatabase, m_strName, unique);
    if (!keys.IsEmpty()) {
        CString text;
        text.Format("The table '%s' lacks its unique index '%s', and its records repeat the keys %s: each save "
                    "would add a record that the next read passes over. Remove the repeated records first.",
                    m_strName.GetString(), qualified.GetString(), keys.GetString());
        DaoThrowErrorText(DAOERR_DUPLICATE_KEY, text);
    }
    // Dropping and creating together means that a failed CREATE brings the old plain index back.
    InTransaction(m_pDatabase, [&] {
        // A plain index of the same name (a hand-repaired file) makes way.
        m_pDatabase->Execute(("DROP INDEX IF EXISTS " + DaoQuoteIdentifier(qualified)).c_str());
        m_pDatabase->Execute(IndexStatement(m_strName, unique).c_str());
    });
    // The file's description of the table changed with its schema.
    const CString name = m_strName;
    // Open begins with Close, which empties m_strName, so the name has to come from a separate
    // copy.
    Open(name);
}

// m_pDatabase is kept, so the same object can go on to Open or Create another table.
void CDaoTableDef::Close()
{
    m_bOpen = false;
    m_bNew = false;
    m_strName.Empty();
    m_fields.clear();
    m_indexes.clear();
}

// The options argument is ignored; the whole description is copied.
void CDaoTableDef::GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_fields.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    fieldinfo = m_fields[static_cast<size_t>(nIndex)];
}

void CDaoTableDef::GetFieldInfo(const char* lpszName, CDaoFieldInfo& fieldinfo, DWORD options) const
{
    // An unknown name gives -1, which the range check of the other overload turns into
    // DAOERR_ITEM_NOT_FOUND.
    GetFieldInfo(FindField(lpszName), fieldinfo, options);
}

void CDaoTableDef::GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_indexes.size()))
        DaoThrowError(DAOERR_ITEM_NOT_FOUND);
    indexinfo = m_indexes[static_cast<size_t>(nIndex)];
}

void CDaoTableDef::GetIndexInfo(const char* lpszName, CDaoIndexInfo& indexinfo, DWORD options) const
{
    GetIndexInfo(FindIndex(lpszName), indexinfo, options);
}

int CDaoTableDef::FindField(const char* lpszName) const
{
    // A null name is compared as an empty one.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].m_strName.CompareNoCase(lpszName ? lpszName : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CDaoTableDef::FindIndex(const char* lpszName) const
{
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].m_strName.CompareNoCase(lpszName ? lpszName : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}
