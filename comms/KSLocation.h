// CKSLocation: an offset inside one address table of a device, held as a chain of
// numeric components (least significant first, each owning its more significant friend).
#pragma once

#include "toolmere/KSObject.h"

#include <memory>
#include <optional>
#include <vector>

// Number base of one component's text. Stored and exchanged as a 32-bit value.
enum LocationRadix : LONG {
    RADIX_OCTAL = 0,
    RADIX_HEXADECIMAL = 1,
    RADIX_DECIMAL = 2,
    RADIX_ALPHABETIC = 3,  // "A".."Z" stand for 1..26, a blank for 0
};

// Range of one component in raw units, both ends inclusive.
struct TableOffsetRange {
    LONG first;
    LONG last;
};

// Form of one component, in the order drivers write it.
struct KSLocationDescriptor {
    LONG increment;
    LONG radix;           // a LocationRadix
    LONG formatLength;    // characters of the component's text, delimiter included
    LONG shortestLength;  // fewest characters when it is the most significant component
};

// Error codes a component reports through GetLocationError.
enum KSLocationError : LONG {
    LOCERR_NONE = 0,
    LOCERR_DECIMAL = 1,
    LOCERR_HEXADECIMAL = 2,
    LOCERR_OCTAL = 3,
    LOCERR_RANGE = 4,
    LOCERR_LENGTH = 5,
    LOCERR_DELIMITER = 6,
    LOCERR_FRIEND = 7,
    LOCERR_BOUNDARY = 8,
    LOCERR_ALPHABETIC = 9,
};

class CKSLocation : public CKSObject {
    DECLARE_SERIAL(CKSLocation)
public:
    CKSLocation();
    CKSLocation(TableOffsetRange range, KSLocationDescriptor form);
    CKSLocation(int value, TableOffsetRange range, KSLocationDescriptor form);
    CKSLocation(const CKSLocation& other);
    ~CKSLocation() override;

    CKSLocation& operator=(const CKSLocation& other);
    // Takes n as a flat offset in increments and spreads it over the chain.
    CKSLocation& operator=(int n);

    void Serialize(CArchive& ar) override;

    // One component.
    LocationRadix GetNumberBase() const { return m_Radix; }
    int GetFormatLength() const { return m_nFormatLength; }
    int FormatLength() const { return m_nFormatLength; }
    int GetIncrement() const { return m_nIncrement; }
    int GetMinLocation() const { return m_nMinimum; }
    int GetMaxLocation() const { return m_nMaximum; }
    CKSLocation* GetFriendLocation() const { return m_pFriend.get(); }
    CString GetDelimiter() const { return m_strDelimiter; }
    void AttatchDelimiter(CString* delimiter);
    // The location owns the component from now on (it must come from new).
    void AttatchFriendLocation(CKSLocation* friendLocation);

    // The whole chain.
    int GetRawLocation() const;
    BOOL IsValid() const;
    int GetLocationError() const;
    int GetTotalFormatLength() const;
    int GetShortestFormatLength() const;
    BOOL CheckDefinition(CKSLocation* other) const;

    // Text, range and errors.
    void Format(CString& text) const;
    // True when the text was a valid offset and is now the value; otherwise the
    // previous value stays and the error code says why.
    BOOL Update(CString* text);
    void FormatError(CString& text);
    void SetAsMax();
    void SetAsMin();
    void SetAsZero();
    BOOL UpdateDefinition(CKSLocation* form);

    // Arithmetic; every change carries or borrows through the chain.
    CKSLocation& operator+=(int n);
    CKSLocation& operator-=(int n);
    CKSLocation& operator+=(const CKSLocation& other);
    CKSLocation& operator-=(const CKSLocation& other);
    CKSLocation operator+(int n) const;
    CKSLocation operator-(int n) const;
    CKSLocation operator+(const CKSLocation& other) const;
    CKSLocation operator-(const CKSLocation& other) const;
    // Prefix and postfix alike change this location and return it.
    CKSLocation& operator++();
    CKSLocation& operator++(int);
    CKSLocation& operator--();
    CKSLocation& operator--(int);

    // Comparisons with a location of the same form; locations of another form or
    // chain length compare false.
    bool operator==(const CKSLocation& other) const;
    bool operator>(const CKSLocation& other) const;
    bool operator<(const CKSLocation& other) const;
    bool operator>=(const CKSLocation& other) const;
    bool operator<=(const CKSLocation& other) const;
    // Comparisons with a one-component offset of this component's form (so always
    // false for a component with a delimiter).
    bool operator==(int n) const;
    bool operator>(int n) const;
    bool operator<(int n) const;
    bool operator>=(int n) const;
    bool operator<=(int n) const;

private:
    BOOL ValidateString(const CString& text);
    BOOL CheckRange();
    void CarryToFriend();
    // Adds n steps (wrapping at 32 bits) and runs the range check.
    void Shift(long long n);
    void ClearErrors();
    CString GetMissingDelimiter() const;

    int StepLow() const;
    int StepHigh() const;
    bool SameForm(const CKSLocation& other) const;
    bool SameChainLength(const CKSLocation& other) const;
    std::optional<bool> FriendsDecide(const CKSLocation& other, bool greater) const;
    CKSLocation Temporary(int n) const;
    enum class Extreme { Low, High, Zero };
    void SetChainTo(Extreme which);
    // Values of the chain, most significant first.
    std::vector<int> SaveValues() const;
    void RestoreValues(const std::vector<int>& values);
    int ParseDigits(const CString& digits) const;

    int m_nValue = 0;
    int m_nIncrement = 1;
    LocationRadix m_Radix = RADIX_DECIMAL;
    int m_nFormatLength = 3;
    int m_nShortestLength = 1;
    int m_nMinimum = 0;
    int m_nMaximum = 255;
    BOOL m_bValid = TRUE;
    CString m_strDelimiter;
    int m_nError = LOCERR_NONE;
    std::unique_ptr<CKSLocation> m_pFriend;
};
