// IEC-style direct addresses of the Tolvane controllers (%MW3071, %QX3.7.63): their
// twelve tables per model, finding the table of an address, and the byte form. The
// serial (Tolvane) and Ethernet (Pellory) drivers both compile this file in.
#pragma once

#include "protocolinfo/ProtocolInfo.h"

#include <functional>
#include <memory>

#pragma GCC visibility push(hidden)

namespace DirectAddress {

// Tables in creation order: %MX %MB %MW %MD, %QX ... %QD, %IX ... %ID; the first
// three characters of a table's name are its prefix.
constexpr int kTableCount = 12;
constexpr int kPrefixLength = 3;
// Models with direct-address tables: 1 Tolvane4, 2 Tolvane6, 3 Tolvane7.
constexpr int kLayoutCount = 3;

// Largest blocks of the bit, byte, word and double-word tables.
struct SBlockSizes {
    LONG bits;
    LONG bytes;
    LONG words;
    LONG doubleWords;
};

// The tables of a model (1 to 3), each handed to `add`; nothing for another model.
// `names` and `descriptions` hold the twelve texts in table order.
void BuildTables(int model, const SBlockSizes& sizes, const CString* names, const CString* descriptions,
                 const std::function<void(std::unique_ptr<CTableDefinition>)>& add);

// M areas: area, size, then the number as 4 bytes; Q and I areas: area, size, base,
// slot, point. An address whose area or size is unknown leaves the bytes as they were.
void Compress(const char* address, CByteArray& bytes);

}  // namespace DirectAddress

#pragma GCC visibility pop
