// The Quarnet serial driver and its library's exports.
#include "BremnetInfo.h"

#include "drivers/common/DriverRegistration.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The OPC server's entry of this driver carries no "Test" value.
const SDriverProtocolEntry kBremnetProtocols[] = {
    {"Quarnet", "Quarnet", "Bremnet Protocol.dll", "Bremnet.dll", "Quarnet", "Quarnet", 38, "NetSerial", "Master", false},
};

// Turns model numbers into a bit set with bit m for model m, so Models({2, 3}) is 4 + 8 = 12. Bit
// 0 stays unused because models count from 1.
constexpr unsigned Models(std::initializer_list<int> models)
{
    unsigned bits = 0;
    for (int m : models)
        bits |= 1u << m;
    return bits;
}

// A model outside the list gives 0, which matches no row, so lookups find nothing and TableInfo
// adds no table. The check also keeps a negative or too large number out of the shift, where it
// would be undefined.
unsigned ModelBit(int model) { return model >= 1 && model <= CBremnetInfo::kModelCount ? 1u << model : 0u; }

constexpr unsigned kModicon = Models({1});
// Both models share these rows. Model 3 has one table more, "%RL", whose row names that model
// alone.
constexpr unsigned kHarlo = Models({2, 3});
constexpr unsigned kRelay = Models({4});
constexpr unsigned kDrive = Models({5});
constexpr unsigned kPanel = Models({6});

// One table as one or more models have it. A prefix may occur in several rows with different
// limits, as "%I" does for 16 and 32 points, as long as no model is in two rows of the same name:
// the lookup by name takes the first match.
struct STableRow {
    unsigned models;  // bit m set: the table is one of model m's
    const char* prefix;
    UINT name;
    UINT description;
    LONG first;
    LONG last;
    // Digits are counted in the row's radix: 15 is one hexadecimal digit, while the last PWM
    // offset, 16, is written "10" and needs two.
    LONG digits;
    LocationRadix radix;
    ProtocolBaseUnit unit;
    LONG maxBlock;
    bool readOnly;
    bool bitDelimiter;  // "." separates a bit number from the offset
};

constexpr auto PB = ProtocolBaseUnit::PackedBit;
constexpr auto BY = ProtocolBaseUnit::Byte;
constexpr auto WO = ProtocolBaseUnit::Word;
constexpr auto DW = ProtocolBaseUnit::DoubleWord;
constexpr auto DEC = RADIX_DECIMAL;
constexpr auto HEX = RADIX_HEXADECIMAL;

