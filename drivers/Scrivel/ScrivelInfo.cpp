// The text-file data source driver and its library's exports.
#include "ScrivelInfo.h"

#include "ScrivelStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

#include <algorithm>

namespace {

// Describes a data source with two models and case-sensitive table letters as constant data, and
// packs its addresses together with a file name. Each table row carries a mask of the models that
// have it, and TableInfo rebuilds the tables from the rows of the current model. Code that writes
// the model index directly therefore has to call TableInfo afterwards. CompressAddress leaves the
// check and the first three bytes to the base and appends the name from the settings given to
// Start.
enum : int { kCsv = 1, kXml = 2 };

constexpr auto SC = ProtocolBaseUnit::ServerConfigured;
constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr unsigned kCsvOnly = ModelsOf({kCsv});

// A time of two fields that starts at 8190 ends at 8191, the last element, so "t" and "s" stop at
// 8190 and the three-field "T" and "S" at 8189. The number before the model mask, 0 to 5, is the
// first byte of the packed address.
const SDriverTable kTables[] = {
    {"D", IDS_SCRIVEL_D_TABLE, IDS_SCRIVEL_D_DESC, 0, 8191, 4, SC, 100, false, "", 0, ModelsOf({kCsv, kXml})},
    {"t", IDS_SCRIVEL_HHMM_TABLE, IDS_SCRIVEL_HHMM_DESC, 0, 8190, 4, SC, 1, false, "", 1, kCsvOnly},
    {"s", IDS_SCRIVEL_SCHEDULE_HHMM_TABLE, IDS_SCRIVEL_SCHEDULE_HHMM_TABLE, 0, 8190, 4, PB, 1, true, "", 2, kCsvOnly},
    {"T", IDS_SCRIVEL_HHMMSS_TABLE, IDS_SCRIVEL_HHMMSS_DESC, 0, 8189, 4, SC, 1, false, "", 3, kCsvOnly},
    {"S", IDS_SCRIVEL_SCHEDULE_HHMMSS_TABLE, IDS_SCRIVEL_SCHEDULE_HHMMSS_DESC, 0, 8189, 4, PB, 1, true, "", 4, kCsvOnly},
    {"X", IDS_SCRIVEL_X_TABLE, IDS_SCRIVEL_X_DESC, 0, 0, 1, ProtocolBaseUnit::Word, 1, false, "", 5, kCsvOnly},
};

const SDriverForm kForm = {
    .strings = ScrivelStrings(),
    .tables = kTables,
    .tooShort = IDS_SCRIVEL_TOO_SHORT,
    .notValid = IDS_SCRIVEL_TABLE_NOT_VALID,
    .firstModel = IDS_SCRIVEL_MODEL_FIRST,
    .modelCount = 2,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
    .upperCase = false,
};

}  // namespace

KS_DRIVER_EXPORTS(CScrivelInfo, OtherMakerProtocol("Scrivel.dll"))

CScrivelInfo::CScrivelInfo() : CTableDriverInfo(kForm) { Start(&m_ScrivelProperties); }

void CScrivelInfo::ModelChangeWarnings()
{
    // Only the CSV model has the time tables, so a change to XML warns.
    SetWarningMatrix({0, 4, 0, 4});
}

void CScrivelInfo::TableInfo()
{
    // Comes before the index is looked at, so an index without a model leaves no tables from the
    // previous one.
    DestroyTableDefinitions();
    switch (GetPLCModelIndex()) {
    case 0:
        // Written back so that GetPLCModelIndex agrees with the tables built here.
        m_DeviceProperties.m_nModelIndex = kCsv;
        TableInfoCSV();
        break;
    case kCsv:
        TableInfoCSV();
        break;
    case kXml:
        TableInfoXML();
        break;
    default:
        break;
    }
}

void CScrivelInfo::TableInfoCSV() { AppendTables(kCsv); }

void CScrivelInfo::TableInfoXML() { AppendTables(kXml); }

void CScrivelInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    if (!PackCheckedAddress(address, bytes))
        return;
    constexpr int kTextStart = 3;
    bytes.SetSize(kFormLength);
    // Clears all 256 bytes behind the first three, so a short name is followed by zeros whatever
    // the array held before.
    std::fill(bytes.GetData() + kTextStart, bytes.GetData() + kFormLength, BYTE{0});
    const CString& text = m_ScrivelProperties.m_strFileName;
    // The name is cut at 255 characters in a space of 256, so at least one zero ends it; a name of
    // 300 loses its last 45.
    const int n = std::min(text.GetLength(), CScrivelProperties::kMaxFileName);
    std::copy(text.GetString(), text.GetString() + n, bytes.GetData() + kTextStart);
}
