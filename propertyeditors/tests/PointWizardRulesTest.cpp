// The display-free rules of the point wizard and the event pages: tags, data types,
// scaling, message rows, the simple action and the point's first event.
#include "propertyeditors/PointWizardRules.h"

#include <gtest/gtest.h>

namespace {

using D = CKSPointRec;

TEST(PointWizardRulesTest, TagRules)
{
    // Each row pairs a tag with the verdict and the exact message. Accepted tags expect an empty
    // message, so the reason text can tell a caller only why a tag failed.
    const struct {
        const char* tag;
        bool ok;
        const char* reason;
    } cases[] = {
        {"", false, "A tag must not be blank, enter at least one character"},
        {"   ", true, ""},  // blanks alone are a tag
        {"Pump_1", true, ""},
        {"a\\b", false, "Name contains invalid character \\"},
        {"O'Brien", false, "Name contains invalid character '"},
        {"x\"y", false, "Name contains invalid character \""},
        {"[a]", false, "Name contains invalid character ["},
        {"f(x)", false, "Name contains invalid character ("},
        {"a*b(", false, "Name contains invalid character *"},  // the first one found
        {"a]", false, "Name contains invalid character ]"},
    };
    for (const auto& c : cases) {
        // A new string for every row keeps the message of one refused tag from showing up in the
        // check of the next one.
        CString reason;
        EXPECT_EQ(ValidateTagText(c.tag, reason), c.ok) << c.tag;
        EXPECT_STREQ(reason.GetString(), c.reason) << c.tag;
    }
}

TEST(PointWizardRulesTest, DataTypesByPanelTypeAndDevice)
{
    // The vectors are compared element by element, so the order of the offered types counts as
    // well as their presence. The longer lists extend this one at its end.
    const std::vector<D::eData> numbers = {D::eBit, D::e16Unsigned, D::e16Signed, D::e32Unsigned, D::e32Signed, D::eFloat};
    std::vector<D::eData> packed = numbers;
    packed.push_back(D::ePackedText);
    std::vector<D::eData> all = numbers;
    all.insert(all.end(), {D::eText, D::ePackedText, D::e8Unsigned});
    // For an internal device the panel type decides: the 20x4 panel gets the numbers, its keypad
    // variant also gets packed text. For an external device the same 20x4 panel gets the full
    // list, text and 8-bit values included.
    const struct {
        EScreenType type;
        bool internal;
        std::vector<D::eData> offered;
    } cases[] = {
        {EScreenType::eText20x2, true, numbers},    {EScreenType::eText20x4, true, numbers},
        {EScreenType::eText20x4Keypad, true, packed}, {EScreenType::eGraphic640, true, packed},
        {EScreenType::eText20x4, false, all},       {EScreenType::eGraphicCustom, false, all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OfferedDataTypes(c.type, c.internal), c.offered) << static_cast<int>(c.type) << c.internal;
    // A blank device name counts as internal, just like the constant. The last check shows that
    // the plain word "Internal" is not taken for it.
    EXPECT_TRUE(IsInternalDevice(""));
    EXPECT_TRUE(IsInternalDevice(KS_INTERNAL_DEVICE));
    EXPECT_FALSE(IsInternalDevice("Internal"));
}

// A protocol creator that fails on every call. The context carries the DLL name as a plain C
// string, and the name is written to the info record before the null return, so the validator can
// still name the driver that did not load. With a null context the name is left alone, which leads
// to the shorter message.
CProtocolInfo* NoDriver(const char*, const char*, void* context, SProtocolInfo* info, int*)
{
    if (context && info)
        info->m_strDLLName = static_cast<const char*>(context);
    return nullptr;
}

TEST(PointWizardRulesTest, ADeviceWithoutItsDriverMakesTheAddressInvalid)
{
    CString error;
    // The context parameter is a plain void pointer, so the literal needs its const cast away.
    // NoDriver only reads through it.
    EXPECT_FALSE(ValidatePointAddress(&NoDriver, const_cast<char*>("Tessfold.dll"), "Line 4", "PLC", "D100", error));
    EXPECT_STREQ(error.GetString(), "The driver 'Tessfold.dll' of the device 'PLC' could not be loaded");
    EXPECT_FALSE(ValidatePointAddress(&NoDriver, nullptr, "Line 4", "PLC", "D100", error));
    EXPECT_STREQ(error.GetString(), "The driver of the device 'PLC' could not be loaded");
    // Without any creator function the address is refused too. Only the verdict is checked here,
    // not the text.
    EXPECT_FALSE(ValidatePointAddress(nullptr, nullptr, "Line 4", "PLC", "D100", error));
}

TEST(PointWizardRulesTest, ScalingValuesWithinTheSinglePrecisionRange)
{
    // Bits and both text types cannot be scaled; the numeric types in the loop below can,
    // including the 8-bit one.
    EXPECT_FALSE(ScalingPossible(D::eBit));
    EXPECT_FALSE(ScalingPossible(D::eText));
    EXPECT_FALSE(ScalingPossible(D::ePackedText));
    for (D::eData type : {D::e16Unsigned, D::e16Signed, D::e32Unsigned, D::e32Signed, D::eFloat, D::e8Unsigned})
        EXPECT_TRUE(ScalingPossible(type)) << type;

    D point;
    // The texts are taken by position: the first goes to m_EL, the second to m_EU, the third to
    // m_IL. The result is -1 when all four are accepted, otherwise the zero-based index of the
    // refused one.
    EXPECT_EQ(StoreScaling(point, {"0", "4095", "-10.5", "100"}), -1);
    // The following lines read through this pointer, so a missing scaling record has to end the
    // test here.
    ASSERT_TRUE(point.m_Scaling.m_pScaling);
    EXPECT_EQ(point.m_Scaling.m_pScaling->m_EU, 4095);
    EXPECT_EQ(point.m_Scaling.m_pScaling->m_IL, -10.5);
    // The first value outside is named; those before it stay stored.
    EXPECT_EQ(StoreScaling(point, {"1", "abc", "4e38", "-5e38"}), 2);
    // Traced: "1" is stored, "abc" is stored as 0, and "4e38" lies above the float limit of about
    // 3.4e38, so index 2 is returned. m_IL therefore still holds -10.5 from the call before, and
    // the equally bad fourth value is not the one reported.
    EXPECT_EQ(point.m_Scaling.m_pScaling->m_EL, 1);
    EXPECT_EQ(point.m_Scaling.m_pScaling->m_EU, 0);  // no number reads as 0
    EXPECT_EQ(point.m_Scaling.m_pScaling->m_IL, -10.5);
    // These are the largest finite float and its negative, so both ends of the range are
    // themselves accepted.
    EXPECT_EQ(StoreScaling(point, {"3.4028234663852886e+38", "-3.4028234663852886e+38", "0", "0"}), -1);
    EXPECT_EQ(StoreScaling(point, {"0", "0", "0", "-3.5e38"}), 3);
}

TEST(PointWizardRulesTest, MessageRowsUpToTheLastText)
{
    D point;
    point.m_PanelType = 8;
    EXPECT_EQ(MessageRowCount(D::eBit), 2);
    EXPECT_EQ(MessageRowCount(D::e16Signed), 16);
    EXPECT_EQ(MessageRowCount(D::eText), 0);
    // The last text sits at index 5, so six rows are stored out of sixteen. The state at index 7
    // lies beyond them and is dropped with its row.
    std::vector<CString> texts(16);
    std::vector<DWORD> states(16, 0);
    texts[0] = "Off";
    texts[1] = "On";
    texts[5] = "Fault";
    states[5] = 1;
    states[7] = 3;  // after the last text: not stored
    StoreMessageRows(point, texts, states);
    ASSERT_EQ(point.m_Messages.GetSize(), 6);
    // Gaps before the last text are kept as empty strings. Closing them up would move "Fault" away
    // from row 5 and part it from its state.
    EXPECT_TRUE(point.m_Messages[3].IsEmpty());
    ASSERT_EQ(point.m_MessageAlarms.GetSize(), 6);
    EXPECT_EQ(point.m_MessageAlarms[5], 1u);
    // Character panels keep no states.
    point.m_PanelType = 1;
    StoreMessageRows(point, texts, states);
    EXPECT_EQ(point.m_MessageAlarms.GetSize(), 0);
    // No text: both arrays empty.
    point.m_PanelType = 8;
    StoreMessageRows(point, std::vector<CString>(16), states);
    EXPECT_EQ(point.m_Messages.GetSize(), 0);
    EXPECT_EQ(point.m_MessageAlarms.GetSize(), 0);
    // A bit point considers two rows only.
    point.m_DataType = D::eBit;
    // The text at index 5 is still in the input, but a bit has only rows 0 and 1, so two rows are
    // stored and not six.
    StoreMessageRows(point, texts, states);
    EXPECT_EQ(point.m_Messages.GetSize(), 2);
}

TEST(PointWizardRulesTest, TheSimpleActionIsStoredOnlyWhenEveryValueIsAccepted)
{
    D point;
    point.m_DataType = D::e16Unsigned;
    ASSERT_TRUE(CommitSimpleAction(point, {2, "Valve", "5", "12.5"}));
    SAction stored;
    ASSERT_TRUE(point.GetAction(&stored));
    EXPECT_EQ(stored.m_Type, 2);
    EXPECT_STREQ(stored.m_Name.GetString(), "Valve");
    EXPECT_EQ(stored.m_Value, 5);
    ASSERT_TRUE(stored.m_pDriveValue);
    EXPECT_EQ(*stored.m_pDriveValue, 12.5);
    EXPECT_EQ(point.m_PollAlways, 1);
    // Refused values leave the stored action as it was.
    for (const SSimpleActionInput& bad : {SSimpleActionInput{0, "Main", "70000", ""}, SSimpleActionInput{2, "V", "1", ""},
                                          SSimpleActionInput{1, "Main", "x", ""}}) {
        EXPECT_FALSE(CommitSimpleAction(point, bad)) << bad.activation.GetString();
        SAction kept;
        ASSERT_TRUE(point.GetAction(&kept));
        EXPECT_STREQ(kept.m_Name.GetString(), "Valve");
    }
    // "(None)" clears the events and the poll-always flag.
    EXPECT_TRUE(CommitSimpleAction(point, {3, "", "", ""}));
    EXPECT_EQ(point.m_Events.GetSize(), 0);
    EXPECT_EQ(point.m_PollAlways, 0);
}

TEST(PointWizardRulesTest, TheFirstEventIsReplacedAndTheOthersKept)
{
    D point;
    for (const char* screen : {"First", "Second", "Third"}) {
        auto* event = new CKSEvent;
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eEqual, 1));
        event->m_Actions.Add(new CAction(CAction::eScreen, screen));
        point.m_Events.Add(event);
    }
    CThreshHold greater(CThreshHold::eGreater, 10), less(CThreshHold::eLess, 20);
    CDriveoutAction drive(CAction::eDriveOut, "Valve", 3);
    // The conditions and actions are locals passed by address and used again further down. The
    // point must hold copies of them, never the pointers themselves.
    ASSERT_TRUE(CommitFirstEvent(point, {&greater, &less}, {&drive}));
    ASSERT_EQ(point.m_Events.GetSize(), 3);
    const CKSEvent* first = point.m_Events[0];
    ASSERT_EQ(first->m_Thresholds.GetSize(), 2);
    EXPECT_EQ(first->m_Thresholds[1]->m_Type, CThreshHold::eLess);
    ASSERT_EQ(first->m_Actions.GetSize(), 1);
    // The cast holds only if the stored copy is still a CDriveoutAction. Copying it as a plain
    // CAction would lose the drive value.
    EXPECT_EQ(static_cast<const CDriveoutAction*>(first->m_Actions[0])->m_DriveValue, 3);
    EXPECT_STREQ(point.m_Events[1]->m_Actions[0]->m_Name.GetString(), "Second");
    EXPECT_STREQ(point.m_Events[2]->m_Actions[0]->m_Name.GetString(), "Third");