// Every model's tables, in list order.
const STableRow kTables[] = {
    {kModicon, "CL", IDS_BREMNET_NAME_COILS, IDS_BREMNET_DESC_INTERNAL_DIGITAL, 1, 65535, 5, DEC, PB, 100, false, false},
    {kModicon, "IN", IDS_BREMNET_NAME_INPUTS, IDS_BREMNET_DESC_DIGITAL_INPUTS_LC, 1, 65535, 5, DEC, PB, 100, true, false},
    {kModicon, "HR", IDS_BREMNET_NAME_HOLDING, IDS_BREMNET_DESC_INTERNAL_ANALOG, 1, 65535, 5, DEC, WO, 100, false, true},
    {kModicon, "IR", IDS_BREMNET_NAME_INPUT_REGISTERS, IDS_BREMNET_DESC_ANALOG_INPUTS_LC, 1, 65535, 5, DEC, WO, 100, true, true},

    {kHarlo, "%I", IDS_BREMNET_NAME_PI, IDS_BREMNET_DESC_DIGITAL_INPUTS, 1, 2048, 4, DEC, PB, 100, true, false},
    {kHarlo, "%IG", IDS_BREMNET_NAME_PIG, IDS_BREMNET_DESC_GLOBAL_DIGITAL_INPUTS, 1, 256, 3, DEC, PB, 100, true, false},
    {kHarlo, "%S", IDS_BREMNET_NAME_PS, IDS_BREMNET_DESC_SYSTEM_BITS, 1, 256, 3, DEC, PB, 100, true, false},
    {kHarlo, "%K", IDS_BREMNET_NAME_PK, IDS_BREMNET_DESC_KEY_BITS, 1, 256, 3, DEC, PB, 100, true, false},
    {kHarlo, "%Q", IDS_BREMNET_NAME_PQ, IDS_BREMNET_DESC_DIGITAL_OUTPUTS, 1, 2048, 4, DEC, PB, 100, false, false},
    {kHarlo, "%M", IDS_BREMNET_NAME_PM, IDS_BREMNET_DESC_RETENTIVE_BITS, 1, 2048, 4, DEC, PB, 100, false, false},
    {kHarlo, "%T", IDS_BREMNET_NAME_PT, IDS_BREMNET_DESC_TEMPORARY_BITS, 1, 2048, 4, DEC, PB, 100, false, false},
    {kHarlo, "%QG", IDS_BREMNET_NAME_PQG, IDS_BREMNET_DESC_GLOBAL_DIGITAL_OUTPUTS, 1, 256, 3, DEC, PB, 100, false, false},
    {kHarlo, "%AI", IDS_BREMNET_NAME_PAI, IDS_BREMNET_DESC_ANALOG_INPUTS, 1, 512, 3, DEC, WO, 100, true, true},
    {kHarlo, "%AIG", IDS_BREMNET_NAME_PAIG, IDS_BREMNET_DESC_GLOBAL_ANALOG_INPUTS, 1, 32, 2, DEC, WO, 100, true, true},
    {kHarlo, "%SR", IDS_BREMNET_NAME_PSR, IDS_BREMNET_DESC_SYSTEM_REGISTERS, 1, 32, 2, DEC, WO, 100, true, true},
    {kHarlo, "%AQ", IDS_BREMNET_NAME_PAQ, IDS_BREMNET_DESC_ANALOG_OUTPUTS, 1, 512, 3, DEC, WO, 100, false, true},
    {kHarlo, "%R", IDS_BREMNET_NAME_PR, IDS_BREMNET_DESC_GENERAL_REGISTERS, 1, 9999, 4, DEC, WO, 100, false, true},
    // Logged registers are read one at a time.
    {Models({3}), "%RL", IDS_BREMNET_NAME_PRL, IDS_BREMNET_DESC_LOGGED_REGISTERS, 1, 9999, 4, DEC, WO, 1, false, true},
    {kHarlo, "%AQG", IDS_BREMNET_NAME_PAQG, IDS_BREMNET_DESC_GLOBAL_ANALOG_OUTPUTS, 1, 32, 2, DEC, WO, 100, false, true},

    {kRelay, "T", IDS_BREMNET_NAME_T, IDS_BREMNET_DESC_TIMERS, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "C", IDS_BREMNET_NAME_C, IDS_BREMNET_DESC_COUNTERS, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "R", IDS_BREMNET_NAME_R, IDS_BREMNET_DESC_CLOCK, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "G", IDS_BREMNET_NAME_G, IDS_BREMNET_DESC_ANALOGS, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "I", IDS_BREMNET_NAME_I, IDS_BREMNET_DESC_INPUTS, 1, 12, 1, HEX, PB, 12, true, false},
    {kRelay, "Q", IDS_BREMNET_NAME_Q, IDS_BREMNET_DESC_OUTPUTS, 1, 8, 1, HEX, PB, 8, false, false},
    {kRelay, "M", IDS_BREMNET_NAME_M, IDS_BREMNET_DESC_M_COIL, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "N", IDS_BREMNET_NAME_N, IDS_BREMNET_DESC_NODE_COIL, 1, 15, 1, HEX, PB, 15, false, false},
    {kRelay, "X", IDS_BREMNET_NAME_X, IDS_BREMNET_DESC_EXPANSION_INPUT, 1, 12, 1, HEX, PB, 12, true, false},
    {kRelay, "Y", IDS_BREMNET_NAME_Y, IDS_BREMNET_DESC_EXPANSION_OUTPUT, 1, 12, 1, HEX, PB, 12, false, false},
    {kRelay, "RTC", IDS_BREMNET_NAME_RTC, IDS_BREMNET_DESC_CLOCK_BLOCK, 1, 7, 1, HEX, BY, 1, false, false},
    {kRelay, "A", IDS_BREMNET_NAME_A, IDS_BREMNET_DESC_ANALOG_BLOCK, 1, 8, 1, HEX, WO, 8, true, false},
    {kRelay, "AP", IDS_BREMNET_NAME_AP, IDS_BREMNET_DESC_ANALOG_PRESET, 1, 15, 1, HEX, WO, 15, false, false},
    {kRelay, "TFB", IDS_BREMNET_NAME_TFB, IDS_BREMNET_DESC_TIMER_BLOCK, 1, 15, 1, HEX, WO, 15, true, false},
    {kRelay, "TFBP", IDS_BREMNET_NAME_TFBP, IDS_BREMNET_DESC_TIMER_PRESET, 1, 15, 1, HEX, WO, 15, false, false},
    {kRelay, "CFB", IDS_BREMNET_NAME_CFB, IDS_BREMNET_DESC_COUNTER_BLOCK, 1, 15, 1, HEX, DW, 1, true, false},
    {kRelay, "CFBP", IDS_BREMNET_NAME_CFBP, IDS_BREMNET_DESC_COUNTER_PRESET, 1, 15, 1, HEX, DW, 1, false, false},
    {kRelay, "PWM", IDS_BREMNET_NAME_PWM, IDS_BREMNET_DESC_PWM, 1, 16, 2, HEX, WO, 1, false, false},
    {kRelay, "RUN", IDS_BREMNET_NAME_RUN, IDS_BREMNET_DESC_RUN_STOP, 1, 1, 1, HEX, PB, 1, false, false},

    {kDrive, "S", IDS_BREMNET_NAME_S, IDS_BREMNET_DESC_COMMAND_DATA, 0, 8, 2, DEC, WO, 9, false, true},
    {kDrive, "M", IDS_BREMNET_NAME_M, IDS_BREMNET_DESC_MONITOR_DATA, 0, 16, 2, DEC, WO, 17, true, true},

    {kPanel, "B", IDS_BREMNET_NAME_B, IDS_BREMNET_DESC_DIGITAL_DATA, 1, 800, 3, DEC, PB, 100, false, false},
    {kPanel, "R", IDS_BREMNET_NAME_R, IDS_BREMNET_DESC_ANALOGUE_DATA, 1, 500, 3, DEC, WO, 100, false, true},

    // The I/O blocks read or write all their points in one request.
    {Models({7, 8}), "%I", IDS_BREMNET_NAME_PI, IDS_BREMNET_DESC_DIGITAL_INPUTS, 0, 15, 2, DEC, PB, 16, true, false},
    {Models({9}), "%I", IDS_BREMNET_NAME_PI, IDS_BREMNET_DESC_DIGITAL_INPUTS, 0, 31, 2, DEC, PB, 32, true, false},
    {Models({7, 10, 11}), "%Q", IDS_BREMNET_NAME_PQ, IDS_BREMNET_DESC_DIGITAL_OUTPUTS, 0, 15, 2, DEC, PB, 16, false, false},
    {Models({12}), "%Q", IDS_BREMNET_NAME_PQ, IDS_BREMNET_DESC_DIGITAL_OUTPUTS, 0, 31, 2, DEC, PB, 32, false, false},
};

