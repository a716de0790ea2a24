// Log displays: the placeholder rows that show a log display's columns and how
// many rows fit on its page, and CLogPager, which formats real log entries into
// the rows of one page.
#pragma once

#include "afx/afx.h"
#include "afx/Sync.h"

#include <QFont>

#include <vector>

class CDrawScreen;
class CWinObjAlarm;
class CWinObjLogCtrl;

// One entry of a log display's list: its column texts by position (alarm log:
// tag, status, alarm text, value, time and date; event log: time and date, -,
// text).
class CLogEntry : public CObject {
public:
    CLogEntry() = default;
    explicit CLogEntry(std::initializer_list<const char*> columns);

    // The text of a column; empty for a column the entry does not have.
    CString Column(int index) const;

    CStringArray m_Columns;
};

// The placeholder row of a log display with the columns shown.
CString GetDummyAlarmEntry(bool tag, bool status, bool alarmText, bool value, bool timeDate);
// The row of a real entry, in the alarm or the event layout.
CString FormatLogRow(const CLogEntry& entry, const CWinObjAlarm& display);
// Cuts `text` after as many characters as fit into maxWidth pixels in font and
// leaves the rest in `rest`; `size` is the size of what fits and `more` tells
// whether anything is left. False when the text cannot be measured.
bool SplitAtWidth(const QFont& font, CString* text, CString* rest, SIZE* size, int maxWidth, bool* more);

class CLogPager {
public:
    explicit CLogPager(CDrawScreen* owner);
    virtual ~CLogPager() = default;
    CLogPager(const CLogPager&) = delete;
    CLogPager& operator=(const CLogPager&) = delete;

    // A runtime host's hooks; the renderer itself has nothing to do in them.
    void UpdateLogs() {}
    void OnLeftClick(CPoint) {}

    // Draws the current page of a log display's entries into its list
    // rectangle and stores how many rows it drew.
    void DrawCurrentPage(CWinObjLogCtrl* display, CRect rect);
    // Forgets the displays, whose objects are about to go.
    void ClearDisplays();

    // The log displays this pager serves; guarded by m_Lock.
    std::vector<CWinObjAlarm*> m_Displays;
    CCriticalSection m_Lock;

private:
    void CreateFont(CWinObjLogCtrl* display);
    void DeleteFont();

    CDrawScreen* m_pOwner;
    QFont m_Font;
};