    // "Poll Always" needs no condition.
    CAction poll(CAction::ePollAlways);
    EXPECT_TRUE(CommitFirstEvent(point, {}, {&poll}));
    EXPECT_EQ(point.m_Events[0]->m_Thresholds.GetSize(), 0);
    // Conditions without actions (or the reverse): refused, every event kept.
    EXPECT_FALSE(CommitFirstEvent(point, {&greater}, {}));
    EXPECT_FALSE(CommitFirstEvent(point, {}, {&drive}));
    ASSERT_EQ(point.m_Events.GetSize(), 3);
    EXPECT_EQ(point.m_Events[0]->m_Actions[0]->m_Type, CAction::ePollAlways);
    // Nothing at all removes the first event only.
    EXPECT_TRUE(CommitFirstEvent(point, {}, {}));
    // Removal shifts the rest down: the count goes from 3 to 2 and "Second" takes index 0.
    ASSERT_EQ(point.m_Events.GetSize(), 2);
    EXPECT_STREQ(point.m_Events[0]->m_Actions[0]->m_Name.GetString(), "Second");
}

TEST(PointWizardRulesTest, ASystemPointBecomesANewPoint)
{
    // The fields filled in below hold values a new point does not have, so each later check shows
    // that the reset really changed something.
    D point;
    point.m_TagName = "SysClock";
    point.m_PanelName = "Line 4";
    point.m_DeviceName = KS_SYSTEM_DEVICE;
    point.m_DataType = D::eFloat;
    point.m_Description = "clock";
    point.m_Messages.Add("x");
    point.m_Scaling.m_bUsed = 1;
    point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
    point.m_Events.Add(new CKSEvent);
    ResetToNewPoint(point);
    EXPECT_TRUE(point.m_TagName.IsEmpty());
    EXPECT_TRUE(point.m_PanelName.IsEmpty());
    EXPECT_TRUE(point.m_DeviceName.IsEmpty());
    EXPECT_TRUE(point.m_Description.IsEmpty());
    EXPECT_EQ(point.m_DataType, D::e16Unsigned);
    EXPECT_EQ(point.m_Messages.GetSize(), 0);
    EXPECT_EQ(point.m_Events.GetSize(), 0);
    EXPECT_EQ(point.m_Scaling.m_bUsed, 0);
    EXPECT_FALSE(point.m_Scaling.m_pScaling);
    EXPECT_EQ(point.m_PanelType, -1);
}

}  // namespace
