// Device offsets: parsing and formatting texts, error texts, carry and borrow,
// comparisons and the archive form.
#include "comms/KSLocation.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using commstest::Bytes;

namespace {

// The fields are the step between offsets, the radix, the full text length and the shortest
// length. With {2, RADIX_DECIMAL, 3, 1}, raw offset 3 reads "006".
const KSLocationDescriptor kDecimal3{1, RADIX_DECIMAL, 3, 1};

// A word (0..999, "." after it) and a bit (0..15): "002.03" is raw offset 35.
CKSLocation WordBit()
{
    // The bit is the head of the chain and the word hangs off it as its friend, so carries run
    // from the bit to the word although the word is printed first.
    CKSLocation bit(TableOffsetRange{0, 15}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
    // The format length of 4 counts three digits and the delimiter, which is why the whole chain
    // is 4 + 2 = 6 characters long.
    auto word = std::make_unique<CKSLocation>(TableOffsetRange{0, 999}, KSLocationDescriptor{1, RADIX_DECIMAL, 4, 1});
    // This text dies when the function returns, so the tests depend on the location keeping its
    // own copy of the delimiter.
    CString dot(".");
    word->AttatchDelimiter(&dot);
    // The chain takes ownership of the raw pointer. Without release() the word would be deleted
    // twice.
    bit.AttatchFriendLocation(word.release());
    return bit;
}

// Taking a const reference lets temporaries such as location + 17 be formatted directly.
CString Text(const CKSLocation& location)
{
    CString text;
    location.Format(text);
    return text;
}

// The starting text makes a FormatError that writes nothing show up as a mismatch instead of
// passing as an empty string.
CString ErrorText(CKSLocation& location)
{
    CString text("untouched");
    location.FormatError(text);
    return text;
}

// One row of the parse table. A row holds a function that makes the location, not the location
// itself, so each test starts from a fresh one and none is built during static initialisation.
struct ParseCase {
    const char* name;
    CKSLocation (*make)();
    const char* input;
    // Expected result of both Update and IsValid. It also selects whether shown is compared with
    // the formatted offset or with the error text.
    bool ok;
    // A failed parse can be told from a reset to zero when the starting offset isn't zero, as with
    // Default (7), Alpha (5) and WordBitAt35 (35).
    int raw;        // the offset afterwards (the old one when the parse fails)
    int error;      // GetLocationError afterwards
    const char* shown;  // Format afterwards, or FormatError text when the parse fails
};

// Starts at 7, so the rows that parse to 7 check the padding, while the empty text has to change
// the offset to 0.
CKSLocation Default() { return CKSLocation(7, TableOffsetRange{0, 255}, kDecimal3); }
// Blank is offset 0 and A to Z are 1 to 26, so the range has 27 values.
CKSLocation Alpha() { return CKSLocation(5, TableOffsetRange{0, 26}, KSLocationDescriptor{1, RADIX_ALPHABETIC, 1, 1}); }
// With a step of 2 the raw offset counts steps, not shown numbers: "6" parses to 3 and is shown as
// "006", while "5" falls between two steps and is refused.
CKSLocation Even() { return CKSLocation(1, TableOffsetRange{0, 254}, KSLocationDescriptor{2, RADIX_DECIMAL, 3, 1}); }
// Digits are accepted in either case and written back in upper case: "00fF" is 255 and comes out
// as "00FF".
CKSLocation Hex() { return CKSLocation(0, TableOffsetRange{0, 0xFFFF}, KSLocationDescriptor{1, RADIX_HEXADECIMAL, 4, 1}); }
// The limit is an octal literal, 511 in decimal, the highest offset that three octal digits can
// show.
CKSLocation Octal() { return CKSLocation(0, TableOffsetRange{0, 0777}, KSLocationDescriptor{1, RADIX_OCTAL, 3, 1}); }
// Both components start away from zero (word 2, bit 3), so a failed parse that changed either of
// them alters the raw offset.
CKSLocation WordBitAt35()
{
    CKSLocation location = WordBit();
    // Assigning an integer spreads it over the chain: 35 = 2 * 16 + 3.
    location = 35;
    return location;
}

// Texts are compared character for character, so rewording a message in the location code breaks
// rows here. The carry rows work in sixteens: "001.20" has a bit of 20 = 16 + 4, so the word
// becomes 2 and the raw offset 2 * 16 + 4 = 36. "999.20" would need word 1000, which is past the
// range, and the old offset stays. The leading word may be shortened ("2.03"), but "2.3" is
// reported as a missing delimiter.
const ParseCase kParseCases[] = {
    {"short text padded", Default, "7", true, 7, 0, "007"},
    {"full text", Default, "007", true, 7, 0, "007"},
    {"empty text is zero", Default, "", true, 0, 0, "000"},
    {"too long", Default, "1234", false, 7, 5,
     "The offset specifed contains an invalid number of characters, the correct length is 3"},
    {"not decimal", Default, "25a", false, 7, 1,
     "The offset specified has a decimal component which is not a valid decimal number"},
    {"above range", Default, "256", false, 7, 4,
     "The offset specified is out of range, the valid range is 000-255 for the selected table"},
    {"alpha blank", Alpha, " ", true, 0, 0, " "},
    {"alpha A", Alpha, "A", true, 1, 0, "A"},
    {"alpha Z", Alpha, "Z", true, 26, 0, "Z"},
    {"alpha lower case", Alpha, "a", false, 5, 9,
     "The offset specified has an alphabetic component which is not between A and Z and is not a space"},
    {"off boundary", Even, "5", false, 1, 8, "The offset specified does not lie on a valid offset boundary"},
    {"on boundary", Even, "6", true, 3, 0, "006"},
    {"hex", Hex, "00fF", true, 255, 0, "00FF"},
    {"not hex", Hex, "00G0", false, 0, 2,
     "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
    {"octal", Octal, "17", true, 15, 0, "017"},
    {"not octal", Octal, "018", false, 0, 3,
     "The offset specified has an octal component which is not a valid octal number"},
    {"word.bit short word", WordBitAt35, "2.03", true, 35, 0, "002.03"},
    {"word.bit full", WordBitAt35, "010.05", true, 165, 0, "010.05"},
    {"bit carries into word", WordBitAt35, "001.20", true, 36, 0, "002.04"},
    {"missing delimiter", WordBitAt35, "2.3", false, 35, 6, "The offset specified is missing a delimiter ."},
    {"bit only", WordBitAt35, "03", false, 35, 5,
     "The offset specifed contains an invalid number of characters, the correct length is 6"},
    // The word parses but the bit does not: the word must not keep the new value.
    {"bad bit keeps word", WordBitAt35, "7.1x", false, 35, 1,
     "The offset specified has a decimal component which is not a valid decimal number"},
    {"carry out of the top", WordBitAt35, "999.20", false, 35, 4,
     "The offset specified is out of range, the valid range is 000.00-999.15 for the selected table"},
};

// The fixture is empty because a row carries everything its test needs.
class LocationParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LocationParse, UpdateThenFormatOrError)
{
    const ParseCase& c = GetParam();
    CKSLocation location = c.make();
    CString input(c.input);
    // Update and IsValid return a BOOL. Comparing with FALSE first turns any nonzero value into
    // true before it meets the bool in the row.
    EXPECT_EQ(location.Update(&input) != FALSE, c.ok);
    EXPECT_EQ(location.GetRawLocation(), c.raw);
    EXPECT_EQ(location.GetLocationError(), c.error);
    // Validity follows the last parse, not the offset that was kept: after "256" the location
    // still holds 7, which is in range, yet it is invalid.
    EXPECT_EQ(location.IsValid() != FALSE, c.ok);
    if (c.ok)
        EXPECT_STREQ(Text(location), c.shown);
    else
        EXPECT_STREQ(ErrorText(location), c.shown);
    // Checked a second time because FormatError has run since the first check, and the range
    // message prints the lowest and highest offsets of the very location it is called on.
    EXPECT_EQ(location.GetRawLocation(), c.raw) << "FormatError must give the offset back";
}

INSTANTIATE_TEST_SUITE_P(Texts, LocationParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "word.bit full" becomes "word_bit_full". Names must stay unique
                             // after the replacement: two rows that differ just in punctuation
                             // would collide.
                             std::string name = info.param.name;
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for negative values, which a plain char can hold.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Location, FormatsEveryRadix)
{
    // Two rows expect an empty text instead of an error: alphabetic 27, one past Z, and a radix of
    // plain 7.
    struct Case {
        int value;
        KSLocationDescriptor form;
        const char* text;
    } cases[] = {
        {7, kDecimal3, "007"},
        {0, {1, RADIX_ALPHABETIC, 1, 1}, " "},
        {1, {1, RADIX_ALPHABETIC, 1, 1}, "A"},
        {26, {1, RADIX_ALPHABETIC, 1, 1}, "Z"},
        {27, {1, RADIX_ALPHABETIC, 1, 1}, ""},
        {255, {1, RADIX_HEXADECIMAL, 4, 1}, "00FF"},
        {8, {1, RADIX_OCTAL, 3, 1}, "010"},
        {3, {2, RADIX_DECIMAL, 3, 1}, "006"},  // shown as value times increment
        {3, {1, 7, 3, 1}, ""},
    };
    for (const Case& c : cases) {
        // The range up to 1000 covers every value in the table, so the empty text for alphabetic
        // 27 comes from the radix and not from a range check.
        CKSLocation location(c.value, TableOffsetRange{0, 1000}, c.form);
        EXPECT_STREQ(Text(location), c.text) << c.value;
    }
}

TEST(Location, DefaultConstructorMatchesTheDefaultTable)
{
    CKSLocation location;
    // The default constructor takes no form, so the text, maximum, length and base checked below
    // are its built-in ones: three decimal digits up to 255.
    location = 7;
    EXPECT_STREQ(Text(location), "007");
    EXPECT_EQ(location.GetMaxLocation(), 255);
    EXPECT_EQ(location.GetFormatLength(), 3);
    EXPECT_EQ(location.GetNumberBase(), RADIX_DECIMAL);
    // This is the version the current archive form carries. The version 1 form is read in a test
    // of its own further down.
    EXPECT_EQ(location.GetCurrentVersion(), 2);
}

TEST(Location, ChainLengthsAndExtremes)
{
    CKSLocation location = WordBit();
    EXPECT_EQ(location.GetTotalFormatLength(), 6);
    // Three is where the length check begins to let a text through: "03" fails on its length,
    // while "2.3" gets past that and fails on the delimiter.
    EXPECT_EQ(location.GetShortestFormatLength(), 3);
    // Both extremes must reach the whole chain. Setting the bit alone would leave the word at its
    // old value.
    location.SetAsMax();
    EXPECT_STREQ(Text(location), "999.15");
    location.SetAsMin();
    EXPECT_STREQ(Text(location), "000.00");
}

TEST(Location, IncrementCarriesAndDecrementBorrows)
{
    CKSLocation location = WordBit();
    // The bit stands at its top value, so the very next step has to carry. As a flat offset this
    // is 2 * 16 + 15 = 47.
    CString text("002.15");
    ASSERT_TRUE(location.Update(&text));
    ++location;
    EXPECT_STREQ(Text(location), "003.00");
    location--;
    EXPECT_STREQ(Text(location), "002.15");
    // 47 + 17 = 64, which is 4 * 16 with no bits left over. The next line goes the other way: 47 -
    // 16 = 31, or 1 * 16 + 15.
    EXPECT_STREQ(Text(location + 17), "004.00");
    EXPECT_STREQ(Text(location - 16), "001.15");
    EXPECT_STREQ(Text(location), "002.15") << "operator+ and - leave the location alone";

    location.SetAsMin();
    // From 000.00 the bit has to borrow, but the word is at its own minimum and has no friend to
    // borrow from, so the chain ends up invalid with a range error.
    --location;
    EXPECT_FALSE(location.IsValid()) << "borrowing below the lowest offset";
    EXPECT_EQ(location.GetLocationError(), LOCERR_RANGE);
}

TEST(Location, FlatAssignmentSpreadsOverTheChain)
{
    CKSLocation location = WordBit();
    // 165 = 10 * 16 + 5. Adding the other location's flat 3 gives bit 8 with no carry, and
    // subtracting it gives 165 again.
    location = 165;
    EXPECT_STREQ(Text(location), "010.05");
    CKSLocation other = WordBit();
    other = 3;
    location += other;
    EXPECT_EQ(location.GetRawLocation(), 168);
    location -= other;
    EXPECT_EQ(location.GetRawLocation(), 165);
}

TEST(Location, UpdateDefinitionKeepsTheFlatOffsetWhenItFits)
{
    // A single three-digit number takes over the two-part form here. Its flat offset of 20 is kept
    // and split anew as 16 + 4, hence "001.04".
    CKSLocation word(20, TableOffsetRange{0, 999}, kDecimal3);
    CKSLocation form = WordBit();
    EXPECT_TRUE(word.UpdateDefinition(&form));
    EXPECT_STREQ(Text(word), "001.04");
    EXPECT_TRUE(word.CheckDefinition(&form));

    // The offset 600 doesn't fit the new maximum of 255, so the change of form is reported as
    // failed.
    CKSLocation big(600, TableOffsetRange{0, 999}, kDecimal3);
    CKSLocation small(0, TableOffsetRange{0, 255}, kDecimal3);
    EXPECT_FALSE(big.UpdateDefinition(&small));
}

TEST(Location, Comparisons)
{
    CKSLocation a = WordBit();
    CKSLocation b = WordBit();
    a = 35;
    b = 35;
    EXPECT_TRUE(a == b);
    b = 36;
    // The comparisons are evaluated while the array is built, with a at 35 and b at 36. In the
    // last two rows b + 16 is 52, which is 003.04 against 002.03.
    struct Case {
        const char* what;
        bool got;
        bool expected;
    } cases[] = {
        {"a < b", a < b, true},           {"a <= b", a <= b, true},       {"a > b", a > b, false},
        {"b > a", b > a, true},           {"b >= a", b >= a, true},       {"a == b", a == b, false},
        {"word decides", (b + 16) > a, true}, {"word decides <", a < (b + 16), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // Value, range and descriptor are the same in both, so the delimiter alone has to make them
    // unequal, by value as well as by definition.
    CKSLocation plainDot(1, TableOffsetRange{0, 255}, kDecimal3);
    CKSLocation plain(1, TableOffsetRange{0, 255}, kDecimal3);
    CString dot(".");
    plainDot.AttatchDelimiter(&dot);
    EXPECT_FALSE(plainDot == plain) << "only the delimiters differ";
    EXPECT_FALSE(plain.CheckDefinition(&plainDot));
    EXPECT_TRUE(a.CheckDefinition(&b)) << "same form, different values";
    EXPECT_FALSE(a.CheckDefinition(&plain)) << "different chain lengths";
    EXPECT_FALSE(a == plain);
}

TEST(Location, IntegerComparisons)
{
    CKSLocation location(10, TableOffsetRange{0, 255}, kDecimal3);
    // The results are taken when the array is built. This has to happen before the delimiter is
    // attached below, because afterwards even >= 0 is false.
    struct Case {
        const char* what;
        bool got;
        bool expected;
    } cases[] = {
        {">= 5", location >= 5, true},  {"<= 5", location <= 5, false}, {"== 10", location == 10, true},
        {"> 10", location > 10, false}, {"< 11", location < 11, true},  {"<= 255", location <= 255, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    CString dot(".");
    location.AttatchDelimiter(&dot);
    EXPECT_FALSE(location == 10) << "a component with a delimiter never equals an integer";
    EXPECT_FALSE(location >= 0);
}

TEST(Location, CopiesAreDeep)
{
    CKSLocation original = WordBit();
    original = 35;
    CKSLocation copy(original);
    // Going from 35 to 36 changes the bit and leaves the word at 2, so the text of the copy can't
    // reveal a shared word. The pointer comparison below covers that.
    ++original;
    EXPECT_STREQ(Text(copy), "002.03");
    EXPECT_NE(copy.GetFriendLocation(), original.GetFriendLocation());
    // Self-assignment would lose the friend if the old chain were freed before the source had been
    // copied.
    copy = copy;
    EXPECT_EQ(copy.GetRawLocation(), 35);

    // The source belongs to the chain that this assignment replaces, so it must be copied before
    // the old chain is released. The word alone keeps its delimiter, hence the dot at the end of
    // the text.
    copy = *copy.GetFriendLocation();  // the word alone, taken from inside the chain
    EXPECT_STREQ(Text(copy), "002.");
    EXPECT_EQ(copy.GetFriendLocation(), nullptr);
}

TEST(Location, ArchiveRoundTripKeepsTheChain)
{
    CKSLocation written = WordBit();
    written = 165;
    // An empty component takes 4 + 28 + 1 + 4 + 8 = 45 bytes, where the single byte is the length
    // of the delimiter. Two of them make 90, and the "." of the word adds one: 91.
    Bytes bytes = commstest::Store([&](CArchive& ar) { written.Serialize(ar); });
    // Two components of: version, 7 numbers, delimiter, friend flag, 2 numbers.
    EXPECT_EQ(bytes.size(), 2u * (4 + 7 * 4 + 1 + 4 + 8) + 1);
    CKSLocation read;
    commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read == written);
    EXPECT_EQ(read.GetRawLocation(), 165);
    EXPECT_EQ(read.GetShortestFormatLength(), 3);

    // This loads into the same object on purpose: read still owns the word from the first load,
    // and a friend flag of 0 has to remove it.
    CKSLocation plain(9, TableOffsetRange{0, 255}, kDecimal3);
    bytes = commstest::Store([&](CArchive& ar) { plain.Serialize(ar); });
    commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetFriendLocation(), nullptr) << "a location without friend drops the old chain";
    EXPECT_TRUE(read == plain);
}

TEST(Location, VersionOneArchiveTakesShortestFromFormatLength)
{
    Bytes bytes;
    // The version 1 record stops after the friend flag and lacks the two closing numbers of
    // version 2. The shortest length therefore has to come from the format length, here 5.
    for (LONG v : {1, 42, 2, 5, 1, 0, 99999, 1})  // version, value, radix, length, increment, min, max, valid
        commstest::PutLong(bytes, v);
    bytes.push_back(0);  // no delimiter
    commstest::PutLong(bytes, 0);  // no friend
    CKSLocation read;
    commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetShortestFormatLength(), 5);
    EXPECT_EQ(read.GetRawLocation(), 42);
    EXPECT_EQ(read.GetLoadedVersion(), 1);
}

TEST(Location, ArchiveWithAbsurdChainIsRefused)
{
    // A complete, well-formed chain of the given number of components.
    auto chain = [](int components) {
        Bytes bytes;
        // A friend is stored inside its owner, between the friend flag and the owner's two closing
        // numbers. So all the heads come first, and the closing pairs follow in the second loop.
        for (int i = 0; i < components; ++i) {
            for (LONG v : {2, 0, 2, 3, 1, 0, 255, 1})
                commstest::PutLong(bytes, v);
            bytes.push_back(0);
            // The flag says whether another component follows. The last one must write 0, or the
            // reader would take the closing numbers for a further head.
            commstest::PutLong(bytes, i + 1 < components ? 1 : 0);
        }
        for (int i = 0; i < components; ++i) {
            commstest::PutLong(bytes, 1);
            commstest::PutLong(bytes, 0);
        }
        return bytes;
    };
    CKSLocation read;
    commstest::Load(chain(8), [&](CArchive& ar) { read.Serialize(ar); });
    // Eight components of three characters each.
    EXPECT_EQ(read.GetTotalFormatLength(), 24);
    // The bytes are complete, so the load can't fail by running out of data: the exception has to
    // come from the length of the chain. A reader that called itself per friend without a limit
    // would go 100000 calls deep.
    EXPECT_TRUE(commstest::ThrowsLibraryException(
        [&] { commstest::Load(chain(100000), [&](CArchive& ar) { read.Serialize(ar); }); }));
}

// The error a friend kept from the last text must not stand for the next one.
TEST(Location, EachParseReportsItsOwnError)
{
    CKSLocation location = WordBitAt35();
    // Here the word part "0x2" is what fails, so the error arises in the friend and not in the
    // head of the chain.
    CString bad("0x2.03");
    ASSERT_FALSE(location.Update(&bad));
    EXPECT_STREQ(ErrorText(location),
                 "The offset specified has a decimal component which is not a valid decimal number");
    // This text fails on its length. If the friend's decimal error were still looked at, it would
    // be reported in place of the length error.
    CString tooShort("03");
    ASSERT_FALSE(location.Update(&tooShort));
    EXPECT_EQ(location.GetLocationError(), LOCERR_LENGTH);
    EXPECT_STREQ(ErrorText(location),
                 "The offset specifed contains an invalid number of characters, the correct length is 6");
    CString good("002.03");
    ASSERT_TRUE(location.Update(&good));
    EXPECT_EQ(location.GetLocationError(), LOCERR_NONE);
}

// A one-step component under a wide friend carries its whole flat offset in one go.
TEST(Location, LargeFlatOffsetsCarryAndBorrowAtOnce)
{
    const int big = 2000000000;
    // A range of 0 to 0 holds a single value, so this component can never keep anything: each unit
    // added to it carries one into the friend.
    CKSLocation location(TableOffsetRange{0, 0}, KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1});
    location.AttatchFriendLocation(
        new CKSLocation(TableOffsetRange{0, 0x7FFFFFFF}, KSLocationDescriptor{1, RADIX_DECIMAL, 10, 1}));
    // Carrying one unit at a time would take two billion rounds for the first assignment alone.
    // The time limit at the end catches such a loop, which the values by themselves would not
    // show.
    const auto start = std::chrono::steady_clock::now();
    location = big;
    EXPECT_EQ(location.GetRawLocation(), big);
    EXPECT_TRUE(location.IsValid());
    location -= big;
    EXPECT_EQ(location.GetRawLocation(), 0);
    EXPECT_TRUE(location.IsValid());
    // Splitting the sum checks that a large carry and a single one add up in the friend.
    location += big - 1;
    location += 1;
    EXPECT_EQ(location.GetRawLocation(), big);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    CKSLocation wordBit = WordBit();
    // 15999 = 999 * 16 + 15, the highest offset of the chain. Taking away 15983 leaves 16, which
    // is one word and no bits.
    wordBit = 15999;
    EXPECT_STREQ(Text(wordBit), "999.15");
    wordBit -= 15983;
    EXPECT_STREQ(Text(wordBit), "001.00");
}

// A damaged archive must not make Format build a text of any size it names.
TEST(Location, ArchivedFormOutsideSaneBoundsIsRefused)
{
    struct Case {
        const char* what;
        LONG formatLength;
        LONG increment;
        LONG shortest;
        bool refused;
    };
    // The rows test both sides: 64 must still load as format length and as shortest length, while
    // negative or huge numbers must throw for all three fields.
    const Case cases[] = {
        {"ordinary", 5, 2, 1, false},
        {"widest", 64, 1, 64, false},
        {"huge format length", 100000000, 1, 1, true},
        {"negative format length", -1, 1, 1, true},
        {"huge shortest length", 5, 1, 100000000, true},
        {"negative shortest length", 5, 1, -5, true},
        {"huge increment", 5, 100000000, 1, true},
        {"negative increment", 5, -2, 1, true},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        // The order is version, value, radix, format length, increment, minimum, maximum, valid
        // flag. Apart from the shortest length, which follows the friend flag, the fields under
        // test sit in this head.
        for (LONG v : {2, 42, 2, c.formatLength, c.increment, 0, 99999, 1})
            commstest::PutLong(bytes, v);
        bytes.push_back(0);            // no delimiter
        commstest::PutLong(bytes, 0);  // no friend
        commstest::PutLong(bytes, c.shortest);
        commstest::PutLong(bytes, 0);
        // A new location per row keeps whatever a refused load left behind out of the next one.
        CKSLocation read;
        EXPECT_EQ(commstest::ThrowsLibraryException(
                      [&] { commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }); }),
                  c.refused)
            << c.what;
    }
}

