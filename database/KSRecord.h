// The record base of the project database: the table description of a record
// class (STableInfo), the record base CKSRecord with its key-value array, the
// memory file that carries a blob, the panel-based record, and the pack callback
// types that every record class's Pack and UnPack take.
#pragma once

#include "afx/afx.h"
#include "dao/Dao.h"
#include "toolmere/KSObject.h"

class CKSRecord;

// Description arrays are never archived.
inline void SerializeElements(CArchive&, CDaoFieldInfo*, INT_PTR) { AfxThrowNotSupportedException(); }
inline void SerializeElements(CArchive&, CDaoIndexInfo*, INT_PTR) { AfxThrowNotSupportedException(); }
inline void SerializeElements(CArchive&, CDaoIndexFieldInfo*, INT_PTR) { AfxThrowNotSupportedException(); }

// The table of one record class: key columns with their captions, indexes over
// runs of index fields, and the blob column.
struct STableInfo {
    CArray<CDaoFieldInfo, CDaoFieldInfo&> m_Fields;
    CStringArray m_Captions;
    CArray<CDaoIndexInfo, CDaoIndexInfo&> m_Indexes;
    CArray<CDaoIndexFieldInfo, CDaoIndexFieldInfo&> m_IndexFields;
    CDaoFieldInfo m_BlobField;

    STableInfo() = default;
    // 0: the number of key columns; otherwise the field count of the first primary
    // index (0 without one).
    long GetNumFields(int which) const;
    // Back to the state of a new description.
    void Clear();
};

// Identity of a record in the packed files: record kind and number.
struct SRecID {
    enum EType : LONG {
        ePoint = 0,
        eScreen = 1,
        ePanel = 2,
        eScreenGroup = 3,
        eComsBlock = 4,
        eScreenBlock = 5,
        eScript = 6,
        eScriptBlock = 7,
        eRecipeTemplate = 8,
        eRecipe = 9,
        eImage = 10,
        eTranslation = 12,
        eFont = 14,
        eHelperScript = 15
    };
    EType m_Type;
    DWORD m_Id;
};

// Turns the keys of a referenced record into its SRecID while records are packed
// (and back while they are unpacked).
using PackCallback = void (*)(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context);
// Called after each record of a multi-record read, write or delete.
using ProgressCallback = void (*)(unsigned long index, CKSRecord* record, void* context);

// The text of a key value: integers "%d", reals "%f", text itself; any other kind
// gives no text (false, `text` left as it was).
bool KSKeyValueToText(const COleVariant& value, CString& text);

// The memory file that carries a record's blob; Serialize operations test for it
// to leave out the fields that the key columns hold.
class CKSDatabaseFile : public CMemFile {
    DECLARE_DYNAMIC(CKSDatabaseFile)
public:
    explicit CKSDatabaseFile(UINT nGrowBytes = 1024) : CMemFile(nGrowBytes) {}
    CKSDatabaseFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0) : CMemFile(lpBuffer, nBufferSize, nGrowBytes) {}
};

class CKSRecord : public CKSObject {
    DECLARE_SERIAL(CKSRecord)
public:
    CKSRecord(const char* tagName = nullptr);
    ~CKSRecord() override = default;

    void Serialize(CArchive& ar) override;

    virtual STableInfo* GetTableInfo() const { return nullptr; }
    // 0: the record's key fields into m_FieldValues; otherwise back.
    virtual void UpdateKeyFields(int direction);
    virtual DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type);
    virtual void UnPack(CFile& file, PackCallback callback, void* context);
    virtual void DumpData(CStringArray& lines);

    // The key values; made when first asked for, since a record that a list read
    // fills keeps its keys in its members alone.
    CArray<COleVariant, COleVariant&>& GetFieldValues()
    {
        EnsureKeyValues();
        return m_FieldValues;
    }
    int GetKeyFieldCount() const { return m_nKeyFields; }
    // The member that key value `index` goes to when a list read may fill it straight
    // from the row: only a class whose UpdateKeyFields(1) does nothing with that
    // value but take its text into the member answers; null sends the value through
    // the key values and UpdateKeyFields.
    virtual CString* KeyTextMember(int index) { return nullptr; }

    static CString GetCurVersion() { return m_Version; }
    // The description of a record class (by class identity); NULL for any class
    // without a table.
    static STableInfo* GetTableInfo(CRuntimeClass* recordClass);
    static long GetFieldWidth(CRuntimeClass* recordClass, int column);
    static long GetFieldWidth(CRuntimeClass* recordClass, const char* name);
    static bool ValidateName(CString name, CString& error, bool allowEmpty);
    // The check of a name field's text: valid, it becomes `name`; otherwise the
    // reason is shown (exclamation icon) and `name` stays as it was.
    static bool UpdateAndValidateName(const CString& text, CString& name, bool allowEmpty);

    CString m_TagName;

protected:
    static void SetUpTableInfo(STableInfo& info);
    static void AddField(STableInfo& info, const char* name, UINT captionId, short daoType, long size, long attributes);
    static void AddFieldIndexInfo(STableInfo& info, const char* name, int descending);
    static void AddIndex(STableInfo& info, const char* name, int primary, int firstIndexField, short fieldCount);
    // One more (empty) key value: each class's constructor adds the key columns
    // its description adds.
    void AddKeyField() { ++m_nKeyFields; }
    // Room for the key columns that derived classes add (three at most: name, panel
    // and one of the class's own) in one allocation.
    void EnsureKeyValues()
    {
        if (m_FieldValues.GetSize() < m_nKeyFields)
            m_FieldValues.SetSize(m_nKeyFields, 3);
    }

    CArray<COleVariant, COleVariant&> m_FieldValues;
    int m_nKeyFields = 1;

private:
    static CString m_Version;
};

// Hardware revision of the panel whose records are packed or unpacked.
enum EPanelRev : LONG { eRevA = 0, eRevB = 1 };

// A record that belongs to one panel: its key adds the panel's name.
class CKSPanelBasedRec : public CKSRecord {
    DECLARE_SERIAL(CKSPanelBasedRec)
public:
    CKSPanelBasedRec();

    void Serialize(CArchive& ar) override;
    void UpdateKeyFields(int direction) override;
    void DumpData(CStringArray& lines) override;

    CString m_PanelName;
    int m_PanelType;  // EScreenType; -1 = not set

    // The panel being packed or unpacked; set by the transfer library.
    static EPanelRev m_Revision;
    static DWORD m_dwPanelVersion;

protected:
    static void SetUpTableInfo(STableInfo& info);
};

// How a stored record class joins the database library: its description getter
// and its set-up (which KSDBInit runs; NULL for a class that shares another's
// description). Each record class registers itself from a static initialiser.
bool KSRegisterRecordTable(CRuntimeClass* recordClass, STableInfo& (*getTableInfo)(), void (*setUpTableInfo)());

// Inside the library: the registered classes in the order KSDBInit sets them up,
// and in the order a new database creates their tables.
struct SRecordTable {
    CRuntimeClass* recordClass;
    STableInfo& (*getTableInfo)();
    void (*setUpTableInfo)();
};
std::vector<SRecordTable> KSRecordTablesInSetUpOrder();
std::vector<SRecordTable> KSRecordTablesInCreationOrder();
