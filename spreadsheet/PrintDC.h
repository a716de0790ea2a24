// CDC: the device context the point sheet's printed page is drawn on: lines of text
// with tabs, and the band of the drawing that falls on the page being printed.
#pragma once

#include "afx/afx.h"

#include <climits>

class CDC {
public:
    virtual ~CDC() = default;
    // Draws one line with its top at (x, y), tabs expanded at the default stops.
    virtual void TabbedTextOut(int x, int y, const CString& text) = 0;
    // The drawing's rows (top and bottom, in the drawing's own coordinates) that
    // land on the current page; a line outside them is not seen and need not be
    // drawn.
    virtual void GetClipBand(int& top, int& bottom) const
    {
        top = INT_MIN;
        bottom = INT_MAX;
    }
};

// The text cut to width characters or padded with spaces to width.
CString PadOrTruncate(const CString& text, int width);
// The printed code of a data type ("BIT" .. "U8"; "???" for an unknown value).
const char* PrintedTypeCode(long dataType);
