// CKSLocation: parsing, formatting, range checks with carry and borrow, arithmetic,
// comparisons and the archive form of a device offset.
#include "KSLocation.h"

#include "CommsStrings.h"
#include "toolmere/Conversions.h"

#include <cstdlib>

// Keeps a device offset as a chain of components, least significant first, and moves it between
// text, a flat integer and an archive. Each component stores its value in increments, while its
// limits stay in raw units. Changes to a value go through CheckRange, which first pushes any
// excess or shortfall into the friend, so a change ripples upward until a component can hold it or
// the last one is marked invalid. Parsing, formatting, comparing and archiving also recurse along
// the friends. SetChainTo, RestoreValues and loading write values directly, without that check.
IMPLEMENT_SERIAL(CKSLocation, CKSObject, 1)

namespace {

// Archives from outside may nest friends; a real offset has a handful of components.
constexpr int kMaxArchivedComponents = 64;
// A component's text is a few characters and its step a power of two or so; an
// archive asking for more is damaged (a huge length would build a text that size).
constexpr LONG kMaxArchivedFormatLength = 64;
constexpr LONG kMaxArchivedIncrement = 65536;

// All limits are inclusive. An increment of 0 passes because StepLow and StepHigh treat anything
// below 1 as 1.
bool SaneArchivedForm(LONG formatLength, LONG shortestLength, LONG increment)
{
    return formatLength >= 0 && formatLength <= kMaxArchivedFormatLength && shortestLength >= 0 &&
           shortestLength <= kMaxArchivedFormatLength && increment >= 0 && increment <= kMaxArchivedIncrement;
}

// Sums wrap at 32 bits, as the panels' hosts compute them, instead of overflowing.
int Wrapped(long long value) { return static_cast<int>(static_cast<unsigned>(value)); }

}  // namespace

// ---- construction -----------------------------------------------------------

CKSLocation::CKSLocation() : CKSObject(2) {}

CKSLocation::CKSLocation(TableOffsetRange range, KSLocationDescriptor form)
    : CKSObject(2),
      m_nValue(range.first),
      m_nIncrement(form.increment),
      m_Radix(static_cast<LocationRadix>(form.radix)),
      m_nFormatLength(form.formatLength),
      m_nShortestLength(form.shortestLength),
      m_nMinimum(range.first),
      m_nMaximum(range.last)
{
}

CKSLocation::CKSLocation(int value, TableOffsetRange range, KSLocationDescriptor form) : CKSLocation(range, form)
{
    // The value counts increments, not raw units. No friend exists yet, so a value out of range
    // cannot carry; it is kept and marked invalid.
    m_nValue = value;
    CheckRange();
}

// Starts with no friend, and the assignment then makes a deep copy of the whole chain, so two
// locations never share a component.
CKSLocation::CKSLocation(const CKSLocation& other) : CKSObject(2)
{
    *this = other;
}

CKSLocation::~CKSLocation() = default;

CKSLocation& CKSLocation::operator=(const CKSLocation& other)
{
    if (this != &other) {
        // The other location may be part of this chain (our own friend): take
        // everything from it before the old chain goes.
        std::unique_ptr<CKSLocation> copiedFriend(other.m_pFriend ? new CKSLocation(*other.m_pFriend) : nullptr);
        m_nCurrentVersion = other.m_nCurrentVersion;
        m_nLoadedVersion = other.m_nLoadedVersion;
        m_nValue = other.m_nValue;
        m_nIncrement = other.m_nIncrement;
        m_Radix = other.m_Radix;
        m_nFormatLength = other.m_nFormatLength;
        m_nShortestLength = other.m_nShortestLength;
        m_nMinimum = other.m_nMinimum;
        m_nMaximum = other.m_nMaximum;
        m_bValid = other.m_bValid;
        m_strDelimiter = other.m_strDelimiter;
        m_nError = other.m_nError;
        m_pFriend = std::move(copiedFriend);
    }
    // Runs on self-assignment too. The check can alter the copy: a value beyond its range is
    // carried into the newly copied friend.
    CheckRange();
    return *this;
}