// The Harlo controllers' form: a table code and the offset moved into the
// controller's flat address space.
struct SHarloCode {
    UINT name;
    BYTE code;
    // Added to the offset as typed, which starts at 1: "%S5" becomes 4005 under code 1. The
    // highest sum, 9999 + 10000 = 19999, fits in a WORD.
    WORD add;
};

// Tables with the same code share one address space, so their additions must lie further apart
// than the tables are long. Under code 0, "%Q" takes 1 to 2048, "%M" 3001 to 5048, "%T" 6001 to
// 8048 and "%QG" 9001 to 9256.
const SHarloCode kHarloCodes[] = {
    {IDS_BREMNET_NAME_PI, 1, 0},      {IDS_BREMNET_NAME_PIG, 1, 3000},  {IDS_BREMNET_NAME_PS, 1, 4000},
    {IDS_BREMNET_NAME_PK, 1, 5000},   {IDS_BREMNET_NAME_PQ, 0, 0},      {IDS_BREMNET_NAME_PM, 0, 3000},
    {IDS_BREMNET_NAME_PT, 0, 6000},   {IDS_BREMNET_NAME_PQG, 0, 9000},  {IDS_BREMNET_NAME_PAI, 3, 0},
    {IDS_BREMNET_NAME_PAIG, 3, 3000}, {IDS_BREMNET_NAME_PSR, 3, 4000},  {IDS_BREMNET_NAME_PAQ, 2, 0},
    {IDS_BREMNET_NAME_PR, 2, 10000},  {IDS_BREMNET_NAME_PAQG, 2, 6000}, {IDS_BREMNET_NAME_PRL, 4, 10000},
};

