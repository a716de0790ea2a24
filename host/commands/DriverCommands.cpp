// vantrel driver ...: ask a protocol driver about addresses without the editors:
// the registered protocols, a driver's models and tables, conversions between
// external addresses and table offsets, byte forms, device addresses and advice.
#include "GuiHost.h"
#include "HostCommand.h"
#include "protocolinfo/DriverLibrary.h"
#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Answers questions about addresses by loading one protocol driver and calling it.
// RunDriverCommand takes the model option out of the words, finds the sub-command in a table,
// opens the driver named by the first word, sets the model and then runs the handler; "list" alone
// works from the registry without a driver. The handlers share the driver's current model, which
// is why it has to be set before they run. Answers go to standard output, errors to standard
// error.
const char kUsage[] =
    "driver list\n"
    "      the registered protocols: entry, number, name, driver file\n"
    "  driver models <driver>\n"
    "      the driver's models and its model-change warning matrix\n"
    "  driver tables <driver> [--model N]\n"
    "      the address tables of a model with their descriptions\n"
    "  driver parse <driver> <address> [--model N]\n"
    "      an external address as table and offset\n"
    "  driver address <driver> <table> <offset> [--model N]\n"
    "      the external address of a raw offset in a table\n"
    "  driver compress <driver> <address> [--model N]\n"
    "      the packed bytes of an external address\n"
    "  driver advice <driver> <address> [--model N]\n"
    "      whether an address is usable, not available, read only or write only\n"
    "  driver device <driver> <device address> [--model N]\n"
    "      checks a device address and shows its packed byte and the device address form\n"
    "  driver sheet <driver> [--model N]\n"
    "      the driver's property sheet (needs a display), then the model chosen\n"
    "      <driver> is a registered entry (\"Ossaret\") or a driver file (\"Ossaret.dll\")";

// Lets the smart pointer give a driver back through DeleteProtocolInfo instead of a plain delete,
// on every way out of a command.
struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

// The texts keep the suite's CR LF line ends; a terminal wants LF.
void PrintText(const CString& text)
{
    // Replace works in place, so the caller's text is copied first.
    CString out(text);
    out.Replace("\r\n", "\n");
    std::fputs(out, stdout);
}

int Fail(const CString& message)
{
    std::fprintf(stderr, "vantrel driver: %s\n", message.GetString());
    return 1;
}

// Arguments after the sub-command, with "--model N" taken out.
struct Arguments {
    // The first word is the driver, so a handler that takes one address expects two words here.
    std::vector<std::string> words;
    // Empty when the option was not given; the driver then keeps the model it starts with.
    std::optional<int> model;
    // Not empty means that splitting stopped early and the words may be incomplete.
    CString error;
};

// The option may stand anywhere after the sub-command, and the last one wins. "parse A B --model
// 3" gives the words A and B and the model 3.
Arguments Split(const std::vector<std::string>& args)
{
    Arguments out;
    // Starts at 1 because the first argument is the sub-command itself.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--model") {
            out.words.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            out.error = "--model needs a model number";
            return out;
        }
        char* end = nullptr;
        // strtol tells of an overflow through errno, which it does not clear itself. The test
        // below also refuses trailing characters such as "3x"; an empty word gives 0 and fails the
        // range of 1 to 255.
        errno = 0;
        long n = std::strtol(args[i + 1].c_str(), &end, 10);
        if (errno || *end || n < 1 || n > 255) {
            out.error.Format("'%s' is not a model number", args[i + 1].c_str());
            return out;
        }
        out.model = static_cast<int>(n);
        // Steps over the number, which would otherwise be taken for a word.
        ++i;
    }
    return out;
}

// A registered entry is looked up for its driver file; a name ending in ".dll" is
// the driver file itself.
DriverPtr OpenDriver(const std::string& name, CString& error)
{
    CString dllName(name.c_str());
    // Case does not matter, so "X.DLL" is a file. The bare word ".dll" is too short and is looked
    // up as an entry.
    bool isFile = dllName.GetLength() > 4 && dllName.Right(4).CompareNoCase(".dll") == 0;
    if (!isFile) {
        SProtocolInfo info;
        if (!CKSRegAccess::ReadProtocolInfo(name.c_str(), info, 0)) {
            error.Format("no protocol '%s' is registered (see 'vantrel driver list')", name.c_str());
            return nullptr;
        }
        dllName = info.m_strDLLName;
    }
    CString path;
    // The path is found first so that a missing library gets its own error text. The driver is
    // then created from the file name; the path serves the message below.
    if (!GetDriverLibraryPath(dllName, path, error))
        return nullptr;
    // An empty pointer goes back to the caller together with the error text.
    DriverPtr driver(CProtocolInfo::CreateProtocolInfo(&dllName));
    if (!driver)
        error.Format("cannot load the driver '%s' from %s", dllName.GetString(), path.GetString());
    return driver;
}

