// panelsim: a stand-in operator panel on a serial line or on the network, for
// trying and testing the suite's transfers without hardware.
#include "PanelOptions.h"
#include "registry/Registry.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// Enters the line as `name` in the port map, in place of any device that had the
// name before (a panelsim that ended, say).
bool RegisterPort(const std::string& device, const std::string& name)
{
    std::vector<Registry::ValueInfo> values;
    Registry::ReadValues(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, values);
    for (const Registry::ValueInfo& value : values)
        if (value.text.CompareNoCase(name.c_str()) == 0)
            Registry::DeleteValue(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, value.name);
    return Registry::SetString(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, device.c_str(), name.c_str());
}

int Fail(const std::string& message)
{
    std::cerr << "panelsim: " << message << '\n';
    return 1;
}

int ServeNetwork(const panelsim::PanelOptions& options, panelsim::PanelStore& store)
{
    panelsim::NetFace face(options.identity.id, options.identity.versions, store, options.net);
    std::string error;
    if (!face.Open(error))
        return Fail(error);
    std::cout << "port " << face.Port() << std::endl;
    face.Run(g_stop);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace panelsim;
    PanelOptions options;
    std::string error;
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return Fail(error + " (see --help)");
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (!options.registerAs.empty() && !options.line.device.empty())
        return Fail("--register names a pseudo-terminal; it does not go with --device");

    PanelStore store(options.folder);
    store.SetLowerCaseIndex(options.lowerCaseIndex);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (options.net.port >= 0)
        return ServeNetwork(options, store);
    SerialPanel panel(options.identity, options.faults, store);
    SerialFace face(panel, options.line);
    if (!face.Open(error))
        return Fail(error);
    if (!options.registerAs.empty() && !RegisterPort(face.HostDevice(), options.registerAs))
        return Fail("cannot enter " + face.HostDevice() + " as " + options.registerAs + " in the registry");

    std::cout << "device " << face.HostDevice() << std::endl;
    face.Run(g_stop);
    // The pseudo-terminal goes with the program; so does its entry.
    if (!options.registerAs.empty())
        Registry::DeleteValue(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, face.HostDevice().c_str());
    return 0;
}
