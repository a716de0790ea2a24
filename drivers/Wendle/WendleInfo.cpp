// The I/O module driver and its library's exports.
#include "WendleInfo.h"

#include "WendleStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

constexpr auto DW = ProtocolBaseUnit::DoubleWord;
// Index 0 (settings that name no type yet) reads digital data like the first types.
constexpr unsigned kDigitalTypes = ModelsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14});
constexpr unsigned kAnalogTypes = ModelsOf({11, 12, 13, 14, 15, 16});
constexpr unsigned kFloatingTypes = ModelsOf({17});

const SDriverTable kTables[] = {
    {"D", IDS_WENDLE_DIGITAL_TABLE, IDS_WENDLE_DIGITAL_DESC, 0, 0, 1, DW, 1, false, ".", 0, kDigitalTypes},
    {"A", IDS_WENDLE_ANALOG_TABLE, IDS_WENDLE_ANALOG_DESC, 0, 7, 1, ProtocolBaseUnit::Word, 1, false, ".", 1, kAnalogTypes},
    {"F", IDS_WENDLE_FLOATING_TABLE, IDS_WENDLE_FLOATING_DESC, 0, 0, 1, DW, 1, false, ".", 2, kFloatingTypes},
};

const SDriverForm kForm = {
    .strings = WendleStrings(),
    .tables = kTables,
    .tooShort = IDS_WENDLE_TOO_SHORT,
    .notValid = IDS_WENDLE_TABLE_NOT_VALID,
    .firstModel = IDS_WENDLE_MODEL_FIRST,
    .modelCount = CWendleInfo::kModelCount,
    .deviceAddress = SDeviceAddressForm{0x00, 0xFF, 2, RADIX_HEXADECIMAL, 2},
};

// Bit t set: the module type has table t.
unsigned TablesOf(int model)
{
    unsigned set = 0;
    for (size_t t = 0; t < std::size(kTables); ++t)
        set |= (kTables[t].models >> model & 1u) << t;
    return set;
}

}  // namespace

KS_DRIVER_EXPORTS(CWendleInfo, OtherMakerProtocol("Wendle.dll"))

CWendleInfo::CWendleInfo() : CTableDriverInfo(kForm) { Start(); }

void CWendleInfo::ModelChangeWarnings()
{
    CWordArray& warnings = m_DeviceProperties.m_ModelWarnings;
    warnings.SetSize(kModelCount * kModelCount);
    for (int from = 1; from <= kModelCount; ++from) {
        for (int to = 1; to <= kModelCount; ++to) {
            const unsigned a = TablesOf(from);
            const unsigned b = TablesOf(to);
            const WORD code = a == b ? 0 : (a & b) != 0 ? 4 : 8;
            warnings[(from - 1) * kModelCount + (to - 1)] = code;
        }
    }
}

void CWendleInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    text.MakeUpper();
    const BYTE code = text.Left(1) == "A" ? 1 : text.Left(1) == "F" ? 2 : 0;
    PackCodeAndValue(bytes, code, DecimalAt(text, 1, 1));
}
