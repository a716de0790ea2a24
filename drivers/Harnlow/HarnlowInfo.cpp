// The drive driver and its library's exports.
#include "HarnlowInfo.h"

#include "HarnlowStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Builds one table row per drive menu at load time and hands the rows, with the text ids, to the
// table-driven base class through a single form. kTables has to stand above kForm, because the
// objects of one source file are initialised from top to bottom and the form takes the rows. On
// top of the base class come a station made of two joined parts and a packed address of two bytes.
constexpr auto SC = ProtocolBaseUnit::ServerConfigured;

// Menu n: prefix, last parameter and read-only parameters.
struct SMenu {
    const char* prefix;
    LONG last;
    const char* readOnly;
};

const SMenu kMenus[] = {
    {"01", 50, "1-3, 11-13, 17, 35-47, 49-50"},
    {"02", 41, "1, 32-41"},
    {"03", 31, "1-4, 26-27"},
    {"04", 20, "1-4, 17-20"},
    {"05", 33, "1-5, 23"},
    {"06", 38, "22-29, 35-36"},
    {"07", 32, "1-5, 27-29, 31-32"},
    {"08", 28, "1-8"},
    {"09", 33, "1-3, 26-32"},
    {"10", 42, "1-29, 32, 39-42"},
    {"11", 40, "29, 32-37, 39-40"},
    {"12", 17, "1-2"},
    {"13", 19, "1-2, 16-18"},
    {"14", 22, "1, 19-22"},
    {"15", 22, "1-6, 11-14, 16, 18"},
    {"16", 41, "1"},
    {"17", 28, "1-4"},
    {"18", 50, "2-10"},
    {"19", 50, "2-10"},
    {"20", 50, nullptr},
};

const std::vector<SDriverTable> kTables = [] {
    std::vector<SDriverTable> rows;
    for (UINT i = 0; i < std::size(kMenus); ++i) {
        // Ids and code follow the position in kMenus: "10" at i = 9 gets name id 209, description
        // id 309 and code 10. Codes begin at 1 so that 0 stays free for an unknown menu.
        SDriverTable row{kMenus[i].prefix, IDS_HARNLOW_MENU_FIRST + i, IDS_HARNLOW_DESC_FIRST + i, 0, kMenus[i].last, 2, SC, 1,
                         false, "", static_cast<BYTE>(i + 1)};
        row.shortest = 2;
        row.readOnlyRanges = kMenus[i].readOnly;
        rows.push_back(row);
    }
    return rows;
}();

const SDriverForm kForm = {
    .strings = HarnlowStrings(),
    .tables = kTables,
    .tooShort = IDS_HARNLOW_TOO_SHORT,
    .notValid = IDS_HARNLOW_TABLE_NOT_VALID,
    .firstModel = IDS_HARNLOW_MODEL_FIRST,
    .modelCount = 2,
    .startOnFirstModel = false,
};

}  // namespace

KS_DRIVER_EXPORTS(CHarnlowInfo, OtherMakerProtocol("Harnlow.dll"))

CHarnlowInfo::CHarnlowInfo() : CTableDriverInfo(kForm) { Start(); }

void CHarnlowInfo::DeviceAddressInfo()
{
    // Assignment drops the group part an earlier call attached, so there is one.
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 9}, KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1});
    auto group = std::make_unique<CKSLocation>(TableOffsetRange{0, 9}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 2});
    CString delimiter(".");
    group->AttatchDelimiter(&delimiter);
    // release gives up ownership here, so this function no longer frees the group part.
    m_DeviceAddress.AttatchFriendLocation(group.release());
}

void CHarnlowInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    bytes.SetSize(2);
    bytes[0] = CodeOfPrefix(text, 2, 0);
    // The number is read even when the menu is unknown, so "2150" packs as 0, 50. Two characters
    // serve both reads: "01" packs as 1, 1.
    bytes[1] = static_cast<BYTE>(DecimalAt(text.Right(2), 0) & 0xFF);
}