CString ModelLine(CProtocolInfo& driver)
{
    CString line;
    // Asks the driver for its current model, so the line follows the --model option.
    line.Format("model %d (%s)", driver.GetPLCModelIndex(), driver.GetModelName().GetString());
    return line;
}

// A driver refuses an address of a table that the current model lacks without a
// text of its own; say which model refused it rather than print nothing.
CString AddressError(CProtocolInfo& driver, const CString& error)
{
    if (!error.IsEmpty())
        return error;
    return "the address names a table that " + ModelLine(driver) + " does not have";
}

int ListProtocols(const Arguments&)
{
    CAuTypedPtrList<CPtrList, SProtocolInfo*> protocols;
    // An empty registry is an answer rather than an error, hence exit code 0 and the folder that
    // was searched.
    if (!CKSRegAccess::EnumVantrelProtocols(protocols, 0) || protocols.IsEmpty()) {
        std::printf("no protocols are registered (registry folder: %s)\n", Registry::Folder().GetString());
        return 0;
    }
    std::printf("%-40s %6s  %-40s %s\n", "Entry", "Number", "Name", "Driver");
    // GetNext returns the entry at the position and moves on; the position becomes null after the
    // last one.
    for (POSITION pos = protocols.GetHeadPosition(); pos;) {
        const SProtocolInfo* p = protocols.GetNext(pos);
        std::printf("%-40s %6u  %-40s %s\n", p->m_strEntry.GetString(), static_cast<unsigned>(p->m_dwProtocol),
                    p->m_strName.GetString(), p->m_strDLLName.GetString());
    }
    return 0;
}

int ShowModels(CProtocolInfo& driver, const Arguments&)
{
    CStringArray models;
    driver.EnumeratePLCModels(models);
    std::printf("Models:\n");
    // Numbers are shown from 1, the lowest number --model accepts.
    for (INT_PTR i = 0; i < models.GetSize(); ++i)
        std::printf("  %2d  %s\n", static_cast<int>(i + 1), models[i].GetString());
    CDeviceProperties* device = driver.GetDeviceProperties();
    // The side of a square matrix whose rows and columns both count from 1; 0 means that there is
    // no matrix to print.
    int n = device->GetModelWarningSide();
    if (n == 0) {
        std::printf("No model-change warnings.\n");
        return 0;
    }
    // The five blanks at the start of the heading match the width of the row label below, so the
    // four-character columns line up.
    std::printf("Model-change warnings (row: from, column: to):\n     ");
    for (int c = 1; c <= n; ++c)
        std::printf("%4d", c);
    std::printf("\n");
    for (int r = 1; r <= n; ++r) {
        std::printf("  %2d ", r);
        for (int c = 1; c <= n; ++c)
            std::printf("%4u", static_cast<unsigned>(device->GetModelChangeWarning(r, c)));
        std::printf("\n");
    }
    return 0;
}

int ShowTables(CProtocolInfo& driver, const Arguments&)
{
    std::printf("%s\n\n", ModelLine(driver).GetString());
    CStringArray names;
    driver.EnumerateTableNames(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString name = names[i];
        CString text;
        driver.FormatTableDefinition(&name, text);
        std::printf("== %s\n", name.GetString());
        PrintText(text);
    }
    return 0;
}

int Parse(CProtocolInfo& driver, const Arguments& a)
{
    if (a.words.size() != 2)
        return Fail("usage: driver parse <driver> <address> [--model N]");
    CString address(a.words[1].c_str());
    CKSLocation offset;
    CString table;
    CString error;
    // The driver can refuse without a text, which is why the error goes through AddressError.
    if (!driver.GetOffsetFromRemoteAddress(offset, table, &address, error))
        return Fail(AddressError(driver, error));
    CString text;
    offset.Format(text);
    // The raw number is the form that "driver address" takes as its offset, so the two commands
    // can be used to check each other.
    std::printf("table:  %s\noffset: %s (raw %d)\n", table.GetString(), text.GetString(), offset.GetRawLocation());
    return 0;
}

int Address(CProtocolInfo& driver, const Arguments& a)
{
    if (a.words.size() != 3)
        return Fail("usage: driver address <driver> <table> <offset> [--model N]");
    CString table(a.words[1].c_str());
    // The first offset serves twice: null says that the current model lacks the table, and
    // otherwise it is the starting value for the offset built below.
    CKSLocation* first = driver.GetFirstValidOffset(&table);
    if (!first) {
        CString error;
        error.Format("the table '%s' does not exist on %s", table.GetString(), ModelLine(driver).GetString());
        return Fail(error);
    }
    char* end = nullptr;
    // Unlike a model number, 0 is allowed here, so an empty word, which also parses as 0, needs
    // its own test. The 32-bit bounds refuse a value such as 3000000000 before it is narrowed to
    // int.
    errno = 0;
    long raw = std::strtol(a.words[2].c_str(), &end, 10);
    if (errno || *end || a.words[2].empty() || raw < INT32_MIN || raw > INT32_MAX)
        return Fail(CString("the offset must be a whole number"));
    // The number is assigned to a copy, not to the object the driver handed out.
    CKSLocation offset(*first);
    offset = static_cast<int>(raw);
    CString address;
    CString error;
    if (!driver.GetRemoteAddressFromOffset(address, &offset, &table, error))
        return Fail(error);
    std::printf("%s\n", address.GetString());
    return 0;
}