CKSLocation& CKSLocation::operator=(int n)
{
    // The friends must be zero before n is spread, or the carries would add to their old values.
    // With two components of 0 to 255 and increment 1, 600 leaves 88 here and 2 in the friend.
    SetAsZero();
    m_nValue = n;
    CheckRange();
    return *this;
}

void CKSLocation::AttatchDelimiter(CString* delimiter)
{
    // The text is copied, so the caller keeps its string. Null removes the delimiter. The
    // delimiter's characters count within m_nFormatLength, which is not adjusted here.
    m_strDelimiter = delimiter ? *delimiter : CString();
}

void CKSLocation::AttatchFriendLocation(CKSLocation* friendLocation)
{
    // A location owning itself would make every walk along the chain endless. Null drops the
    // present friend. No range check runs here, so an excess value is not carried until the next
    // CheckRange.
    if (friendLocation != this)
        m_pFriend.reset(friendLocation);
}

// ---- steps and the range check ----------------------------------------------

// An increment below 1 would divide by zero; such a component counts in raw units.
int CKSLocation::StepLow() const { return m_nMinimum / (m_nIncrement >= 1 ? m_nIncrement : 1); }
// The highest value in increments, rounded towards zero: a maximum of 255 with an increment of 16
// gives 15.
int CKSLocation::StepHigh() const { return m_nMaximum / (m_nIncrement >= 1 ? m_nIncrement : 1); }

void CKSLocation::CarryToFriend()
{
    if (!m_pFriend)
        return;
    const int lo = StepLow();
    const int hi = StepHigh();
    // Widened so that adding 1 to the largest int cannot overflow. A hi of -1 gives 0 steps, which
    // the tests below keep out of the divisions.
    const long long steps = static_cast<long long>(hi) + 1;
    // A component whose range ends below zero has no carry. The friend moves by
    // whole quotients, so a large flat offset costs no more than a small one.
    if (steps > 0 && m_nValue > hi) {
        // Rounds up to the fewest whole carries that bring the value down to hi or below. For hi
        // 255 and value 600 this is (600 - 255 + 255) / 256 = 2, leaving 88.
        const long long carries = (static_cast<long long>(m_nValue) - hi + steps - 1) / steps;
        m_pFriend->Shift(carries);
        m_nValue = Wrapped(m_nValue - carries * steps);
    }
    if (steps > 0 && m_nValue < lo) {
        // The mirror case, rounded up in the same way. For a range of 0 to 255, a value of -1
        // borrows once and becomes 255.
        const long long borrows = (static_cast<long long>(lo) - m_nValue + steps - 1) / steps;
        m_pFriend->Shift(-borrows);
        m_nValue = Wrapped(m_nValue + borrows * steps);
    }
    // Needed even when nothing was carried: it refreshes the friend's valid flag and continues the
    // check up the rest of the chain.
    m_pFriend->CheckRange();
}

BOOL CKSLocation::CheckRange()
{
    const int lo = StepLow();
    const int hi = StepHigh();
    // Must come before the test, which judges what remains after carrying. The most significant
    // component has no friend, so its overflow ends as LOCERR_RANGE.
    CarryToFriend();
    if (lo <= m_nValue && m_nValue <= hi) {
        // An earlier m_nError stays in place on success; ClearErrors and SetChainTo are what reset
        // it.
        m_bValid = TRUE;
        return TRUE;
    }
    m_bValid = FALSE;
    m_nError = LOCERR_RANGE;
    return FALSE;
}

// ---- whole chain ------------------------------------------------------------

int CKSLocation::GetRawLocation() const
{
    if (!m_pFriend)
        return m_nValue;
    // The inverse of assigning an int: each friend step is worth StepHigh() + 1 steps here. A
    // friend of 2 and a value of 88 under a high of 255 give 2 * 256 + 88 = 600.
    return Wrapped(static_cast<long long>(m_pFriend->GetRawLocation()) * (static_cast<long long>(StepHigh()) + 1) +
                   m_nValue);
}