// The smart relays' form: a register number h and a selector byte u.
enum class RelaySelector { Bit, None, Clock, PulseWidth };

// A table puts its offset in one of two places. With plusOffset the offset is added to h and the
// selector is 0; without it h is fixed and the selector carries the offset. RUN needs neither, as
// its only offset is 1.
struct SRelayCode {
    UINT name;
    WORD h;
    bool plusOffset;  // h grows with the offset
    RelaySelector u;
};

// "T3" gives h = 3 with selector 2, and "A3" gives h = 560 + 3 = 563 with selector 0. The growing
// ranges stay apart: TFB covers 513 to 527 and CFB 529 to 543.
const SRelayCode kRelayCodes[] = {
    {IDS_BREMNET_NAME_T, 3, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_C, 4, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_R, 1, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_G, 2, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_I, 6, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_Q, 8, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_M, 5, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_N, 10, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_X, 7, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_Y, 9, false, RelaySelector::Bit},
    {IDS_BREMNET_NAME_RTC, 545, false, RelaySelector::Clock},
    {IDS_BREMNET_NAME_A, 560, true, RelaySelector::None},
    {IDS_BREMNET_NAME_AP, 1072, true, RelaySelector::None},
    {IDS_BREMNET_NAME_TFB, 512, true, RelaySelector::None},
    {IDS_BREMNET_NAME_TFBP, 1024, true, RelaySelector::None},
    {IDS_BREMNET_NAME_CFB, 528, true, RelaySelector::None},
    {IDS_BREMNET_NAME_CFBP, 1040, true, RelaySelector::None},
    {IDS_BREMNET_NAME_PWM, 1121, false, RelaySelector::PulseWidth},
    {IDS_BREMNET_NAME_RUN, 257, false, RelaySelector::None},
};

// The values follow no formula, so each offset has its own case. Offset 6 lies within the table's
// range of 1 to 7 and takes the default 0.
BYTE ClockSelector(int t)
{
    switch (t) {
    case 1: return 16;
    case 2: return 40;
    case 3: return 32;
    case 4: return 63;
    case 5: return 8;
    case 7: return 24;
    default: return 0;
    }
}

BYTE RelaySelectorByte(RelaySelector u, int t)
{
    switch (u) {
    // Selectors count from 0 and offsets from 1, so offset 1 gives 0 and offset 15 gives 14.
    case RelaySelector::Bit: return static_cast<BYTE>(t - 1);
    case RelaySelector::Clock: return ClockSelector(t);
    // Steps of 16 from 0: offset 1 gives 0, offset 2 gives 16 and the last offset, 16, gives 240,
    // which still fits in a byte.
    case RelaySelector::PulseWidth: return static_cast<BYTE>(((t - 1) * 16) & 0xFF);
    case RelaySelector::None: break;
    }
    return 0;
}

// The four bytes most models use: code, a 16-bit value low byte first, a last byte.
void SetFour(CByteArray& bytes, BYTE code, unsigned value, BYTE last)
{
    // The array must have its size before the bytes are assigned by index. Whatever it held before
    // is replaced, and bits of the value above the sixteenth are dropped.
    bytes.SetSize(4);
    bytes[0] = code;
    bytes[1] = static_cast<BYTE>(value & 0xFF);
    bytes[2] = static_cast<BYTE>((value >> 8) & 0xFF);
    bytes[3] = last;
}

// The row of a model's table by its name (names are unique within a model).
const STableRow* RowOfTable(const CString* names, int model, const CString& table)
{
    // The rows hold only text ids, so the caller passes its loaded names and the comparison is
    // made on those. The model narrows the search because the same name can belong to several
    // models.
    const unsigned bit = ModelBit(model);
    for (const STableRow& row : kTables) {
        if ((row.models & bit) != 0 && names[row.name - IDS_BREMNET_NAME_FIRST] == table)
            return &row;
    }
    return nullptr;
}

