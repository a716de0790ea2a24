// CKSString: a CString that splits a line of comma-separated fields, the field
// rule that writes one field so that the split gives it back unchanged, and the
// visible form of a text for line-based output.
#pragma once

#include "afx/Collections.h"
#include "afx/CString.h"

#include <string>

class CKSString : public CString {
public:
    CKSString() = default;
    CKSString(const char* text) : CString(text) {}
    CKSString(const CString& text) : CString(text) {}

    // The written form of one field, in place: a field holding a comma, a quote or
    // a line break is put in quotes with each quote doubled; any other field is
    // written as it stands, so numbers and plain names stay unquoted.
    static void PadEntry(CString& field);

    // Appends a text with every control byte shown as an escape ("\r", "\n", "\t",
    // "\0", "\xHH"), so that no text can end its line, start a forged one or add a
    // column to a tab-separated listing.
    static void AppendVisible(std::string& line, const CString& text);
    static CString Visible(const CString& text);

    // Appends the fields of this line to `fields`. Every separator ends a field, so
    // "a,b," and "a,b" both hold the two fields a and b, and "a,," holds a and an
    // empty field: a line of fields each followed by a separator (the export form)
    // splits back into exactly those fields. A quoted field ends at its closing
    // quote; "" inside it is one quote.
    void ParseLineQuotes(CList<CString, CString&>* fields, char separator = ',') const;
    void ParseLineQuotes(CStringList* fields, char separator = ',') const;

    // The field that starts at `pos`; `pos` moves past its separator. False when
    // the line holds no further field.
    bool NextField(int& pos, CString& field, char separator = ',') const;

    // True when the line ends inside a quoted field: the field's line break was
    // written as it stood, and the field goes on on the next line of the file.
    // `startsInside` scans a continuation line of such a field.
    bool EndsInsideQuotes(bool startsInside = false, char separator = ',') const;
};