BOOL CKSLocation::IsValid() const
{
    // One invalid component anywhere makes the whole offset invalid.
    if (m_pFriend && !m_pFriend->IsValid())
        return FALSE;
    return m_bValid ? TRUE : FALSE;
}

int CKSLocation::GetLocationError() const
{
    // The most significant component with an error wins, so a LOCERR_FRIEND set here gives way to
    // the friend's own, more exact code.
    if (m_pFriend) {
        int error = m_pFriend->GetLocationError();
        if (error != LOCERR_NONE)
            return error;
    }
    return m_nError;
}

int CKSLocation::GetTotalFormatLength() const
{
    return m_nFormatLength + (m_pFriend ? m_pFriend->GetTotalFormatLength() : 0);
}

int CKSLocation::GetShortestFormatLength() const
{
    if (!m_pFriend)
        return m_nShortestLength;
    // Only the most significant component may be written short; those below it need their full
    // width. Two components of width 3 with a shortest length of 1 give 1 + 3 = 4.
    return m_pFriend->GetShortestFormatLength() + m_nFormatLength;
}

bool CKSLocation::SameForm(const CKSLocation& other) const
{
    // Compares this component alone, not its friends. Callers walk or recurse along the chain for
    // the rest.
    return m_Radix == other.m_Radix && m_nFormatLength == other.m_nFormatLength &&
           m_nShortestLength == other.m_nShortestLength && m_nIncrement == other.m_nIncrement &&
           m_nMinimum == other.m_nMinimum && m_nMaximum == other.m_nMaximum &&
           m_strDelimiter == other.m_strDelimiter;
}

bool CKSLocation::SameChainLength(const CKSLocation& other) const
{
    const CKSLocation* a = this;
    const CKSLocation* b = &other;
    while (a && b) {
        a = a->m_pFriend.get();
        b = b->m_pFriend.get();
    }
    return a == nullptr && b == nullptr;
}

BOOL CKSLocation::CheckDefinition(CKSLocation* other) const
{
    // Equal chain lengths let the loop below advance both pointers while testing only one for
    // null.
    if (!other || !SameChainLength(*other))
        return FALSE;
    for (const CKSLocation *a = this, *b = other; a; a = a->m_pFriend.get(), b = b->m_pFriend.get())
        if (!a->SameForm(*b))
            return FALSE;
    return TRUE;
}

std::vector<int> CKSLocation::SaveValues() const
{
    std::vector<int> values = m_pFriend ? m_pFriend->SaveValues() : std::vector<int>();
    values.push_back(m_nValue);
    return values;
}

void CKSLocation::RestoreValues(const std::vector<int>& values)
{
    CKSLocation* component = this;
    // SaveValues puts the most significant value first, so reading backwards starts with this
    // component. Only values return; valid flags and error codes are left alone, and no range
    // check runs.
    for (auto it = values.rbegin(); it != values.rend() && component; ++it) {
        component->m_nValue = *it;
        component = component->m_pFriend.get();
    }
}

void CKSLocation::SetChainTo(Extreme which)
{
    if (m_pFriend)
        m_pFriend->SetChainTo(which);
    // Values are set directly, without carrying, because each component gets its own extreme
    // independently of its neighbours.
    switch (which) {
    case Extreme::Low: m_nValue = StepLow(); break;
    case Extreme::High: m_nValue = StepHigh(); break;
    case Extreme::Zero: m_nValue = 0; break;
    }
    m_bValid = TRUE;
    m_nError = LOCERR_NONE;
}

void CKSLocation::SetAsMax() { SetChainTo(Extreme::High); }
void CKSLocation::SetAsMin() { SetChainTo(Extreme::Low); }
void CKSLocation::SetAsZero() { SetChainTo(Extreme::Zero); }

BOOL CKSLocation::UpdateDefinition(CKSLocation* form)
{
    // Must be read before the form is replaced, since the flat value depends on the old ranges. It
    // is then spread over the new chain. A null form spreads the value over the present one.
    const int raw = GetRawLocation();
    if (form)
        *this = *form;
    *this = raw;
    return IsValid();
}

