// panelsim's switches.
#include "PanelOptions.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>
#include <cerrno>

namespace panelsim {

namespace {

// Takes the text only when strtol used all of it: "12x" stops at the x and fails. Empty text needs
// its own test, because there the end pointer also rests on a terminator. errno is cleared first
// since strtol sets it on overflow but never resets it. `value` is overwritten even on failure, so
// callers must look at the result first.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end != nullptr && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// The parts are two separate numbers, not a decimal fraction: "1.10" gives 1 and 10. "1." fails on
// its empty second part and "1.2.3" on the second dot. Both targets keep their old values unless
// both parts are good.
bool ParseVersion(const std::string& text, std::uint8_t& major, std::uint8_t& minor)
{
    const size_t dot = text.find('.');
    long a = 0, b = 0;
    if (dot == std::string::npos || !ParseNumber(text.substr(0, dot), 0, 255, a) ||
        !ParseNumber(text.substr(dot + 1), 0, 255, b))
        return false;
    major = static_cast<std::uint8_t>(a);
    minor = static_cast<std::uint8_t>(b);
    return true;
}

// "all" becomes the plan's kAnyCommand value; other text must be a number from 0 to 255. On
// failure `command` is left as it was.
bool ParseCommand(const std::string& text, int& command)
{
    long value = 0;
    if (text == "all") {
        command = FaultPlan::kAnyCommand;
        return true;
    }
    if (!ParseNumber(text, 0, 255, value))
        return false;
    command = static_cast<int>(value);
    return true;
}

}  // namespace

// This text is written by hand, apart from the table in ParseOptions. A switch added there, or a
// default changed in the option structures, needs its line here as well.
const char* UsageText()
{
    return "Usage: panelsim [options]\n"
           "Plays one operator panel on a serial line for the suite's serial transfers.\n"
           "\n"
           "Line:\n"
           "  --device PATH        serve on this serial device (default: make a pseudo-terminal\n"
           "                       and print its path as 'device PATH')\n"
           "  --register COMn      enter the pseudo-terminal in the registry's port map as COMn\n"
           "  --baud N             line rate; on a pseudo-terminal every byte takes the line\n"
           "                       time of N baud (10 bits), so transfers run as on a real line\n"
           "  --capture FILE       write every frame in hex to FILE ('RX' from the host, 'TX' to it)\n"
           "Network (instead of the serial line):\n"
           "  --net-port N         serve the TCP exchange on 127.0.0.1 port N (0: a free port);\n"
           "                       prints 'port N' once ready\n"
           "  --announce ADDR:PORT send the panel id by UDP to ADDR:PORT (default: no announcements)\n"
           "  --announce-every MS  pause between announcements (default 1000)\n"
           "  --net-silent         take every message, answer none\n"
           "  --net-close          answer every message with a closing message\n"
           "  --net-refuse         hold the port but refuse every connection\n"
           "  --net-drop-after N   close the connection without a word after N files\n"
           "                       taken or sent\n"
           "  --net-drop-after-messages N\n"
           "                       close the connection without a word after N messages read\n"
           "                       (0: as soon as it is taken)\n"
           "  --net-hang-after N   after N messages read, read and answer nothing more and\n"
           "                       keep the connection open (a hung panel, a pulled cable)\n"
           "  --net-trickle MS     send every reply one byte at a time, MS ms apart\n"
           "  --net-rate N         send and read N bytes a second, steadily (a slow panel)\n"
           "Panel:\n"
           "  --id N               panel id, 0 to 255 (default 1)\n"
           "  --revision L         hardware revision letter sent in the ping reply\n"
           "                       (default: a plain acknowledge, revision A)\n"
           "  --software M.N       firmware version (default 1.0)\n"
           "  --protocol M.N       protocol version (default 1.0)\n"
           "  --database M.N       database version (default 1.0)\n"
           "  --folder DIR         where received files are kept and uploaded files come from\n"
           "                       (*.frm, *.pro, *.idx and *.zdb; default ./panel)\n"
           "Faults (CMD is a command number or 'all'; 7 is a data frame):\n"
           "  --nak CMD            answer CMD with a negative acknowledge\n"
           "  --not-supported CMD  answer CMD with 'not supported'\n"
           "  --silent CMD         never answer CMD\n"
           "  --wrong-id CMD       answer CMD with the id of another panel\n"
           "  --bad-check CMD      answer CMD with a wrong check byte\n"
           "  --lose-ack-after N   after N data frames of a transfer, lose every further one\n"
           "  --boot-loader        only the boot loader runs: answer at id 0 only\n"
           "  --endless-file       an upload never ends: on the line its first file never\n"
           "                       ends, on the network its first group never does\n"
           "  --lower-case-index   upload index files as DBnnnn.idx\n"
           "  --help               show this text\n";
}

// Switches take effect from left to right, so a repeated one overrides the earlier. On failure,
// `error` names the switch and `options` keeps whatever was set before it, which makes the result
// unfit for use.
bool ParseOptions(const std::vector<std::string>& args, PanelOptions& options, std::string& error)
{
    PanelIdentity& who = options.identity;
    // Scratch space shared by the handlers through references. Each one parses into it and uses it
    // at once, so nothing may rely on its value between two switches.
    long number = 0;
    // Builds a handler that checks a range and stores the number in the type of its target. The
    // handler keeps references to `number` and the target, which is sound because both outlive the
    // table. The range must fit the target type, as the cast does not check: 0 to 255 for an id,
    // for example.
    const auto numberInto = [&number](long low, long high, auto& target) {
        return [&number, low, high, &target](const std::string& value) {
            if (!ParseNumber(value, low, high, number))
                return false;
            target = static_cast<std::remove_reference_t<decltype(target)>>(number);
            return true;
        };
    };
    // Builds a handler that notes one kind of fault for a command. A command holds one kind at a
    // time: after --nak 7 --silent 7 it is Silent that remains.
    const auto fault = [&options](Fault kind) {
        return [&options, kind](const std::string& value) {
            int command = 0;
            if (!ParseCommand(value, command))
                return false;
            options.faults.replies[command] = kind;
            return true;
        };
    };
    // Maps each switch that takes a value to the handler for it; false from a handler becomes the
    // "invalid value" error. The lower limit of 20 for --net-rate is the slowest pace the network
    // face can keep with its 50 ms slices: 20 * 50 / 1000 is exactly one byte.
    const std::map<std::string, std::function<bool(const std::string&)>> withValue{
        {"--device", [&](const std::string& v) { options.line.device = v; return !v.empty(); }},
        {"--register",
         [&](const std::string& v) {
             // Stored before it is checked, which does no harm because a false result ends the
             // parsing. "COM12" passes; "COM" is too short and "COM0" is out of range.
             options.registerAs = v;
             return v.size() > 3 && v.compare(0, 3, "COM") == 0 && ParseNumber(v.substr(3), 1, 65535, number);
         }},
        {"--baud",
         [&](const std::string& v) {
             // Giving the switch is what turns pacing on, even when the rate equals the default.
             options.line.paced = true;
             return numberInto(50, 4000000, options.line.baud)(v);
         }},
        {"--capture", [&](const std::string& v) { options.line.capture = v; return !v.empty(); }},
        {"--net-port", numberInto(0, 65535, options.net.port)},
        {"--announce",
         [&](const std::string& v) {
             const size_t colon = v.rfind(':');
             if (colon == std::string::npos || colon == 0 || !ParseNumber(v.substr(colon + 1), 1, 65535, number))
                 return false;
             options.net.announceAddress = v.substr(0, colon);
             options.net.announcePort = static_cast<int>(number);
             return true;
         }},
        {"--announce-every", numberInto(10, 3600000, options.net.announceEveryMs)},
        {"--net-drop-after", numberInto(0, 1L << 30, options.net.dropAfter)},
        {"--net-drop-after-messages", numberInto(0, 1L << 30, options.net.dropAfterMessages)},
        {"--net-hang-after", numberInto(0, 1L << 30, options.net.hangAfterMessages)},
        {"--net-trickle", numberInto(1, 600000, options.net.trickleMs)},
        {"--net-rate", numberInto(20, 1L << 30, options.net.bytesPerSecond)},
        {"--id", numberInto(0, 255, who.id)},
        {"--revision", [&](const std::string& v) { who.revision = v.empty() ? ' ' : v[0]; return v.size() == 1; }},
        {"--software", [&](const std::string& v) { return ParseVersion(v, who.versions[0], who.versions[1]); }},
        {"--protocol", [&](const std::string& v) { return ParseVersion(v, who.versions[2], who.versions[3]); }},
        {"--database", [&](const std::string& v) { return ParseVersion(v, who.versions[4], who.versions[5]); }},
        {"--folder", [&](const std::string& v) { options.folder = v; return !v.empty(); }},
        {"--lose-ack-after", numberInto(0, 1L << 30, options.faults.loseAckAfter)},
        {"--nak", fault(Fault::Nak)},
        {"--not-supported", fault(Fault::NotSupported)},
        {"--silent", fault(Fault::Silent)},
        {"--wrong-id", fault(Fault::WrongId)},
        {"--bad-check", fault(Fault::BadCheck)},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a request for help, so a bad switch later in the line still
            // makes the call fail.
            options.help = true;
            continue;
        }
        // Switches without a value are handled before the table, which would otherwise report them
        // as unknown. These three share one field, so the last one given decides.
        const std::map<std::string, NetFault> netFaults{
            {"--net-silent", NetFault::Silent}, {"--net-close", NetFault::Closing}, {"--net-refuse", NetFault::Refused}};
        if (const auto netFault = netFaults.find(arg); netFault != netFaults.end()) {
            options.net.fault = netFault->second;
            continue;
        }
        if (arg == "--boot-loader") {
            who.bootLoader = true;
            continue;
        }
        // One switch sets both the serial and the network form, so it works whichever way the
        // panel is served.
        if (arg == "--endless-file") {
            options.faults.endlessFile = true;
            options.net.endless = true;
            continue;
        }
        if (arg == "--lower-case-index") {
            options.lowerCaseIndex = true;
            continue;
        }
        const auto handler = withValue.find(arg);
        if (handler == withValue.end()) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like and steps over it: in "--device --help"
        // the second word is the device, not a request for help.
        const std::string& value = args[++i];
        if (!handler->second(value)) {
            error = "invalid value '" + value + "' for " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace panelsim
