// CKSDBSet: the record set of the project database over the table of one record
// class: turns rows into records and back, positions by key or by absolute
// position, and reads key texts for the record browser.
#pragma once

#include "KSDB.h"

#include <memory>
#include <vector>

class CKSDBSet : public CDaoRecordset {
    DECLARE_DYNAMIC(CKSDBSet)
public:
    explicit CKSDBSet(CDaoDatabase* database);
    ~CKSDBSet() override;

    UINT Open(CRuntimeClass* recordClass, int openType, const char* where, const char* orderBy, bool retried = false);
    UINT OpenSQL(CRuntimeClass* recordClass, int openType, const char* statement, bool retried = false);
    UINT Close();

    CRuntimeClass* GetType() const { return m_pRecordClass; }
    long GetRecordCount();
    long GetCurrentPos();

    UINT GetFirstRec(CKSRecord* record);
    UINT GetNextRec(CKSRecord* record);
    UINT ReadRecord(CKSRecord* record, bool retried = false);
    UINT ReadRecord(CKSRecord* record, long& position, bool retried = false);
    UINT ReadMainFields(CKSRecord* record, bool retried = false);
    UINT ReadRecords(KSDBRecordList& list, ProgressCallback progress, void* context, bool retried = false);

    UINT GetFields(CStringList& fields);
    UINT GetFirstKey(CStringList& keys, int primaryOnly);
    UINT GetNextKey(CStringList& keys, int primaryOnly);
    UINT JumpTo(CKSRecord* record, long& position);
    UINT JumpTo(CStringList& keys, long& position);
    UINT JumpTo(long position);
    UINT JumpTo(long& position, CStringList& keys, int primaryOnly);
    UINT GetBlock(long& position, long& count, CStringList& keys, int primaryOnly);

    UINT FindRecord(int& found, CKSRecord* record);
    UINT CountRecords(UINT& count);
    UINT WriteRecord(CKSRecord* record);
    UINT WriteRecords(const KSDBRecordList& list, ProgressCallback progress, void* context);
    UINT DeleteRecord(CKSRecord* record);
    UINT DeleteRecords(KSDBRecordList& list, ProgressCallback progress, void* context);
    UINT DeleteRecords();

    CDaoTableDef m_TableDef;
    CRuntimeClass* m_pRecordClass = nullptr;

private:
    enum class Blob { Skip, Read };
    // Keys::Members: the record's KeyTextMember answers every key value, so the
    // columns are read straight into its members.
    enum class Keys { Values, Members };
    UINT OpenSource(CRuntimeClass* recordClass, int openType, const CString& source, bool retried, bool whole);
    UINT CheckReady() const;
    UINT CheckRecord(CKSRecord* record) const;
    bool HasRow();
    void ReadRow(CKSRecord* record, Blob blob, Keys keys = Keys::Values);
    // The set's key columns for the record's class (MapColumns, and the columns of any
    // key value beyond the description's).
    void MapKeyColumns(CKSRecord* record);
    // Keys::Members: the key texts into the record's members and the blob's bytes, in
    // one read of the row. True when the blob is a byte array (see ReadFieldBytes).
    bool ReadMemberKeysAndBlob(CKSRecord* record, const BYTE*& blobBytes, size_t& blobSize);
    // The record's fields from its blob (a null blob leaves them as they are).
    void ReadBlob(CKSRecord* record, bool isArray, const BYTE* blobBytes, size_t blobSize);
    // Whether every key value of the record goes straight into a member.
    static bool KeysAreMembers(CKSRecord* record);
    // Logs which record is damaged and throws 3049 naming the file.
    [[noreturn]] void ThrowDamaged(CKSRecord* record, const char* reason);
    void AppendKeys(CStringList& keys, int primaryOnly);
    bool SeekFirstIndex(const CDaoIndexInfo& index, const COleVariant* values, int count);
    bool SeekRecord(CKSRecord* record);
    void WriteOne(CKSRecord* record);
    // The record's blob archived into m_writeFile (its keys into its key values first).
    void SerializeForWrite(CKSRecord* record);
    // The set's column numbers of a description's first `valueCount` fields and of
    // the blob, last, found once per description while the set stays open.
    void MapWriteColumns(const STableInfo* info, INT_PTR valueCount);
    const STableInfo* m_pWriteInfo = nullptr;
    std::vector<int> m_writeColumns;
    std::vector<const COleVariant*> m_writeValues;
    std::unique_ptr<CKSDatabaseFile> m_writeFile;
    COleVariant m_writeBlob;  // the blob being written; its storage kept between records
    void DeleteOne(CKSRecord* record);
    CDaoIndexInfo FirstIndexOfTable();
    // The set's column numbers of a description's key columns and of the blob,
    // found once per description while the set stays open.
    void MapColumns(const STableInfo* info);
    const STableInfo* m_pMappedInfo = nullptr;
    std::vector<int> m_keyColumns;
    std::vector<CString*> m_keyTexts;
    int m_blobColumn = -1;
    COleVariant m_blob;  // the blob column's value when it is not read in place
    // The memory file and archive that read each row's blob in turn, made once.
    std::unique_ptr<CKSDatabaseFile> m_blobFile;
    std::unique_ptr<CArchive> m_blobArchive;
    // Retries a read once after creating a missing table.
    template <class Body>
    UINT WithSchemaRetry(CRuntimeClass* recordClass, bool retried, Body&& body);
    template <class Body>
    UINT ReadIntoRecord(CKSRecord* record, bool retried, Body&& body);
};

// The key condition of a record: each field of its first index equal to the
// record's key value, as quoted literals joined with AND. 4 without an index.
UINT KSDBKeyCondition(CKSRecord* record, CString& condition, bool checkKeyCount);