// ---- text -------------------------------------------------------------------

void CKSLocation::Format(CString& text) const
{
    text.Empty();
    // The friend writes first, which puts the most significant component leftmost. Its call also
    // empties the text, so it must precede anything appended here.
    if (m_pFriend)
        m_pFriend->Format(text);
    const int width = m_nFormatLength - m_strDelimiter.GetLength();
    // Text shows raw units, so the step count is multiplied back. Unsigned arithmetic wraps
    // instead of overflowing.
    const unsigned n = static_cast<unsigned>(m_nValue) * static_cast<unsigned>(m_nIncrement);
    switch (m_Radix) {
    case RADIX_OCTAL: text.AppendFormat("%0*o", width, n); break;
    case RADIX_HEXADECIMAL: text.AppendFormat("%0*X", width, n); break;
    case RADIX_DECIMAL: text.AppendFormat("%0*u", width, n); break;
    case RADIX_ALPHABETIC:
        if (n == 0)
            text += ' ';
        else if (n <= 26)
            text += static_cast<char>('A' + n - 1);
        break;
    }
    text += m_strDelimiter;
}

BOOL CKSLocation::ValidateString(const CString& text)
{
    auto fail = [this](int code) {
        m_bValid = FALSE;
        m_nError = code;
        return FALSE;
    };
    // The checks run from length to delimiter to digits, and the first failure decides the error
    // code.
    if (text.GetLength() != m_nFormatLength)
        return fail(LOCERR_LENGTH);
    const int delimiterLength = m_strDelimiter.GetLength();
    CString digits = text;
    if (delimiterLength > 0) {
        digits = text.Left(m_nFormatLength - delimiterLength);
        if (text.Right(delimiterLength) != m_strDelimiter)
            return fail(LOCERR_DELIMITER);
    }
    switch (m_Radix) {
    case RADIX_OCTAL: return IsOctal(digits) ? TRUE : fail(LOCERR_OCTAL);
    case RADIX_HEXADECIMAL: return IsHexadecimal(digits) ? TRUE : fail(LOCERR_HEXADECIMAL);
    case RADIX_DECIMAL: return IsNumeric(digits) ? TRUE : fail(LOCERR_DECIMAL);
    case RADIX_ALPHABETIC: {
        // A delimiter that fills the whole width leaves no digits; the null character stands in
        // for them and is rejected below.
        const char first = digits.IsEmpty() ? '\0' : digits[0];
        return (first == ' ' || (first >= 'A' && first <= 'Z')) ? TRUE : fail(LOCERR_ALPHABETIC);
    }
    }
    return TRUE;
}

int CKSLocation::ParseDigits(const CString& digits) const
{
    switch (m_Radix) {
    case RADIX_OCTAL: return OctalToLong(digits);
    case RADIX_HEXADECIMAL: return HexToLong(digits);
    case RADIX_DECIMAL: return std::atoi(digits);
    case RADIX_ALPHABETIC:
        if (digits == " ")
            return 0;
        if (!digits.IsEmpty() && digits[0] >= 'A' && digits[0] <= 'Z')
            return digits[0] - 'A' + 1;
        return -1;
    }
    return -1;
}

