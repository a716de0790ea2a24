// Screen events and the drive-out time-out: packed bytes, the script call with and
// without a parameter block, and an event whose script is not named.
#include "ScreenTestSupport.h"
#include "screenobjects/ScreenEvents.h"

using namespace screentest;

namespace {

// Checks a screen's script events and the drive time-out as packed bytes, as dump text and as
// objects read back. An operation packs as an opcode word, a four-byte length of what follows,
// then its own data: 38, 2 and 30 seconds here. Events need a Resolver as callback, which numbers
// the script while packing and turns that number back into a name while reading, so one Resolver
// has to serve both directions.
TEST(ScreenEventsTest, TimeOutPacksItsSeconds)
{
    std::unique_ptr<COperationObj> timeOut(COperationObj::CreateOperationObj(COperationObj::eDriveTimeOut));
    const Bytes bytes = Pack(*timeOut, nullptr);
    EXPECT_EQ(bytes, (Bytes{38, 0, 2, 0, 0, 0, 30, 0}));
    CStringArray lines;
    timeOut->DumpData(lines);
    EXPECT_EQ(Lines(lines).back(), "TimeoutDuration = 30");

    bool unpacked = false;
    // The seconds are a little-endian word: 0x2C, 0x01 is 44 + 256 = 300, more than one byte can
    // hold.
    auto read = UnPack(Bytes{38, 0, 2, 0, 0, 0, 0x2C, 0x01}, nullptr, unpacked);
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(static_cast<CDriveTimeOut*>(read.get())->m_wSeconds, 300);
}

TEST(ScreenEventsTest, EventPacksAParameterBlockOnlyForAScriptWithParameterTypes)
{
    struct Case {
        const char* types;  // nullptr: the callback does not expand the script's keys
        const char* values;
        Bytes block;
    };
    const std::vector<Case> cases = {
        {nullptr, "", {0}},
        {nullptr, "1", {0}},
        {"A", "", {0}},
        {"AC", "5", {1, 0x43, 5, 0}},
    };
    auto screen = Screen(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        CEVRunScript event(COperationObj::eOnExit, "Leave", c.values);
        Resolver resolver;
        // A script left out of the map gets a number but no third key, and the event then packs an
        // empty block whatever its values are.
        if (c.types)
            resolver.scriptParams["Leave"] = c.types;
        const Bytes bytes = Pack(event, screen.get(), &Resolver::Callback, &resolver);
        Bytes expected{36, 0, 0, 0, 0, 0, 6, 0, 1, 0, 0, 0};
        expected.insert(expected.end(), c.block.begin(), c.block.end());
        // The length leaves out the opcode word and itself: 13 bytes in all give 7, and the 16
        // bytes with one word parameter give 10.
        expected[2] = static_cast<BYTE>(expected.size() - 6);
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(resolver.calls[0].caption, "Run script 'Leave' event for the screen");
        EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Leave", "Panel1"}));

        bool unpacked = false;
        auto read = UnPack(bytes, screen.get(), unpacked, &Resolver::Callback, &resolver);
        EXPECT_TRUE(unpacked);
        auto* readEvent = static_cast<CEVRunScript*>(read.get());
        EXPECT_EQ(readEvent->m_strScript, "Leave");
        EXPECT_EQ(readEvent->m_eOpCode, COperationObj::eOnExit);
        // While reading, the name is still to be found, so the caption carries the script's number
        // instead.
        EXPECT_EQ(resolver.calls.back().caption, "Run script '1' event for the screen");
    }
}

TEST(ScreenEventsTest, ParameterErrorIsReportedWithTheEventsCaption)
{
    auto screen = Screen(3);
    CEVRunScript event(COperationObj::eOnEntry, "Enter", "\"x\"");
    Resolver resolver;
    resolver.scriptParams["Enter"] = "AD";
    Pack(event, screen.get(), &Resolver::Callback, &resolver);
    // The first call resolves the script; the second reports that a quoted text does not fit type
    // D.
    ASSERT_EQ(resolver.calls.size(), 2u);
    EXPECT_EQ(resolver.calls[1].caption, "Run script 'Enter' event with parameters '\"x\"' for the screen");
    EXPECT_EQ(resolver.calls[1].type, SRecID::eScript);
    EXPECT_EQ(resolver.calls[1].id, 1u);
}

TEST(ScreenEventsTest, EventWhoseScriptIsNotNamedReportsFailureAndReadsOn)
{
    auto screen = Screen(3);
    CEVRunScript event(COperationObj::ePinExpire, "Lock", "");
    CDriveTimeOut timeOut(COperationObj::eDriveTimeOut, 12);
    Resolver resolver;
    Bytes bytes = Pack(event, screen.get(), &Resolver::Callback, &resolver);
    const Bytes next = Pack(timeOut, screen.get());
    bytes.insert(bytes.end(), next.begin(), next.end());

    Resolver unresolved;
    unresolved.unresolved = true;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    bool unpacked = true;
    COperationObj::UnPackOperationObj(screen.get(), file, &Resolver::Callback, &unresolved, unpacked);
    EXPECT_FALSE(unpacked);
    // The failed event was still read to its end, so the file now stands at the time-out, and the
    // flag is set anew.
    auto second = COperationObj::UnPackOperationObj(screen.get(), file, &Resolver::Callback, &unresolved, unpacked);
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(static_cast<CDriveTimeOut*>(second.get())->m_wSeconds, 12);
}

}  // namespace
