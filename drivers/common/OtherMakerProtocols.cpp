// The registration rows of the drivers for other makers' devices.
#include "OtherMakerProtocols.h"

#include <cstring>

namespace {

// entry, entry under the OPC server's key, DLL, DLLName, Name, Name under the OPC
// server's key, protocol number, type, style, the empty "Test" value.
const SDriverProtocolEntry kEntries[] = {
    {"Mitsubishi FX PP", "Mitsubishi FX PP", "Mitsubishi FX PP.dll", "Tessfold.dll", "Mitsubishi FX PP", "Mitsubishi FX PP", 16, "Serial", "Master", true},
    {"Siemens Hollin PPI", "Siemens Hollin PPI", "Siemens Hollin PPI.dll", "Hollin.dll", "Siemens Hollin PPI", "Siemens Hollin PPI", 25, "Serial", "Master", true},
    {"Control Techniques Drives", "Control Techniques Drives", "Control Techniques.dll", "Harnlow.dll", "Control Techniques Drives", "Control Techniques Drives", 6, "Serial", "Master", true},
    {"Ambrey FEC", "Ambrey FEC", "Ambrey Protocol.dll", "Ambrey.dll", "Ambrey FEC", "Ambrey FEC", 19, "Serial", "Master", true},
    {"Wendle", "Wendle", "Wendle Protocol.dll", "Wendle.dll", "Wendle", "Wendle", 21, "Serial", "Master", true},
    {"Siemens Norrick MPI", "Siemens Norrick MPI", "Siemens Norrick MPI.dll", "Norrick.dll", "Siemens Norrick 300 MPI", "Siemens Norrick 300 MPI", 17, "Serial", "Master", true},
    {"Scrivel", "Scrivel", "Scrivel Protocol.dll", "Scrivel.dll", "Scrivel", "Scrivel", 40, "Simulation", "Master", true},
    {"Tiberly", "Tiberly", "Tiberly Protocol.dll", "Tiberly.dll", "Tiberly", "Tiberly", 8, "Serial", "Master", true},
    {"Cadwell", "Cadwell", "Cadwell Protocol.dll", "Cadwell.dll", "Cadwell Series", "Cadwell Series", 13, "Serial", "Master", true},
    {"Prestor", "Prestor", "Prestor Protocol.dll", "Prestor.dll", "Prestor", "Prestor", 26, "Serial", "Master", true},
    {"Velloran", "Velloran", "Velloran Protocol.dll", "Velloran.dll", "Velloran", "Velloran", 42, "Serial", "Slave", true},
    {"Quorley Protocol", "Quorley Protocol", "Quorley Protocol.dll", "Quorley.dll", "Quorley Protocol", "Quorley Protocol", 30, "Serial", "Slave", true},
    {"Ebbridge", "Ebbridge", "Ebbridge Protocol.dll", "Ebbridge.dll", "Ebbridge", "Ebbridge", 36, "Serial", "Master", true},
    {"Lunmore Protocol", "Lunmore Protocol", "Lunmore Protocol.dll", "Lunmore.dll", "Lunmore Protocol", "Lunmore Protocol", 28, "Serial", "Master", true},
    {"Serial Tollery", "Serial Tollery", "Tollery Protocol.dll", "Tollery.dll", "Serial Tollery", "Serial Tollery", 20, "Serial", "Master", true},
    {"Allen Bradley KF3 (DH485)", "Allen Bradley KF3 (DH485)", "Allen Bradley KF3.dll", "Orvell.dll", "Allen Bradley KF3 (DH485)", "Allen Bradley KF3 (DH485)", 4, "Serial", "Master", true},
    {"Marlock Protocol", "Marlock Protocol", "Marlock Protocol.dll", "Marlock.dll", "Marlock Protocol", "Marlock", 29, "Serial", "Master", true},
    {"Tarrowin Protocol", "Tarrowin Protocol", "Tarrowin Protocol.dll", "Tarrowin.dll", "Tarrowin Protocol", "Panel/PC Slave Protocol", 24, "NetSerial", "Slave", true},
    {"Castimer", "Castimer", "Castimer Protocol.dll", "Castimer.dll", "Castimer", "Castimer", 41, "Serial", "Master", true},
    {"Peerlink Protocol", "Peerlink Protocol", "Peerlink Protocol.dll", "Peerlink.dll", "Peerlink Protocol", "Panel/PC Protocol", 23, "NetSerial", "Master", true},
    {"Dunmarrow", "Dunmarrow", "Dunmarrow Protocol.dll", "Dunmarrow.dll", "Dunmarrow", "Dunmarrow", 31, "Serial", "Master", true},
};

}  // namespace

// The span views kEntries itself, without a copy; the array has static storage, so the span
// outlives the call. Its length comes from the array type, so a row added to the table shows up
// here with no other change.
std::span<const SDriverProtocolEntry> OtherMakerProtocols() { return kEntries; }

// Scans from the top for the driver's own file name, not for the panel-side module in the dll
// column: "Scrivel.dll" finds the row with number 40, while "Scrivel Protocol.dll" finds none. The
// first match ends the scan, so file names must stay unique in the table; a second row with the
// same name would not be reached from here.
std::span<const SDriverProtocolEntry> OtherMakerProtocol(const char* dllName)
{
    // Taken by reference because the result points at the row itself; a copy held in e would be
    // gone once the function returned, and the span would dangle.
    for (const SDriverProtocolEntry& e : kEntries) {
        // The null test must come first, since strcmp may not be given a null pointer; a null name
        // therefore matches no row. The comparison minds case, so "scrivel.dll" does not find
        // "Scrivel.dll".
        if (dllName && std::strcmp(e.dllName, dllName) == 0)
            return {&e, 1};
    }
    // RegisterDriverProtocols loops over this empty span zero times and returns 0, the same answer
    // as for a name that was found.
    return {};
}