BOOL CKSLocation::Update(CString* text)
{
    if (!text)
        return FALSE;
    // A failed parse must leave the whole offset as it was, friends included.
    const std::vector<int> kept = SaveValues();
    // LOCERR_NONE means that a called check has already recorded the reason, which must not be
    // overwritten. Only values are restored, so the flags and codes remain to explain the failure.
    auto fail = [&](int code) {
        if (code != LOCERR_NONE) {
            m_bValid = FALSE;
            m_nError = code;
        }
        RestoreValues(kept);
        return FALSE;
    };

    ClearErrors();
    CString work;
    if (!m_pFriend) {
        work = *text;
        // Zeros go in front, so a delimiter at the end stays in place: "7" becomes "007" at width
        // 3. Longer text is left for ValidateString to reject.
        if (work.GetLength() < m_nFormatLength)
            work = CString('0', m_nFormatLength - work.GetLength()) + work;
    } else {
        // Equal length fails too, as it would leave no characters for the friend.
        if (text->GetLength() <= m_nFormatLength)
            return fail(LOCERR_LENGTH);
        // The text is cut from the right: at width 3, "12345" leaves "345" here and passes "12" to
        // the friend, which cuts or pads it in turn.
        work = text->Right(m_nFormatLength);
        CString head = text->Left(text->GetLength() - m_nFormatLength);
        if (!m_pFriend->Update(&head))
            return fail(LOCERR_FRIEND);
    }
    if (!ValidateString(work))
        return fail(LOCERR_NONE);

    const int delimiterLength = m_strDelimiter.GetLength();
    const int number = ParseDigits(delimiterLength > 0 ? work.Left(m_nFormatLength - delimiterLength) : work);
    // The text is in raw units and must fall on an increment. With an increment of 16, hexadecimal
    // "20" is 32 and gives 2, while "21" leaves a remainder and fails.
    if (m_nIncrement > 1) {
        if (number % m_nIncrement != 0)
            return fail(LOCERR_BOUNDARY);
        m_nValue = number / m_nIncrement;
    } else {
        m_nValue = number;
    }
    // A number above the range is carried, not refused, when there is a friend: 300 in a range of
    // 0 to 255 becomes 44 and moves the friend up by one. IsValid then catches a friend that this
    // pushed out of range.
    if (!CheckRange() || !IsValid())
        return fail(LOCERR_NONE);
    return TRUE;
}

// A parse starts afresh: an error a friend kept from an earlier text must not be
// reported for this one.
void CKSLocation::ClearErrors()
{
    for (CKSLocation* component = this; component; component = component->m_pFriend.get()) {
        component->m_bValid = TRUE;
        component->m_nError = LOCERR_NONE;
    }
}

CString CKSLocation::GetMissingDelimiter() const
{
    // Searches in the same order as GetLocationError, so the delimiter shown belongs to the
    // component whose error is reported.
    if (m_pFriend) {
        CString outer = m_pFriend->GetMissingDelimiter();
        if (!outer.IsEmpty() || m_pFriend->m_nError == LOCERR_DELIMITER)
            return outer;
    }
    return m_nError == LOCERR_DELIMITER ? m_strDelimiter : CString();
}

void CKSLocation::FormatError(CString& text)
{
    const int code = GetLocationError();
    CString pattern;
    switch (code) {
    // The string identifiers of these four messages must be consecutive and in the order of the
    // codes 0 to 3, because the code is added to the first one.
    case LOCERR_NONE:
    case LOCERR_DECIMAL:
    case LOCERR_HEXADECIMAL:
    case LOCERR_OCTAL: WirekitLoadString(IDS_LOCATION_NO_ERROR + static_cast<UINT>(code), text); return;
    case LOCERR_BOUNDARY: WirekitLoadString(IDS_LOCATION_BOUNDARY, text); return;
    case LOCERR_ALPHABETIC: WirekitLoadString(IDS_LOCATION_NOT_ALPHABETIC, text); return;
    case LOCERR_RANGE: {
        if (!WirekitLoadString(IDS_LOCATION_OUT_OF_RANGE, pattern))
            return;
        // The limits are shown in the offset's own notation by driving the whole chain to each
        // extreme and formatting it, so the current values must be saved first and put back before
        // returning.
        const std::vector<int> kept = SaveValues();
        CString highest;
        CString lowest;
        SetAsMax();
        Format(highest);
        SetAsMin();
        Format(lowest);
        RestoreValues(kept);
        text.Format(pattern, lowest.GetString(), highest.GetString());
        return;
    }
    case LOCERR_LENGTH:
        if (WirekitLoadString(IDS_LOCATION_LENGTH, pattern))
            text.Format(pattern, GetTotalFormatLength());
        return;
    case LOCERR_DELIMITER:
        if (WirekitLoadString(IDS_LOCATION_DELIMITER, pattern))
            text.Format(pattern, GetMissingDelimiter().GetString());
        return;
    default: return;
    }
}

