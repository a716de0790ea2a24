// A cursor over a pointer list that answers the first entry after a reset, then
// each following one, then null, and is reset by that null, so a loop that runs
// to the end leaves it ready for the next loop.
#pragma once

#include "afx/afx.h"

template <class TList, class TItem>
class CListCursor {
public:
    TItem Next(const TList& list)
    {
        if (m_reset) {
            m_pos = list.GetHeadPosition();
            m_reset = false;
        }
        if (!m_pos) {
            Reset();
            return nullptr;
        }
        return list.GetNext(m_pos);
    }
    void Reset()
    {
        m_pos = nullptr;
        m_reset = true;
    }

private:
    POSITION m_pos = nullptr;
    bool m_reset = true;
};
