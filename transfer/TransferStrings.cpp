// The transfer library's texts. A status code's text lives under the code itself.
#include "TransferStrings.h"

#include "toolmere/StringResources.h"

namespace {

const CModuleStrings& Table()
{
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
        {IDS_ABORTED, "Aborted whilst processing panel '%s'"},
        {IDS_POINTS_START, "Preparing points for '%s'"},
        {IDS_SCREENS_START, "Preparing screens for '%s'"},
        {IDS_POINTS_DONE, "Points for '%s', prepared in file '%s'"},
        {IDS_SCREENS_DONE, "Screens for '%s', prepared in file '%s'"},
        {IDS_UNKNOWN_DEVICE, "Point '%s' references unknown device '%s'"},
        {IDS_PANEL_START, "Preparing panel settings for '%s'"},
        {IDS_PANEL_DONE, "Settings for '%s', prepared in file '%s'"},
        {IDS_SCREEN_GROUPS_START, "Preparing screen groups for '%s'"},
        {IDS_SCREEN_GROUPS_DONE, "Screen Groups for '%s' prepared in file '%s'"},
        {IDS_PROTOCOL_FILE_MISSING, "Unable to locate protocol '%s' file '%04d.pro' missing"},
        {IDS_RECORD_DISCARDED, "Packed database exceeded the panel's memory, item '%s' has been discarded"},
        {IDS_SCREEN_BLOCKS_START, "Preparing screen communcations blocks for '%s'"},
        {IDS_SCREEN_BLOCKS_DONE, "Screen blocks for '%s', prepared in file '%s'"},
        {IDS_MEMORY_USED, "Prepared database is using %d%% of the available memory on panel '%s'."},
        {IDS_SCRIPTS_START, "Preparing scripts for '%s'"},
        {IDS_SCRIPTS_DONE, "Scripts for '%s', prepared in file '%s'"},
        {IDS_SCRIPT_HAS_ERRORS, "Script '%s' contains %d errors. The script has been discarded."},
        {IDS_SCRIPT_CALL_PARAMETER, "'%s' in call to script '%s' from %s '%s' in '%s'"},
        {IDS_POLL_ALWAYS_LIMIT, "Panel '%s' is limited to %d points with actions or  message text alarms and events. "
                                "Point '%s' reading from address '%s' will not read unless displayed on a screen."},
        {IDS_SCREEN_POINT_LIMIT, "Panel '%s' is limited to %d external points per screen. Point '%s' reading from "
                                 "address '%s' will fail to read on screen '%s'"},
        {IDS_SCREEN_POINTS_EXCEEDED, "Panel '%s' is limited to %d external points per screen. Screen '%s' has "
                                     "exceeded this by %d, these points will not be read."},
        {IDS_POINT_DATA_REMOVED, "Point '%s' had data that is incompatable with panel '%s', this data has been removed."},
        {IDS_INTERNAL_POINT_LIMIT, "Panel '%s' is limited to %d internal points, %d found, remove %d using the "
                                   "spreadsheet."},
        {IDS_TEMPLATES_START, "Preparing recipe templates for '%s'"},
        {IDS_TEMPLATES_DONE, "Recipe templates for '%s', prepared in file '%s'"},
        {IDS_RECIPES_START, "Preparing recipes for '%s'"},
        {IDS_RECIPES_DONE, "Recipes for '%s', prepared in file '%s'"},
        {IDS_IMAGES_START, "Preparing images for '%s'"},
        {IDS_IMAGES_DONE, "Images for '%s', prepared in file '%s'"},
        {IDS_RECIPE_EDITING_LOST, "Editing recipes will not be possible due to the size of this database."},
        {IDS_PRIMARY_LANGUAGE_START, "Preparing primary language for '%s'"},
        {IDS_PRIMARY_LANGUAGE_DONE, "Primary language for '%s', prepared in file '%s'"},
        {IDS_SECONDARY_LANGUAGE_START, "Preparing secondary language for '%s'"},
        {IDS_SECONDARY_LANGUAGE_DONE, "Secondary language for '%s', prepared in file '%s'"},
        {IDS_TRANSLATION_KEY, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Translation Location"},
        {IDS_TRANSLATION_VALUE, "Location"},
        {IDS_FONT_START, "Preparing Panel font for '%s'"},
        {IDS_FONT_DONE, "Font for '%s', prepared in file '%s'"},
        {IDS_SEGMENT_REPORT, "Data segment report for panel '%s'..."},
        {IDS_SEGMENT_MAIN, "Main Database : %d%%"},
        {IDS_SEGMENT_GRAPHICS, "Graphics : %d%%"},
        {IDS_SEGMENT_SCRIPTS, "Scripts : %d%%"},
        {IDS_SEGMENT_RECIPES, "Recipes : %d%%"},
        {IDS_SEGMENT_BITMAPS, "Bitmaps : %d%%"},
        {IDS_SEGMENT_HELPER_SCRIPTS, "Helper Scripts : %d%%"},
        {IDS_HELPER_SCRIPTS_START, "Preparing helper scripts for '%s'"},
        {IDS_HELPER_SCRIPTS_DONE, "Helper scripts for '%s', prepared in file '%s'"},
        {IDS_NOT_A_FILE_NAME, "'%s' of panel '%s' is not a plain file name; nothing was read from it"},
        {IDS_PANEL_NOT_A_FOLDER, "The panel name '%s' cannot name a folder; nothing was prepared"},
        {IDS_BAD_PANEL_TYPE, "Panel type %d of panel '%s' is not one this library prepares"},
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
    return strings;
}

}  // namespace

HINSTANCE FerrydockModule() { return Table().Handle(); }

bool FerrydockLoadString(UINT id, CString& text) { return ModuleLoadString(&text, id, FerrydockModule()) != 0; }

CString FerrydockString(UINT id)
{
    CString text;
    FerrydockLoadString(id, text);
    return text;
}