int Compress(CProtocolInfo& driver, const Arguments& a)
{
    if (a.words.size() != 2)
        return Fail("usage: driver compress <driver> <address> [--model N]");
    // Read once, so that the bytes and the check below are for the same model.
    int model = driver.GetPLCModelIndex();
    CByteArray bytes;
    driver.CompressAddress(a.words[1].c_str(), bytes, model);
    // The blank goes before each byte but the first: 0A and 1F print as "0A 1F".
    for (INT_PTR i = 0; i < bytes.GetSize(); ++i)
        std::printf(i ? " %02X" : "%02X", bytes[i]);
    std::printf("\n");
    // Standard output may be buffered while standard error is not; without the flush the note
    // could appear ahead of the bytes.
    std::fflush(stdout);
    // The byte form does not check the address; say so beside the bytes.
    CString error;
    // A refused address still ends with exit code 0, and the note stays out of the output that
    // holds the bytes.
    if (!driver.ValidateAddress(a.words[1].c_str(), error, model))
        std::fprintf(stderr, "note: the address is not valid on %s: %s\n", ModelLine(driver).GetString(),
                     AddressError(driver, error).GetString());
    return 0;
}

int Advice(CProtocolInfo& driver, const Arguments& a)
{
    if (a.words.size() != 2)
        return Fail("usage: driver advice <driver> <address> [--model N]");
    // The order matters: the advice value is the index into these words.
    static const char* const kWords[] = {"usable", "not available", "read only", "write only"};
    CString address(a.words[1].c_str());
    OFFSET_ADVICE advice = OFFSET_ADVICE::Usable;
    CString error;
    if (!driver.GetAddressAdvice(address, advice, error, driver.GetPLCModelIndex()))
        return Fail(AddressError(driver, error));
    auto value = static_cast<int>(advice);
    // A value outside 0 to 3 prints its number with no word instead of reading beyond the array.
    std::printf("%d %s\n", value, value >= 0 && value < 4 ? kWords[value] : "");
    return 0;
}

int Device(CProtocolInfo& driver, const Arguments& a)
{
    if (a.words.size() != 2)
        return Fail("usage: driver device <driver> <device address> [--model N]");
    CString error;
    // The address is validated first, so a refused one is never packed or shown.
    if (!driver.ValidateDeviceAddress(a.words[1].c_str(), error, driver.GetPLCModelIndex()))
        return Fail(error);
    CByteArray bytes;
    driver.CompressDeviceAddress(a.words[1].c_str(), bytes, driver.GetPLCModelIndex());
    // Shows the first packed byte alone, or 00 when the driver gave none.
    std::printf("device address %s: valid, packed %02X\n\n", a.words[1].c_str(), bytes.GetSize() ? bytes[0] : 0);
    CString text;
    driver.FormatDeviceDefinition(text);
    PrintText(text);
    return 0;
}

// Needs no model argument, since the dispatcher has already set it on the driver.
int ShowSheet(CProtocolInfo& driver, const Arguments&) { return RunDriverSheet(driver); }

int RunDriverCommand(const std::vector<std::string>& args)
{
    // The handlers share one signature, so a new sub-command needs a function, a row in the table
    // and a line in the usage text.
    struct SubCommand {
        const char* name;
        int (*run)(CProtocolInfo&, const Arguments&);
    };
    static const SubCommand kSubCommands[] = {
        {"models", ShowModels}, {"tables", ShowTables}, {"parse", Parse},   {"address", Address},
        {"compress", Compress}, {"advice", Advice},     {"device", Device},  {"sheet", ShowSheet},
    };
    if (args.empty()) {
        std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
        return 2;
    }
    // Done before a driver is opened, so a bad model number loads nothing.
    Arguments a = Split(args);
    if (!a.error.IsEmpty())
        return Fail(a.error);
    if (args[0] == "list")
        return ListProtocols(a);
    for (const auto& sub : kSubCommands) {
        if (args[0] != sub.name)
            continue;
        // The next step reads the first word, which must exist.
        if (a.words.empty())
            return Fail(CString("name the driver: 'vantrel driver ") + sub.name + " <driver> ...'");
        CString error;
        // The driver lives until the handler has returned; the handler only borrows it.
        DriverPtr driver = OpenDriver(a.words[0], error);
        if (!driver)
            return Fail(error);
        // Must come before the handler, which reads the model back from the driver.
        if (a.model)
            driver->SetPLCModelIndex(*a.model);
        return sub.run(*driver, a);
    }
    return Fail(CString("unknown sub-command '") + args[0].c_str() + "' (see vantrel --help)");
}

}  // namespace

KS_HOST_COMMAND("driver", kUsage, RunDriverCommand);