// ---- arithmetic -------------------------------------------------------------

void CKSLocation::Shift(long long n)
{
    // Added in 64 bits and then wrapped, so the sum itself cannot overflow. CheckRange may call
    // Shift on the friend, which is how one addition travels up the chain.
    m_nValue = Wrapped(static_cast<long long>(m_nValue) + n);
    CheckRange();
}

CKSLocation& CKSLocation::operator+=(int n)
{
    Shift(n);
    return *this;
}

CKSLocation& CKSLocation::operator-=(int n)
{
    // Widened before the sign change, since the smallest int has no positive counterpart.
    Shift(-static_cast<long long>(n));
    return *this;
}

// The other chain is flattened by its own ranges, then added in steps of this one. It is read in
// full before anything changes, so adding a location to itself doubles it.
CKSLocation& CKSLocation::operator+=(const CKSLocation& other) { return *this += other.GetRawLocation(); }
CKSLocation& CKSLocation::operator-=(const CKSLocation& other) { return *this -= other.GetRawLocation(); }

CKSLocation CKSLocation::operator+(int n) const
{
    CKSLocation result(*this);
    result += n;
    return result;
}

CKSLocation CKSLocation::operator-(int n) const
{
    CKSLocation result(*this);
    result -= n;
    return result;
}

CKSLocation CKSLocation::operator+(const CKSLocation& other) const { return *this + other.GetRawLocation(); }
CKSLocation CKSLocation::operator-(const CKSLocation& other) const { return *this - other.GetRawLocation(); }

CKSLocation& CKSLocation::operator++() { return *this += 1; }
CKSLocation& CKSLocation::operator++(int) { return *this += 1; }
CKSLocation& CKSLocation::operator--() { return *this -= 1; }
CKSLocation& CKSLocation::operator--(int) { return *this -= 1; }

// ---- comparisons ------------------------------------------------------------

bool CKSLocation::operator==(const CKSLocation& other) const
{
    // Forms are compared one component at a time as the recursion proceeds, but the chain length
    // is checked at once so that other.m_pFriend is not null below. Valid flags and error codes
    // play no part.
    if (!SameForm(other) || m_nValue != other.m_nValue || !SameChainLength(other))
        return false;
    return !m_pFriend || *m_pFriend == *other.m_pFriend;
}

// The friends decide an ordering unless they are equal: for ">" and ">=" a smaller
// friend gives false and any other unequal friend true; "<" and "<=" mirror it.
std::optional<bool> CKSLocation::FriendsDecide(const CKSLocation& other, bool greater) const
{
    if (!m_pFriend)
        return std::nullopt;
    const CKSLocation& mine = *m_pFriend;
    // Callers must have checked SameChainLength first; the other friend is used without a null
    // test.
    const CKSLocation& theirs = *other.m_pFriend;
    if (greater ? mine < theirs : mine > theirs)
        return false;
    if (!(mine == theirs))
        return true;
    return std::nullopt;
}

bool CKSLocation::operator>(const CKSLocation& other) const
{
    if (!SameForm(other) || !SameChainLength(other))
        return false;
    // The values here matter only when the friends are equal: friend 1 with value 200 is not
    // greater than friend 2 with value 5.
    return FriendsDecide(other, true).value_or(m_nValue > other.m_nValue);
}

bool CKSLocation::operator>=(const CKSLocation& other) const
{
    if (!SameForm(other) || !SameChainLength(other))
        return false;
    return FriendsDecide(other, true).value_or(m_nValue >= other.m_nValue);
}

bool CKSLocation::operator<(const CKSLocation& other) const
{
    if (!SameForm(other) || !SameChainLength(other))
        return false;
    return FriendsDecide(other, false).value_or(m_nValue < other.m_nValue);
}

bool CKSLocation::operator<=(const CKSLocation& other) const
{
    if (!SameForm(other) || !SameChainLength(other))
        return false;
    return FriendsDecide(other, false).value_or(m_nValue <= other.m_nValue);
}

