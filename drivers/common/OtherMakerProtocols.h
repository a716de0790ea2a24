// The protocol entries of the drivers for other makers' devices, one row per
// driver library, looked up by the library's own file name:
//
//   KS_DRIVER_EXPORTS(CScrivelInfo, OtherMakerProtocol("Scrivel.dll"))
#pragma once

#include "DriverRegistration.h"

#include <span>

// Every entry of the family, in the order the suite lists them.
std::span<const SDriverProtocolEntry> OtherMakerProtocols();

// The entry of one library ("Scrivel.dll"); empty when the family has none, so
// that a misspelt name registers nothing rather than another driver's entry.
std::span<const SDriverProtocolEntry> OtherMakerProtocol(const char* dllName);