// Serves both code lists, which share only the name field. The array reference lets the compiler
// supply the length, and null means the name has no entry.
template <class TRow, size_t N>
const TRow* FindCode(const TRow (&rows)[N], UINT name)
{
    for (const TRow& row : rows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

struct SFourBytes {
    BYTE code = 0;
    unsigned value = 0;  // 16 bits are packed
    BYTE last = 0;
};

// The four bytes of an accepted offset v of a table on the models other than the
// plain register layout and the data-logging controller.
bool FourByteForm(int model, UINT name, int v, SFourBytes& form)
{
    // Model 3 uses the same codes but never gets here, since CompressAddress packs it in the long
    // form.
    if (model == 2) {
        const SHarloCode* code = FindCode(kHarloCodes, name);
        // "%M5" gives code 0 and 3000 + 5 = 3005, or 0x0BBD, which SetFour packs as 00 BD 0B 00.
        if (code)
            form = {code->code, static_cast<unsigned>(v + code->add), 0};
        return code != nullptr;
    }
    if (model == 4) {
        const SRelayCode* code = FindCode(kRelayCodes, name);
        // The first byte is 2 for every relay table, and h tells them apart. "A3" has h = 563, or
        // 0x0233, and packs as 02 33 02 00.
        if (code)
            form = {2, code->h + (code->plusOffset ? static_cast<unsigned>(v) : 0u), RelaySelectorByte(code->u, v)};
        return code != nullptr;
    }
    if (model == 5) {
        // The two tables lie end to end in one register space: S0 to S8 become 231 to 239, and M0
        // to M16 become 240 to 256.
        form = {2, static_cast<unsigned>(v + (name == IDS_BREMNET_NAME_S ? 231 : 240)), 0};
        return true;
    }
    if (model == 6) {
        // The offset goes out as typed, starting at 1, and only the code separates the bit table
        // from the word table.
        form = {static_cast<BYTE>(name == IDS_BREMNET_NAME_B ? 0 : 2), static_cast<unsigned>(v), 0};
        return true;
    }
    // The I/O blocks: which group of sixteen points, and the point in it.
    form = {static_cast<BYTE>(name == IDS_BREMNET_NAME_PI ? 3 : 2), v < 16 ? 1u : 2u, static_cast<BYTE>(v < 16 ? v : v - 16)};
    // "%I20" on model 9, for example, gives code 3, group 2 and point 4, packed as 03 02 00 04.
    return true;
}

}  // namespace

KS_DRIVER_EXPORTS(CBremnetInfo, kBremnetProtocols)

CBremnetInfo::CBremnetInfo()
{
    // The texts must be loaded before TableInfo runs, because it takes the table names and
    // descriptions from these arrays. An array index is the text id less the first id of its
    // group.
    for (int i = 0; i < kNameCount; ++i)
        m_TableNames[i] = DriverString(BremnetStrings(), IDS_BREMNET_NAME_FIRST + i);
    for (int i = 0; i < kDescriptionCount; ++i)
        m_TableDescriptions[i] = DriverString(BremnetStrings(), IDS_BREMNET_DESC_FIRST + i);
    // The model must also be set before TableInfo, which picks its rows by it. Model 1 goes with
    // the first model text.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(BremnetStrings(), IDS_BREMNET_MODEL_FIRST);
    // The device address keeps the base's form: stations 1 to 255.
    TableInfo();
    ModelChangeWarnings();
    // The page is added whatever the model, though among the packed forms only that of model 3
    // uses its settings.
    m_DevicePropertySheet.AddPage(m_HarloLogProperties.CreatePage());
}

void CBremnetInfo::EnumeratePLCModels(CStringArray& models)
{
    // The list position counts from 0 and the model index from 1, so entry i names model i + 1.
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(BremnetStrings(), IDS_BREMNET_MODEL_FIRST + i));
}

// Sets a 12 by 12 matrix with a row and a column for each model, so a new model needs both. It is
// not symmetric: row 8, column 9 holds 0 while row 9, column 8 holds 4, so the direction of a
// change matters.
void CBremnetInfo::ModelChangeWarnings()
{
    // Harlo with and without logging, and the I/O blocks of one kind, change
    // into each other with a lighter warning or none.
    SetModelWarnings({
        0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
        8, 0, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8,
        8, 4, 0, 8, 8, 8, 8, 8, 8, 8, 8, 8,
        8, 8, 8, 0, 8, 8, 8, 8, 8, 8, 8, 8,
        8, 8, 8, 8, 0, 8, 8, 8, 8, 8, 8, 8,
        8, 8, 8, 8, 8, 0, 8, 8, 8, 8, 8, 8,
        8, 8, 8, 8, 8, 8, 0, 4, 4, 8, 8, 8,
        8, 8, 8, 8, 8, 8, 4, 0, 0, 8, 8, 8,
        8, 8, 8, 8, 8, 8, 4, 4, 0, 8, 8, 8,
        8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0,
        8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0,
        8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 0,
    });
}

