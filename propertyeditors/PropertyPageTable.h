// The page of each property class: its dialog id (the page window's name), its
// title on the sheet's tab and its context in the help file. Pages find their row
// by their property object's class, so one table serves the library and its callers.
#pragma once

#include "afx/afx.h"

// Every page of the library answers help with this file and its own context.
inline constexpr const char* ATTRIMON_HELP_FILE = "Vantrel.chm";

struct SPropertyPageInfo {
    const char* className;  // the property class ("CPropFont")
    const char* pageClass;  // the page class ("CDialogFont")
    UINT dialogId;
    const char* title;
    DWORD helpId;
};

// The row of a property class, searched by the class and then by its bases; null
// when no row names it.
const SPropertyPageInfo* FindPropertyPage(const CRuntimeClass* propertyClass);
// Every row, in the table's order.
const SPropertyPageInfo* PropertyPageTable(size_t& count);
