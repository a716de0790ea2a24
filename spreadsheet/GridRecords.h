// The serialisable records of the point sheet: the clipboard header, the row
// containers that carry one point each, and the stash that holds a sheet's rows.
#pragma once

#include "SheetCell.h"
#include "toolmere/KSObject.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/KSPointRec.h"
class CSheetOwner;

// What a copy came from: the selected rows and columns and the sheet's view.
class CClipboardHeader : public CKSObject {
    DECLARE_SERIAL(CClipboardHeader)
public:
    CClipboardHeader() : CKSObject(1) {}
    void Serialize(CArchive& ar) override;

    DWORD m_dwFirstRow = 0;
    DWORD m_dwLastRow = 0;
    DWORD m_dwFirstColumn = 0;
    DWORD m_dwLastColumn = 0;
    DWORD m_dwGlobalView = 0;
};

// The cell objects of one row. Most rows of a large sheet never become current, so
// the cells sit behind one pointer (a row carries 8 bytes for them, not a vector's 24).
class CRowCells {
public:
    using Cell = std::unique_ptr<CSheetCell>;
    size_t size() const { return m_pCells ? m_pCells->size() : 0; }
    void clear() { m_pCells.reset(); }
    void push_back(Cell cell)
    {
        if (!m_pCells)
            m_pCells = std::make_unique<std::vector<Cell>>();
        m_pCells->push_back(std::move(cell));
    }
    Cell& operator[](size_t index) { return (*m_pCells)[index]; }
    Cell* begin() { return m_pCells ? m_pCells->data() : nullptr; }
    Cell* end() { return m_pCells ? m_pCells->data() + m_pCells->size() : nullptr; }

private:
    std::unique_ptr<std::vector<Cell>> m_pCells;
};

// A row of the sheet without a point. Writes nothing after its class tag.
class CItemContainer : public CKSObject {
    DECLARE_SERIAL(CItemContainer)
public:
    CItemContainer() : CKSObject(1) {}
    // A row keeps no owner: a sheet holds tens of thousands of rows, and the owner's
    // new-point defaults are taken once, when a row makes its point.
    explicit CItemContainer(CSheetOwner*) : CKSObject(1) {}
    void Serialize(CArchive& ar) override {}

    // 1 when the row's point matches the database (after a load or a save).
    DWORD m_dwStored = 0;
    // The row's cell objects, one per data column, made by the sheet model when the
    // row first becomes current; they live as long as the row.
    CRowCells m_cells;
};

// A row with its point, which it owns. Writes exactly the point's own serialisation.
class CAnPointContainer : public CItemContainer {
    DECLARE_SERIAL(CAnPointContainer)
public:
    CAnPointContainer();
    // Takes the point over; null makes a new point from the owner's new-point
    // defaults and the sheet model's ResetRecord.
    CAnPointContainer(const CString& tag, CSheetOwner* owner, CKSPointRec* point, LONG panelType);
    ~CAnPointContainer() override;
    void Serialize(CArchive& ar) override;

    CKSPointRec* GetPoint() const { return m_pPoint.get(); }
    // Gives the point up (to the delete list); the row has none afterwards.
    CKSPointRec* DetachPoint() { return m_pPoint.release(); }
    void SetPoint(CKSPointRec* point) { m_pPoint.reset(point); }

private:
    std::unique_ptr<CKSPointRec> m_pPoint;
};

// The key of a row: its point's panel and tag, folded as the database folds key
// text and joined so that no two pairs give one key ("A_B"/"C" and "A"/"B_C" differ).
CString MakeRowKey(const char* panel, const char* tag);

// A sheet's rows in grid order, owned, and their index by row key.
class CStash : public CKSObject {
    DECLARE_SERIAL(CStash)
public:
    CStash();
    ~CStash() override;
    CStash(const CStash&) = delete;
    CStash& operator=(const CStash&) = delete;

    // The list in the class library's list form; the index is not written (a loaded
    // stash has an empty index).
    void Serialize(CArchive& ar) override;

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    CItemContainer* GetAt(int index) const;
    int IndexOf(const CItemContainer* row) const;
    // Takes the row over; position -1 or past the end appends.
    void InsertAt(int position, CItemContainer* row);
    // Gives the row up; null when there is none at the index.
    CItemContainer* RemoveAt(int index);
    void Swap(int i, int j);
    // order[i] is the present index of the row that becomes row i; false, nothing
    // moved, unless order is a permutation of the rows.
    bool Reorder(const std::vector<int>& order);
    void DeleteAll();

    CItemContainer* Lookup(const CString& key) const;
    // Appends the row under key, unless the key is taken (false, nothing added, the
    // row still the caller's): one probe of the index, where a look-up and then an
    // entry take two, for every row of a loading sheet.
    bool Add(CString key, CItemContainer* row);
    void SetKey(CString key, CItemContainer* row) { m_index[std::move(key)] = row; }
    // Room for `rows` rows and their keys, so that a load grows neither.
    void Reserve(int rows)
    {
        const auto count = static_cast<size_t>(rows > 0 ? rows : 0);
        m_rows.reserve(count);
        m_index.reserve(count);
    }
    void RemoveKey(const CString& key) { m_index.erase(key); }
    void ClearIndex() { m_index.clear(); }

    const std::vector<CItemContainer*>& Rows() const { return m_rows; }

private:
    std::vector<CItemContainer*> m_rows;
    // A row key's hash, kept in its entry: the hash is not declared noexcept, and
    // the standard library then stores it beside the key, so that a probe compares
    // stored hashes instead of hashing (and reading) the key of every entry it passes.
    struct SKeyHash {
        size_t operator()(const CString& key) const { return std::hash<std::string_view>()(key.str()); }
    };
    std::unordered_map<CString, CItemContainer*, SKeyHash> m_index;
};

// Copies the state of one serialisable object into another through an archive.
void AssignThroughArchive(CObject* target, CObject* source);