TEST(Location, DegenerateFormsNeitherCrashNorHang)
{
    // A step of 0 must not be used as a divisor, since integer division by zero is undefined. The
    // location is expected to count as valid.
    CKSLocation zeroStep(5, TableOffsetRange{0, 10}, KSLocationDescriptor{0, RADIX_DECIMAL, 3, 1});
    EXPECT_TRUE(zeroStep.IsValid());

    // The range lies wholly below zero and the starting offset 0 is outside it, so the carry has
    // to cope with negative bounds and end in an invalid location.
    CKSLocation low(0, TableOffsetRange{-10, -1}, kDecimal3);
    low.AttatchFriendLocation(new CKSLocation(TableOffsetRange{0, 9}, kDecimal3));
    low += 5;
    EXPECT_FALSE(low.IsValid());

    const int top = 0x7FFFFFFF;
    // The range 0 to 0x7FFFFFFF has 2^31 values, one more than an int can hold, so even its size
    // overflows if it is worked out in int.
    CKSLocation wide(top, TableOffsetRange{0, top}, KSLocationDescriptor{1, RADIX_DECIMAL, 10, 1});
    wide.AttatchFriendLocation(new CKSLocation(TableOffsetRange{0, 3}, kDecimal3));
    ++wide;  // wraps instead of overflowing
    EXPECT_FALSE(wide.IsValid());
    // One past the top is 2^31. The expected result is that 32-bit pattern read as a signed
    // number, -2147483648.
    EXPECT_EQ(wide.GetRawLocation(), static_cast<int>(0x80000000u));
}

}  // namespace
