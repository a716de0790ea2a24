// The transfer library's texts. A status code's text lives under the code itself.
#include "TransferStrings.h"

#include "toolmere/StringResources.h"

namespace {

// The single owner of the texts: the functions below all reach them through this call. The table
// is built on the first call, not at program start, so a static object in another source file can
// already ask for a text in its constructor. The language guarantees that the building happens
// once, even when two threads make the first call together. The reference stays good until the
// statics are destroyed at exit; a static object completed before the table was built outlives it
// and must not load texts in its destructor.
const CModuleStrings& Table()
{
    // Each entry pairs an id with its text. Bare numbers and the IDS_ constants share one range of
    // ids, so a new entry needs a number that neither uses. Texts with %s or %d are printf-style
    // patterns: their placeholders fix the number, order and type of the arguments, and a reworded
    // text must keep them. IDS_UNKNOWN_REFERENCE takes five strings; Script, Start, Point, P1 and
    // Main give: Script 'Start' references an unknown Point 'P1' in 'Main'. IDS_SCRIPT_POINT_LIMIT
    // takes a string, an integer and then three strings. The IDS_REG_ entries are names and a key
    // path, not sentences to reword or translate.
    static const CModuleStrings strings("Ferrydock", {
        {0, "The operation has completed successfully"},
        {IDS_UNKNOWN_DB_ERROR, "Unknown database error, error code '%d'"},
        {61, "Kestrine Fenwold Display\nSoftware Version: %d.%d\nProtocol Version: %d.%d\nDatabase Version: %d.%d"},
        {1100, "Failed to open the configured com port"},
        {1101, "Failed to close the configured com port"},
        {1102, "Failed to initialise the configured com port"},
        {1103, "Failed to hangup the configured com port"},
        {1104, "Failed to get control line state for the configured com port"},
        {1105, "Failed to write to the configured com port"},
        {1106, "Failed to read from the configured port"},
        {1107, "The configured com port is not open"},
        {1108, "A device driver or physical com port error has occured"},
        {1301, "Invalid function parameter"},
        {1302, "Attempting to communicate with an unrecognised panel device"},
        {1303, "The function requested is not supported on the connected panel"},
        {1304, "A reply has been received from a different panel to the one intended"},
        {1305, "A file error has occured in the transfer process"},
        {1306, "The current operation has been cancelled by the user"},
        {1308, "The connected panel has a different revsion hardware to the configured panel. "
               "Please change in the panel properties."},
        {2000, "The requested function has not been implemented"},
        {2001, "The panel has failed to respond within the allowed timeout period"},
        {2002, "A checksum error has occurred in a message received from the panel"},
        {2003, "A message received from the panel was not of the expected format"},
        {2004, "The panel has responded with a negative acknowledgement"},
        {2013, "An internal error has occured within the download protocol module"},
        {2014, "Unknown error occured downloading to the panel"},
        {IDS_DOWNLOADING_FILE, "Downloading '%s'"},
        {IDS_PROTOCOL_MISSING, "Failed to locate protocol '%s', not supported or missing from the registry."},
        {IDS_SCRIPT_POINT_LIMIT, "Panel '%s' is limited to %d external points per script. Point '%s' reading from "
                                 "address '%s' will fail to read for script '%s'"},
        {IDS_PRIORITY_BLOCKS_START, "Preparing priority communcations blocks for '%s'"},
        {IDS_PRIORITY_BLOCKS_DONE, "Priority blocks for '%s', prepared in file '%s'"},
        {IDS_SCRIPT_BLOCKS_START, "Preparing script communications blocks for '%s'"},
        {IDS_SCRIPT_BLOCKS_DONE, "Script blocks for '%s' prepared in file '%s'"},
        {IDS_ONCE_BLOCKS_START, "Preparing Poll once communications blocks for '%s'"},
        {IDS_ONCE_BLOCKS_DONE, "Poll once blocks for '%s', prepared in file '%s'"},
        {IDS_PANEL_TOO_SMALL, "The database is too big for the panel. Reduce the number of points and/or screens."},
        {IDS_KIND_POINT, "Point"},
        {IDS_KIND_SCREEN, "Screen"},
        {IDS_KIND_SCRIPT, "Script"},
        {IDS_KIND_PANEL, "Panel"},
        {IDS_KIND_SCREEN_GROUP, "Screen group"},
        {IDS_UNKNOWN_REFERENCE, "%s '%s' references an unknown %s '%s' in '%s'"},
        {IDS_KIND_RECIPE_TEMPLATE, "Recipe Template"},
        {IDS_KIND_RECIPE, "Recipe"},
        {IDS_KIND_IMAGE, "Image"},
        {IDS_SCRIPT_NO_BLOCKING, "Script '%s' has suppressed blocking for panel '%s'"},
        {IDS_DOWNLOADED_FILE, "Successfully downloaded '%s'"},
        {IDS_UPLOADING_FILE, "Uploading to '%s'"},
        {IDS_UPLOADED_FILE, "Successfully uploaded to '%s'"},
        {IDS_ABORTED_PANEL, "Aborted whilst processing panel '%s'"},
        {IDS_DOWNLOADING_PROTOCOL, "Downloading the protocol to panel '%s', Id '%d'"},
        {IDS_DOWNLOADING_CONFIGURATION, "Downloading configuration to panel '%s', Id '%d'"},
        {IDS_DOWNLOAD_FINISHED, "Finished downloading to panel '%s', Id '%d'"},
        {IDS_UPLOAD_REQUEST, "Send upload request to panel '%s', ID '%d'"},
        {IDS_OPEN_SCREEN_GROUPS, "Opening screen groups from file '%s'"},
        {IDS_OPEN_PANEL, "Opening panel details from file '%s'"},
        {IDS_OPEN_POINTS, "Opening points from file  '%s'"},
        {IDS_OPEN_SCREENS, "Opening screens from file '%s'"},
        {IDS_NO_POINTS, "Uploaded configuration has no points"},
        {IDS_NO_SCREENS, "Uploaded configuration has no screens"},
        {IDS_UPDATE_PANEL, "updating panel, port and device configuration"},
        {IDS_UPLOAD_UNKNOWN_ERROR, "Unknown error occured whilst uploading from the panel"},
        {IDS_UPDATED_PANEL, "Sucessfully updated panel, port and device configuration"},
        {IDS_UPDATE_SCREENS, "Updating the screens"},
        {IDS_UPDATE_SCREEN_GROUPS, "Updating the screen groups"},
        {IDS_UPDATE_POINTS, "Updating the points"},
        {IDS_UPDATED_SCREENS, "Sucessfully updated screens"},
        {IDS_UPDATED_SCREEN_GROUPS, "Successfully updated screen groups"},
        {IDS_UPDATED_POINTS, "Successfully updated points"},
        {IDS_CHECKING_FIRMWARE, "Checking target panel for firmware."},
        {IDS_DOWNLOADING_FIRMWARE, "Target panel has no firmware. Downloading firmware."},
        {IDS_FIRMWARE_FOUND, "Firmware found."},
        {IDS_OPENED_SCRIPTS, "Opened scripts from file '%s'"},
        {IDS_UPDATE_SCRIPTS, "Updating the Scripts"},
        {IDS_UPDATED_SCRIPTS, "Successfully updated scripts"},
        {IDS_UNKNOWN_UPLOAD_REFERENCE, "%s '%s' references an unknown %s in context '%s'. This Reference will be removed."},
        {IDS_OLD_FIRMWARE, "Panel '%s' currently contains old software, the panel flash must be cleared before "
                           "downloading."},
        {IDS_CREATE_FILE_ERROR, "File error '%s' occured trying to create '%s'"},
        {IDS_READ_FILE_ERROR, "File error '%s' occured trying to read '%s'"},
        {IDS_VERSION_FROM_FILE, "Getting version information from file '%s'"},
        {IDS_VERSION_FROM_PANEL, "Get version information from panel."},
        {IDS_OPENED_TEMPLATES, "Opened recipe template file '%s'"},
        {IDS_OPENED_RECIPES, "Opened recipe file '%s'"},
        {IDS_UPDATE_TEMPLATES, "Updating the Recipe Templates"},
        {IDS_UPDATED_TEMPLATES, "Successfully updated recipe templates"},
        {IDS_UPDATE_RECIPES, "Updating the Recipes"},
        {IDS_UPDATED_RECIPES, "Successfully updated recipes"},
        {IDS_OPENED_IMAGES, "Opened image file '%s'"},
        {IDS_UPDATE_IMAGES, "Updating the Images"},
        {IDS_UPDATED_IMAGES, "Successfully updated images"},
        {IDS_FIRMWARE_VERSION, "Firmware found - version %d.%d"},
        {IDS_REG_DEFAULT_PORT, "DefaultPort"},
        {IDS_REG_HIGH_SPEED_PORT, "HighSpeedPort"},
        {IDS_REG_BAUD_RATE, "BaudRate"},
        {IDS_REG_HIGH_BAUD_RATE, "HighBaudRate"},
        {IDS_REG_ENABLE_PARITY, "EnableParity"},
        {IDS_REG_PARITY, "Parity"},
        {IDS_REG_DATA_BITS, "DataBits"},
        {IDS_REG_STOP_BITS, "StopBits"},
        {IDS_REG_ENABLE_FLOW_CONTROL, "EnableFlowControl"},
        {IDS_REG_RTS_CONTROL, "RTSControl"},
        {IDS_REG_DTR_CONTROL, "DTRControl"},
        {IDS_REG_RTS_CTS_DELAY, "RTSCTSDelay"},
        {IDS_REG_RETRY_COUNT, "RetryCount"},
        {IDS_REG_TIMEOUT, "Timeout"},
        {IDS_REG_REQUEST_MESSAGE_DELAY, "RequestMessageDelay"},
        {IDS_REG_SOFTWARE_EXT, "SoftwareExt"},
        {IDS_REG_PROTOCOL_EXT, "ProtocolExt"},
        {IDS_REG_DATABASE_EXT, "DatabaseExt"},
        {IDS_REG_DATABASE_INDEX_EXT, "DatabaseIndexExt"},
        {IDS_REG_MAX_PORT, "MaxPort"},
        {IDS_REG_MAX_PANEL_ID, "MaxPanelId"},
        {IDS_REG_KEY, "SOFTWARE\\Kestrine Solutions\\Host Transfer"},
    });
    // Handed out as a const reference, so callers share the one table and can't alter it through
    // this function.
    return strings;
}

}  // namespace

// Going through Table() means that asking for the handle also builds the table when that has not
// happened yet, so no separate set-up call has to come first. The handle belongs to the static
// table and is only lent to the caller. It is what ModuleLoadString needs, next to an id, to look
// in this library's texts.
HINSTANCE FerrydockModule() { return Table().Handle(); }

// Turns the result of ModuleLoadString into a yes or no: zero is a failure, any other value a
// success. The text comes back through the reference, so a caller that must tell an unknown id
// from a found one should use this function and test the result before using the text. Patterns
// arrive with their placeholders still in them; filling them in is left to the caller.
bool FerrydockLoadString(UINT id, CString& text) { return ModuleLoadString(&text, id, FerrydockModule()) != 0; }

// The short form for places that need the text as a value, such as an argument of a format call.
// The caller gets a string of its own and may change it without touching the table. For 1107 that
// is the text listed under that code; for an entry such as IDS_DOWNLOADING_FILE it is the pattern,
// %s included.
CString FerrydockString(UINT id)
{
    CString text;
    // The result is dropped on purpose of the signature: only a string is returned, so a failed
    // look-up is not reported to the caller.
    FerrydockLoadString(id, text);
    return text;
}