CKSLocation CKSLocation::Temporary(int n) const
{
    // Having no friend, the temporary keeps an n outside the range and is merely marked invalid,
    // so comparing against such a number still works. A location with friends differs from it in
    // chain length and compares false.
    return CKSLocation(n, TableOffsetRange{m_nMinimum, m_nMaximum},
                       KSLocationDescriptor{m_nIncrement, m_Radix, m_nFormatLength, m_nShortestLength});
}

bool CKSLocation::operator==(int n) const { return *this == Temporary(n); }
bool CKSLocation::operator>(int n) const { return *this > Temporary(n); }
bool CKSLocation::operator<(int n) const { return *this < Temporary(n); }
bool CKSLocation::operator>=(int n) const { return *this >= Temporary(n); }
bool CKSLocation::operator<=(int n) const { return *this <= Temporary(n); }

// ---- archive ----------------------------------------------------------------

namespace {

// How many components the archive being read has nested so far on this thread.
thread_local int t_loadDepth = 0;

// Ties the count to a scope, so it falls again when a damaged archive throws and the next load on
// this thread starts from the right depth. A copy would lower the count twice for one rise.
struct LoadDepthGuard {
    LoadDepthGuard() { ++t_loadDepth; }
    ~LoadDepthGuard() { --t_loadDepth; }
    LoadDepthGuard(const LoadDepthGuard&) = delete;
    LoadDepthGuard& operator=(const LoadDepthGuard&) = delete;
};

}  // namespace

void CKSLocation::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and the LONG width of these fields are the archive format, and loading below
        // must match them exactly. The friend is nested in the middle, so the shortest length and
        // error follow the entire rest of the chain.
        ar << static_cast<LONG>(m_nValue) << static_cast<LONG>(m_Radix) << static_cast<LONG>(m_nFormatLength)
           << static_cast<LONG>(m_nIncrement) << static_cast<LONG>(m_nMinimum) << static_cast<LONG>(m_nMaximum)
           << static_cast<LONG>(m_bValid) << m_strDelimiter << static_cast<LONG>(m_pFriend ? 1 : 0);
        if (m_pFriend)
            m_pFriend->Serialize(ar);
        ar << static_cast<LONG>(m_nShortestLength) << static_cast<LONG>(m_nError);
        return;
    }
    LONG value, radix, formatLength, increment, minimum, maximum, valid, hasFriend;
    ar >> value >> radix >> formatLength >> increment >> minimum >> maximum >> valid >> m_strDelimiter >> hasFriend;
    // The shortest length has not been read yet, so 0 takes its place here; the full check comes
    // after it is loaded.
    if (!SaneArchivedForm(formatLength, 0, increment))
        AfxThrowArchiveException(CArchiveException::badSchema);
    m_nValue = value;
    m_Radix = static_cast<LocationRadix>(radix);
    m_nFormatLength = formatLength;
    m_nIncrement = increment;
    m_nMinimum = minimum;
    m_nMaximum = maximum;
    m_bValid = valid;
    if (hasFriend == 1) {
        LoadDepthGuard guard;
        // The first component loads at depth 0 and its friends at 1 to 63, which allows 64
        // components in all.
        if (t_loadDepth >= kMaxArchivedComponents)
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Read into a local owner, so an exception inside the nested load frees the partial friend
        // and leaves the old one attached.
        auto outer = std::make_unique<CKSLocation>();
        outer->Serialize(ar);
        m_pFriend = std::move(outer);
    } else {
        // Loading into a location already in use must drop a friend that the archived offset does
        // not have.
        m_pFriend.reset();
    }
    if (m_nLoadedVersion >= 2) {
        LONG shortest, error;
        ar >> shortest >> error;
        if (!SaneArchivedForm(formatLength, shortest, increment))
            AfxThrowArchiveException(CArchiveException::badSchema);
        m_nShortestLength = shortest;
        m_nError = error;
    } else {
        // Archives before version 2 hold no shortest length, so the full width is taken as the
        // shortest.
        m_nShortestLength = m_nFormatLength;
    }
}
