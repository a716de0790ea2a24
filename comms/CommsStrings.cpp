// The communications library's string table. Status code n has its text under
// n + 10000; both languages of the table carry the same English texts.
#include "CommsStrings.h"

#include "toolmere/StringResources.h"

namespace {

// Keeps the communications library's texts in one table and serves them by id. Table() builds the
// table on its first call, so a lookup made while other static objects are still being constructed
// already finds it complete, and the language lets only one thread do the building. WirekitModule
// hands out the table's handle, and WirekitLoadString passes that same handle to the general
// lookup, so both reach the same texts.
const CModuleStrings& Table()
{
    // The id must be the status code plus 10000: code 1106 finds "Com port failed to read" under
    // 11106. Texts with placeholders fix the arguments a caller must format in, in number, type
    // and order: 12015 takes a string, an integer and a string, and IDS_LOCATION_OUT_OF_RANGE
    // takes two strings. Changing a placeholder means changing the callers too.
    static const CModuleStrings strings("Wirekit", {
        {10000, "No error"},
        {11100, "Com port failed to open"},
        {11101, "Com port failed to close"},
        {11102, "Com port failed to initialize"},
        {11103, "Com port failed to hang up (drop RTS)"},
        {11104, "Com port failed to get control line state"},
        {11105, "Com port failed to write"},
        {11106, "Com port failed to read"},
        {11107, "Com port not connected"},
        {11108, "Com port driver or physical hardware problem"},
        {11200, "Net port unknown error"},
        {11201, "Net port time out on acknowledge"},
        {11202, "Net port, poll list not big enough for returned data"},
        {11203, "Net port, no poll ist defined"},
        {11204, "Net port, transmitter has not sent the block"},
        {11400, "TCP/IP port, socket error"},
        {11401, "TCP/IP port, listen thread is not running"},
        {11402, "TCP/IP port not connected"},
        {11403, "TCP/IP port, failed to read from the network"},
        {11404, "TCP/IP port, failed to write to the network"},
        {11405, "TCP/IP port, socket operation would block"},
        {12000, "Function not implemented"},
        {12001, "Operation timed out"},
        {12002, "Checksum error"},
        {12003, "Received message has invalid format"},
        {12004, "Negative Acknowledge (NAK) received"},
        {12005, "Communications block is invalid"},
        {12006, "Attempt to restart protocol"},
        {12007, "Protocol has not been started"},
        {12008, "Cannot calculate (or there isn't) a next external address"},
        {12009, "Failed to create protocol property sheet"},
        {12010, "Invalid bit offset"},
        {12011, "Invalid string length"},
        {12012, "Invalid data type"},
        {12013, "Internal Protocol error - call support."},
        {12014, "Device is currently backed off"},
        {12015, "%s : Reported Win32 error code %d, message \"%s\""},
        {IDS_PROTOCOL_PROPERTIES, "Protocol Properties"},
        {IDS_DATA, "Data"},
        {IDS_LOCATION_NO_ERROR, "No error"},
        {IDS_LOCATION_NOT_DECIMAL, "The offset specified has a decimal component which is not a valid decimal number"},
        {IDS_LOCATION_NOT_HEXADECIMAL,
         "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
        {IDS_LOCATION_NOT_OCTAL, "The offset specified has an octal component which is not a valid octal number"},
        {IDS_LOCATION_OUT_OF_RANGE, "The offset specified is out of range, the valid range is %s-%s for the selected table"},
        {IDS_LOCATION_LENGTH, "The offset specifed contains an invalid number of characters, the correct length is %d"},
        {IDS_LOCATION_DELIMITER, "The offset specified is missing a delimiter %s"},
        {IDS_LOCATION_BOUNDARY, "The offset specified does not lie on a valid offset boundary"},
        {IDS_LOCATION_NOT_ALPHABETIC,
         "The offset specified has an alphabetic component which is not between A and Z and is not a space"},
    });
    // The reference outlives the call because the table is static.
    return strings;
}

}  // namespace

HINSTANCE WirekitModule() { return Table().Handle(); }

// ModuleLoadString gives a number and zero stands for failure, so the comparison turns it into the
// bool that callers test before they use `text`.
bool WirekitLoadString(UINT nID, CString& text) { return ModuleLoadString(&text, nID, WirekitModule()) != 0; }
