// The rules of the point wizard's steps and of the point's event pages that need
// no display: tag checks, the data types a point may take, scaling values, the
// message rows, the point's simple action and its first event, with their texts.
#pragma once

#include "PropertyContext.h"
#include "records/KSPointRec.h"

#include <array>
#include <optional>
#include <vector>

// The wizard's and the event pages' own texts, as the engineer reads them.
namespace pointwiz {
inline constexpr const char* kInternal = "Internal";                                  // 10014
inline constexpr const char* kTitleStep1 = "New Point.   Step 1 of 5";                // 10013
inline constexpr const char* kTitleStep2 = "New Point.   Step 2 of 5";
inline constexpr const char* kTitleStep3 = "New Point.   Step 3 of 5";
inline constexpr const char* kTitleStep4 = "New Point.   Step 4 of 5";                // 61295
inline constexpr const char* kTitleStep5 = "New Point.   Step 5 of 5";                // 61294
inline constexpr const char* kTagBlank = "A tag must not be blank, enter at least one character";  // 10019
inline constexpr const char* kInvalidCharacter = "Name contains invalid character %s";             // 61267
inline constexpr const char* kOverwrite =
    "A point with this tagname already exists in the Database. Do you wish to overwrite the original point?";  // 10015
inline constexpr const char* kInvalidAddress = "Invalid Address. %s";                                        // 10016
inline constexpr const char* kIncompatible =
    "Point '%s' has data not compatable with the panel '%s', this data will be removed.";  // 61298
inline constexpr const char* kUsingProtocol = "%s - (Using Protocol '%s')";                // 61268
inline constexpr const char* kScalingRange = "The valid ranges for scaling are approx  -3.4E+38 to 3.4E+38";  // 16055
inline constexpr const char* kConditionAndAction = "A condition and action expected";                          // 61289
inline constexpr const char* kNoDriver = "The driver '%s' of the device '%s' could not be loaded";
inline constexpr const char* kNoDriverUnnamed = "The driver of the device '%s' could not be loaded";
inline constexpr const char* kValueRequired = "Value required";  // 31000
inline constexpr const char* kScreenTag = "Screen Tag";           // 10017
inline constexpr const char* kPointTag = "Point Tag";             // 10018
inline constexpr DWORD kHelpTag = 1600, kHelpData = 1601, kHelpScale = 1602, kHelpMessages = 1603, kHelpActions = 1604;
}  // namespace pointwiz

// The message alarm states' texts ("No Alarm", "Alarm", "Alarm+Print", "Event").
const char* MessageAlarmText(DWORD state);
// Condition texts ("equal to", ...) and action texts ("Screen", ...); "" for others.
const char* ConditionText(LONG type);
const char* ActionText(LONG type);

// The data step's entry of a type ("Floating point"); "" for another value.
const char* DataTypeEntry(CKSPointRec::eData type);

// Empty tag, or one with any of \ ' " [ ] ( ) *: false with the reason.
bool ValidateTagText(const CString& tag, CString& reason);

// "__Internal__" or no device.
bool IsInternalDevice(const CString& device);

// The data types the step offers, in the list's order.
std::vector<CKSPointRec::eData> OfferedDataTypes(EScreenType panelType, bool internalDevice);

// Asks the creator for the device's driver and checks the address with it. A device
// whose driver cannot be had fails with a text naming the driver (never a call on
// a null driver). `info` receives the protocol registration when not null.
bool ValidatePointAddress(ProtocolInfoCreator creator, void* context, const char* panel, const char* device,
                          const CString& address, CString& error, SProtocolInfo* info = nullptr);

// A new point in place of `point`: every field as a default-constructed record has
// it, key fields included.
void ResetToNewPoint(CKSPointRec& point);

// Scaling possible for this data type (not Bit, Text or Packed Text).
bool ScalingPossible(CKSPointRec::eData type);
// Reads the four field texts (external lower, upper, internal lower, upper); the
// index of the first value outside the single-precision range, or -1. Values read
// before a refused one are stored; a text that is no number reads as 0.
int StoreScaling(CKSPointRec& point, const std::array<CString, 4>& texts);

// The message rows a point's type shows (2 for a bit, 16 for the other numbers, 0
// for text points).
int MessageRowCount(CKSPointRec::eData type);
// Stores rows 0 up to the last non-empty message; states only on panel types 2 and up.
void StoreMessageRows(CKSPointRec& point, const std::vector<CString>& texts, const std::vector<DWORD>& states);

// Reads a number within [low, high]; nullopt when it is empty, no number or outside.
std::optional<double> ReadNumber(const CString& text, double low, double high);
// Reads a number that a single-precision value holds (a drive value, a toggle
// state): beyond its range the panel would be sent infinity.
std::optional<double> ReadSingleNumber(const CString& text);

// The simple action of panel types 0 and 1 (type 3 = none). Stores it only when every
// value was accepted; answers false (the point unchanged) otherwise.
struct SSimpleActionInput {
    int type = 3;
    CString tag;
    CString activation;
    CString raw;
};
bool CommitSimpleAction(CKSPointRec& point, const SSimpleActionInput& input);

// Replaces the point's first event by one of these conditions and actions (copies),
// keeping its events 2..n. An empty pair removes only the first event. Conditions
// without actions (or actions without conditions, unless one polls) are refused:
// false, and the point's events stay as they were.
bool CommitFirstEvent(CKSPointRec& point, const std::vector<const CThreshHold*>& conditions,
                      const std::vector<const CAction*>& actions);
