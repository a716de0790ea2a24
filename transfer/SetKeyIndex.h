// CSetKeyIndex: the positions of a record set's rows by the values of the first
// fields of its first index, so that a preparation resolves each reference with one
// hash look-up instead of a search through the set.
#pragma once

#include "afx/afx.h"

#include <string>
#include <unordered_map>

class CKSDBSet;

class CSetKeyIndex {
public:
    // Reads the first `keyCount` index fields of every row; the set goes back to
    // where it was. False (and an empty index) when the set could not be read so.
    bool Build(CKSDBSet& set, int keyCount);
    // The position of the first row with these key values, compared without regard
    // to case; -1 when no row has them.
    long Find(const CStringList& keys) const;
    int KeyCount() const { return m_nKeyCount; }
    bool IsUsable() const { return m_bUsable; }
    void Clear()
    {
        m_Positions.clear();
        m_bUsable = false;
    }

private:
    static void AddFolded(std::string& key, const CString& value);

    int m_nKeyCount = 0;
    bool m_bUsable = false;
    std::unordered_map<std::string, long> m_Positions;
};
