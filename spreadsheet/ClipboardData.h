// The "KSGridData" clipboard block: a CClipboardHeader, then the copied points in
// the class library's list form. The block is outside input when read.
#pragma once

#include "GridRecords.h"

#include <memory>
#include <vector>

#include "records/KSPointRec.h"

inline constexpr const char kGridClipboardFormat[] = "KSGridData";

using PointRecords = std::vector<std::unique_ptr<CKSPointRec>>;

// The block of a copy: the header, then the points in row order (still the rows').
std::vector<BYTE> WriteClipboardData(const CClipboardHeader& header, const std::vector<CKSPointRec*>& points);

// Reads the header alone (for enabling Paste); false for a damaged or foreign block.
bool ReadClipboardHeader(const BYTE* data, size_t size, CClipboardHeader& header);

// Reads header and points. Only a CClipboardHeader and CKSPointRec records are
// accepted, the count must fit the block, and any fault gives false with the reason
// and nothing read (points empty).
bool ReadClipboardData(const BYTE* data, size_t size, CClipboardHeader& header, PointRecords& points,
                       CString& error);

// ReadClipboardData for a paste: a fault is shown to the person in a message box.
bool ReadClipboardForPaste(const BYTE* data, size_t size, CClipboardHeader& header, PointRecords& points);
