// The texts of the grid view, its dialogs, the printed page and the commands'
// status lines ("status text\ntool tip", as a command's string is kept).
#include "GridellaViewStrings.h"

#include <unordered_map>

// Turns a numeric id into the English text that the grid view shows, from one fixed table.
// Messages and print headings are plain text, while a command's entry holds its status text and
// its tool tip in one string with a line feed between them. The result says whether the id was
// found.
bool LookupGridellaViewString(UINT id, CString& text)
{
    // Built on the first call and kept for later ones; the values point at string literals, which
    // live as long as the program. An id must appear once only: the map keeps a single entry per
    // key, so a second text under the same id would be dropped without an error.
    static const std::unordered_map<UINT, const char*> table = {
        {IDS_CLEAR_ALL, "Do you wish to clear all previous configuration?"},
        {IDS_TAGS_NOT_ERASED, "Tags cannot be erased"},
        {IDS_FILL_LIMIT, "Fill will exceed Internal point limit."},
        {IDS_TEXT_NOT_FOUND, "The text was not found."},
        {IDS_VIEW_STATUS, "For help, press F1. For context menu, right click on cell or selected cells."},
        {IDS_PRINT_PANEL, "Panel"},
        {IDS_PRINT_DEVICE, "Device"},
        {IDS_PRINT_POINT, "Point"},
        {IDS_PRINT_TYPE, "Type"},
        {IDS_PRINT_ADDRESS, "Address"},
        {IDS_PRINT_BITLEN, "B/L"},
        {IDS_PRINT_RW, "R/W"},
        {IDS_PRINT_SCALE, "Scale"},
        {IDS_PRINT_ORDER, "Order"},
        {IDS_PRINT_MSGTXT, "MsgTxt"},
        {IDS_PRINT_ACTION, "Action"},
        // The commands of menu 16007, toolbar 16005 and the context menus.
        {32778, "Clear all points from the sheet\nEmpty"},
        {32779, "Check the points and save them to the project\nSave"},
        {32802, "Check the external addresses of the points\nValidate"},
        {32791, "Add the points of a CSV point file to the sheet\nImport Points"},
        {32792, "Write the points of the sheet to a CSV point file\nExport Points"},
        {32804, "Print the points\nPrint"},
        {32785, "Show the printed pages\nPrint Preview"},
        {32801, "Close the point sheet\nExit"},
        {11009, "Cut the selection and put it on the Clipboard\nCut"},
        {11006, "Copy the selection and put it on the Clipboard\nCopy"},
        {11008, "Insert Clipboard contents\nPaste"},
        {32783, "Insert an empty row above the current row\nInsert"},
        {32795, "Fill the selection downwards from its first rows\nFill"},
        {32797, "Delete the selection\nDelete"},
        {32799, "Find a text in the sheet\nFind"},
        {32789, "Sort the points by a column\nSort"},
        {32773, "Show the number of points\nInformation"},
        {32774, "Show the properties of the current cell\nProperties"},
        {32772, "Show the properties of the current cell\nProperties"},
        {32786, "Fill the grid again from the points\nRedraw View"},
        {32788, "List the help topics\nHelp Topics"},
        {32790, "Show the program's edition and version\nAbout"},
        {32777, "Show or hide the toolbar\nToolbar"},
        {32780, "Show or hide the title bar\nMain Menu"},
    };
    auto it = table.find(id);
    // An unknown id leaves the caller's text as it was, so the result must be checked before the
    // text is used.
    if (it == table.end())
        return false;
    // The string is handed over whole: 32799 gives "Find a text in the sheet\nFind", and splitting
    // it at the line feed is left to the caller.
    text = it->second;
    return true;
}
