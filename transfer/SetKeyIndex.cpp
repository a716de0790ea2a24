// Positions of a record set's rows by their key values.
#include "SetKeyIndex.h"

#include "database/KSDBSet.h"

#include <algorithm>

namespace {

// The most key fields a set's keyed look-up compares.
constexpr int kMostKeyFields = 3;

// Windows-1252 letters in upper case, as the database compares names.
unsigned char Fold(unsigned char c)
{
    // In these ranges the capital lies 0x20 lower, 0xE9 to 0xC9 for example. 0xF7 is the division
    // sign, not a letter.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

}  // namespace

void CSetKeyIndex::AddFolded(std::string& key, const CString& value)
{
    for (int i = 0; i < value.GetLength(); ++i)
        key += static_cast<char>(Fold(static_cast<unsigned char>(value[i])));
    // The separator ends each value, so that AB, C and A, BC give different keys.
    key += '\x1f';
}

bool CSetKeyIndex::Build(CKSDBSet& set, int keyCount)
{
    m_Positions.clear();
    m_nKeyCount = keyCount;
    const long remembered = set.GetCurrentPos();
    const long count = set.GetRecordCount();
    bool built = false;
    try {
        if (set.m_TableDef.GetIndexCount() > 0) {
            CDaoIndexInfo index;
            set.m_TableDef.GetIndexInfo(0, index, AFX_DAO_ALL_INFO);
            // Asking for 4 fields gives 3 here at most, and the build then reports failure.
            const int fields = std::min({keyCount, static_cast<int>(index.m_nFields), kMostKeyFields});
            for (long position = 0; position < count; ++position) {
                set.SetAbsolutePosition(position);
                std::string key;
                for (int f = 0; f < fields; ++f) {
                    CString text;
                    KSKeyValueToText(set.GetFieldValue(index.m_pFieldInfos[f].m_strName), text);
                    AddFolded(key, text);
                }
                // emplace leaves an existing key alone, so among rows with equal keys the lowest
                // position stays.
                m_Positions.emplace(std::move(key), position);
            }
            built = fields == keyCount;
        }
        // Inside the try, so a set that can't be put back also counts as a failed build.
        if (remembered >= 0)
            set.SetAbsolutePosition(remembered);
    } catch (CException* e) {
        e->Delete();
        built = false;
    }
    if (!built)
        m_Positions.clear();
    m_bUsable = built;
    return built;
}

// The key is put together as in Build, so the values must come in index field order and be as many
// as KeyCount; a shorter list makes a shorter key, which matches no row.
long CSetKeyIndex::Find(const CStringList& keys) const
{
    std::string key;
    for (POSITION pos = keys.GetHeadPosition(); pos;)
        AddFolded(key, keys.GetNext(pos));
    const auto found = m_Positions.find(key);
    return found == m_Positions.end() ? -1 : found->second;
}