// Rebuilds the table list for the selected model. The old definitions go first, or a second call
// would add the new model's tables to those already there.
void CBremnetInfo::TableInfo()
{
    DestroyTableDefinitions();
    const unsigned bit = ModelBit(GetPLCModelIndex());
    for (const STableRow& row : kTables) {
        if ((row.models & bit) == 0)
            continue;
        // Tables are added in the order of the rows, so model 3 lists "%RL" between "%R" and
        // "%AQG". The increment of 1 is what lets CompressAddress use the raw location directly as
        // the offset.
        CTableDefinition* table =
            AddTable(m_TableNames[row.name - IDS_BREMNET_NAME_FIRST], m_TableDescriptions[row.description - IDS_BREMNET_DESC_FIRST],
                     TableOffsetRange{row.first, row.last}, KSLocationDescriptor{1, row.radix, row.digits, 1});
        table->m_eBaseUnit = row.unit;
        table->m_nMaxBlockSize = row.maxBlock;
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        // Rows without the flag keep the delimiter the new definition came with. The flag is set
        // on word tables only, though not on those of the relays.
        if (row.bitDelimiter)
            table->m_strBitOffsetDelimiter = CString(".");
    }
}

// Turns a table's loaded name back into its text id, the key of both code lists. The result
// depends on the selected model, and 0 means that model has no such table.
UINT CBremnetInfo::NameId(const CString& table)
{
    const STableRow* row = RowOfTable(m_TableNames, GetPLCModelIndex(), table);
    return row ? row->name : 0;
}

CString CBremnetInfo::TablePrefix(const CString& table)
{
    // Only the plain register layout's tables are named apart from their prefix.
    if (GetPLCModelIndex() != 1)
        return WithoutTableSuffix(table);
    // Gives the short form typed in addresses, such as "HR", for the longer table name. A name not
    // found is returned unchanged.
    const STableRow* row = RowOfTable(m_TableNames, 1, table);
    return row ? CString(row->prefix) : table;
}

bool CBremnetInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    const CString tooShort = DriverString(BremnetStrings(), IDS_BREMNET_TOO_SHORT);
    const int model = GetPLCModelIndex();
    // "%A" names no table until its third character says which.
    if ((model == 2 || model == 3) && text == "%A") {
        // Two characters is the part that "%AI", "%AIG", "%AQ" and "%AQG" have in common. The
        // length also goes into the message.
        prefixLength = 2;
        error.Format(tooShort, prefixLength);
        return false;
    }
    // On the relays P begins only PWM.
    if (model == 4 && text.GetLength() < 3 && text.Left(1) == "P") {
        // This catches both "P" and "PW", reported with length 1. From three characters on, the
        // general search decides.
        prefixLength = 1;
        error.Format(tooShort, prefixLength);
        return false;
    }
    return FindTableByPrefix(table, prefixLength, text, error, tooShort, DriverString(BremnetStrings(), IDS_BREMNET_TABLE_NOT_VALID));
}

// Packs an address in the form of the selected model; the model argument is not used. Model 1
// always writes four bytes, even for text it does not know. The other models parse the address
// first and leave the array untouched if it is refused.
void CBremnetInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    const CString text(address ? address : "");
    const int model = GetPLCModelIndex();
    if (model == 1) {
        CompressModicon(text, bytes);
        return;
    }
    CKSLocation offset;
    CString table;
    CString error;
    // The parser takes a pointer to a string it may change, so it gets a copy of the constant
    // text.
    CString copy(text);
    if (!GetOffsetFromRemoteAddress(offset, table, &copy, error))
        return;
    // With increment 1 the raw offset is the value of its text in the table's radix.
    const int v = offset.GetRawLocation();
    const UINT name = NameId(table);
    if (model == 3) {
        // Model 3 shares codes and additions with model 2, but its bytes also carry the log
        // settings. "%RL1" gives code 4 and value 10001.
        if (const SHarloCode* code = FindCode(kHarloCodes, name))
            CompressLogged(code->code, static_cast<WORD>(v + code->add), bytes);
        return;
    }
    SFourBytes form;
    // A table without a code leaves the caller's array as it was.
    if (FourByteForm(model, name, v, form))
        SetFour(bytes, form.code, form.value, form.last);
}

