// The project database library's string table (both languages carry the same
// English texts).
#include "KSDBStrings.h"

namespace {
// Holds one table of numbered texts and answers lookups from it. Each of the public functions
// reaches the table through Table(), so whichever is called first builds it with the texts listed
// here. Other source files add their own texts through StorvikAddStrings while their globals are
// being initialised, and lookups from then on draw on the same table.
CModuleStrings& Table()
{
    // A static inside the function is built on the first call, not in the unspecified order of
    // globals across source files, so a text added by another file's initialiser finds the table
    // ready.
    static CModuleStrings strings("Storvik", {
        {1, "Unknown database error"},
        {2, "Kestrine database interface failed to allocate memory"},
        {3, "A NULL handle was passed to a KS Database function expecting an assigned handle"},
        {4, "A record type has no indexes defined for it"},
        {5, "A record has insufficient primary fields"},
        {6, "Record requested for delete was not found"},
        {7, "Fail to find record requested for read"},
        {8, "Count failed to return a count value, check SQL"},
        {9, "A command is being issued that requires an open database set, but the set has not been opened."},
        {10, "Database passed a NULL record when expecting an existing record"},
        {11, "Database function pass a point to an object not of type CKSRecord"},
        {12, "Database opened is and old version."},
        {14, "Can't re-assign database to new path because a database already exists at that path"},
        {15, "Failed to copy database file during database compression"},
        {16, "Failed to delete database file during database compression"},
        {499, "Failed to find a record in a packed file"},
        {500, "Failed to create a path during file open"},
        {600, "Pack Failed."},
        {601, "Table has too few fields."},
        {2000, "No record found"},
        {IDS_TAG_NAME, "Tag Name"},
        {IDS_PANEL_NAME, "Panel Name"},
        {IDS_DEVICE_NAME, "Device Name"},
        {IDS_ORDER, "Order"},
        {IDS_DATABASE_VERSION, "Database Version"},
        {IDS_INTERNAL, "Internal"},
        {IDS_PARAMETERS, "Parameters"},
        {IDS_NAME_INVALID_CHARACTER, "Name contains invalid character %s"},
        {IDS_NAME_EMPTY, "Name is empty, it must have at least one character."},
    });
    return strings;
}
}  // namespace

HINSTANCE StorvikModule() { return Table().Handle(); }

bool StorvikLoadString(UINT nID, CString& text) { return Table().Lookup(nID, text); }

bool StorvikAddStrings(std::initializer_list<std::pair<UINT, const char*>> texts)
{
    for (const auto& [id, text] : texts)
        Table().Add(id, text);
    // The constant result lets a caller run this as the initialiser of a namespace-level bool, as
    // KSRecipeRec.cpp does.
    return true;
}