// Reads the text as written, with no check of table or range. The prefix may be in either case,
// and one that is not in the list gets code 0, the same as the first prefix in it.
void CBremnetInfo::CompressModicon(const CString& text, CByteArray& bytes) const
{
    CString prefix = text.Left(2);
    prefix.MakeUpper();
    BYTE code = 0;
    // The position in kPrefixList is the code sent, so the order of that list is part of the byte
    // form.
    for (BYTE i = 0; i < std::size(kPrefixList); ++i) {
        if (prefix == kPrefixList[i])
            code = i;
    }
    // strtol rather than atoi: a number too long for an int must not be undefined.
    const long v = text.GetLength() > 2 ? std::strtol(text.Mid(2), nullptr, 10) : 0;
    // Only the low 16 bits are kept: 70000 becomes 4464, or 0x1170, packed as 70 11. Going through
    // unsigned long makes a negative number wrap in a defined way, so -1 gives 65535. A number too
    // long for strtol comes back as the largest long and gives 65535 as well.
    SetFour(bytes, code, static_cast<unsigned>(static_cast<unsigned long>(v) & 0xFFFF), 0);
}

// Writes a block of fixed length: the code, the value low byte first, a zero byte, the log numbers
// in bytes 4 to 7 and the log text from byte 8.
void CBremnetInfo::CompressLogged(BYTE code, WORD value, CByteArray& bytes) const
{
    constexpr int kTextStart = 8;
    constexpr int kMaxText = 255;  // then one zero byte: 8 + 255 + 1 = 264
    bytes.SetSize(kLoggedFormLength);
    // Clearing the whole block first gives byte 3 its zero, ends the text and removes anything the
    // caller's array held. The lines below write only what differs from zero.
    std::fill(bytes.GetData(), bytes.GetData() + kLoggedFormLength, BYTE{0});
    bytes[0] = code;
    bytes[1] = static_cast<BYTE>(value & 0xFF);
    bytes[2] = static_cast<BYTE>(value >> 8);
    // The numbers go in from third to first. The third has two bytes, low byte first, and the
    // other two have one byte each, so of those only the low eight bits are sent.
    bytes[4] = static_cast<BYTE>(m_HarloLogProperties.m_dwThird & 0xFF);
    bytes[5] = static_cast<BYTE>((m_HarloLogProperties.m_dwThird >> 8) & 0xFF);
    bytes[6] = static_cast<BYTE>(m_HarloLogProperties.m_dwSecond & 0xFF);
    bytes[7] = static_cast<BYTE>(m_HarloLogProperties.m_dwFirst & 0xFF);
    const CString& text = m_HarloLogProperties.m_strLogText;
    const int n = std::min(text.GetLength(), kMaxText);
    std::copy(text.GetString(), text.GetString() + n, bytes.GetData() + kTextStart);
}

void CBremnetInfo::SerializeProperties(CArchive& ar)
{
    // The log settings come before the base's data in the archive. The same calls serve storing
    // and loading, so changing their order would make archives already written unreadable.
    m_HarloLogProperties.Serialize(ar);
    CDriverInfoBase::SerializeProperties(ar);
}

void CBremnetInfo::AddProperties(CPropertiesArray& properties)
{
    CDriverInfoBase::AddProperties(properties);
    // The array receives the address of a member, so the entry is valid only as long as this
    // driver object lives.
    properties.Add(&m_HarloLogProperties);
}

bool CBremnetInfo::DumpToStringList(CStringList& list)
{
    // The result is that of the log settings alone. The base still adds its own lines, whatever
    // the first call returned.
    bool result = m_HarloLogProperties.DumpToStringList(list);
    CDriverInfoBase::DumpToStringList(list);
    return result;
}

bool CBremnetInfo::UpdateFromStringList(CStringList* list)
{
    // The settings are read in the order DumpToStringList writes them, log settings first. Here
    // too the base runs in either case and its result is not passed on.
    bool result = m_HarloLogProperties.UpdateFromStringList(list);
    CDriverInfoBase::UpdateFromStringList(list);
    return result;
}

bool CBremnetInfo::UnPackProperties(CByteArray* bytes)
{
    // The copy is taken before the base unpacks, so that a failed call leaves the log settings as
    // they were even if some had already been overwritten. Only these settings are put back here.
    CHarloLogProperties kept(m_HarloLogProperties);
    if (CDriverInfoBase::UnPackProperties(bytes))
        return true;
    m_HarloLogProperties = kept;
    return false;
}
