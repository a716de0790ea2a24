// The touch property: used follows the slots when packed, the slots' packed and
// archived forms, point names of drive operations, and copies that own their
// key operations.
#include "ScreenTestSupport.h"
#include "screenobjects/TouchProperty.h"
#include "toolmere/ObjectUtils.h"

#include <functional>

using namespace screentest;

namespace {

// Checks a touch property that holds one touch item per slot, each with a key operation or with
// none. PackTouch and PackKey give the bytes of a property or of a single key, and Fill puts a key
// into a slot. The tests then read such bytes back, load archives, look up point names by slot or
// copy the property. Keys are handed over as raw pointers that the tests do not delete, so a copy
// must clone them instead of sharing them with its source.
Bytes PackTouch(CWinPropTouch& touch)
{
    CMemFile file;
    touch.Pack(nullptr, file, nullptr, nullptr);
    return FileBytes(file);
}

Bytes PackKey(CFunctionKey& key)
{
    CMemFile file;
    key.Pack(nullptr, file, nullptr, nullptr);
    return FileBytes(file);
}

// Overwrites the slot's pointer without deleting what was there, so it is meant for a slot that is
// still empty.
void Fill(CWinPropTouch& touch, int slot, CFunctionKey* key) { touch.m_TouchItems[slot].m_pKeyOperation = key; }

TEST(TouchPropertyTest, UsedFollowsTheSlotsWhenPacked)
{
    CWinPropTouch touch;
    touch.MakeRequired();
    // Being required does not make the property used: with no slot filled, a single 0 is written
    // and nothing follows it.
    EXPECT_EQ(PackTouch(touch), (Bytes{0}));

    auto* key = new CFNGotoScreen(CFunctionKey::eF1, "Alarms");
    Fill(touch, 2, key);
    // Five bytes come before the slots. Then each slot has a flag: 0, 0 and 1 for slots 0 to 2,
    // the key's record straight after its flag, and 0, 0 for slots 3 and 4.
    Bytes expected{1, 1, 1, 0, 0, 0, 0, 1};
    const Bytes keyBytes = PackKey(*key);
    expected.insert(expected.end(), keyBytes.begin(), keyBytes.end());
    Append(expected, {0, 0});
    EXPECT_EQ(PackTouch(touch), expected);

    // Read back into a fresh property: only slot 2 is filled.
    CWinPropTouch read;
    Bytes copy = expected;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    EXPECT_TRUE(read.UnPack(nullptr, file, nullptr, nullptr));
    EXPECT_EQ(file.GetPosition(), copy.size());
    for (int slot = 0; slot < CWinPropTouch::kSlots; ++slot)
        EXPECT_EQ(read.IsSlotFilled(slot), slot == 2) << slot;
    ASSERT_TRUE(read.m_TouchItems[2].m_pKeyOperation->IsKindOf(RUNTIME_CLASS(CFNGotoScreen)));
}

TEST(TouchPropertyTest, UnPackTakesOnlyKeyOperations)
{
    // Slot 0: a flag byte 2 reads nothing; slot 1: a graphic object's code,
    // stepped over by its length; slot 2: a disabled key.
    Bytes bytes{1, 0, 1, 0, 0, 2, 1};
    AppendWord(bytes, COperationObj::eWinRect);
    AppendDword(bytes, 3);
    // Three bytes of content, as the length says; the 1 after them is already the flag of slot 2.
    // A reader that did not step over the content would take AA for that flag.
    Append(bytes, {0xAA, 0xBB, 0xCC, 1});
    CFunctionKey disabled(COperationObj::eDisabled, CFunctionKey::eF3);
    const Bytes keyBytes = PackKey(disabled);
    bytes.insert(bytes.end(), keyBytes.begin(), keyBytes.end());
    Append(bytes, {0, 0});
    CWinPropTouch read;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_TRUE(read.UnPack(nullptr, file, nullptr, nullptr));
    EXPECT_EQ(file.GetPosition(), bytes.size());
    EXPECT_FALSE(read.IsSlotFilled(0));
    EXPECT_FALSE(read.IsSlotFilled(1));
    // A disabled key is still a key operation, so it fills its slot.
    ASSERT_TRUE(read.IsSlotFilled(2));
    EXPECT_EQ(read.m_TouchItems[2].m_pKeyOperation->m_eKey, CFunctionKey::eF3);
}

TEST(TouchPropertyTest, ArchiveOfVersionOneHoldsSlotZeroOnly)
{
    CWinPropTouch source;
    source.MakeRequired();
    Fill(source, 0, new CFNDriveKnownPoint(COperationObj::eDriveKnownPoint, CFunctionKey::eF1, "Pump"));
    CByteArray archived;
    ASSERT_TRUE(PackObject(&source, &archived));
    // Cut to version 1 with one item: the item ends the archive.
    archived[0] = 1;
    CWinPropTouch target;
    // Filled before loading, to show that a version 1 archive replaces slot 0 and leaves the
    // others as they were.
    Fill(target, 3, new CFunctionKey);
    ASSERT_TRUE(UnpackObject(&target, &archived));
    EXPECT_TRUE(target.IsSlotFilled(0));
    EXPECT_TRUE(target.IsSlotFilled(3));

    CWinPropTouch whole;
    archived[0] = 2;
    Fill(source, 4, new CFNGotoScreen(CFunctionKey::eF1, "Next"));
    ASSERT_TRUE(PackObject(&source, &archived));
    ASSERT_TRUE(UnpackObject(&whole, &archived));
    EXPECT_TRUE(whole.IsSlotFilled(0));
    EXPECT_TRUE(whole.IsSlotFilled(4));
    EXPECT_FALSE(whole.IsSlotFilled(3));
}

TEST(TouchPropertyTest, PointNamesOfDriveOperations)
{
    CWinPropTouch touch;
    Fill(touch, 0, new CFNGotoScreen(CFunctionKey::eF1, "Main"));
    Fill(touch, 1, new CFNDriveValue(COperationObj::eIncrement, CFunctionKey::eF1, "Counter", 1.0f));
    CString tag("unchanged");
    // Two outcomes must be told apart: a key that has no point clears the name, while an empty
    // slot or a slot number out of range leaves the caller's string alone.
    touch.GetPointTag(&tag, 0);
    EXPECT_EQ(tag, "");
    tag = "unchanged";
    touch.GetPointTag(&tag, 2);
    EXPECT_EQ(tag, "unchanged");
    touch.GetPointTag(&tag, 7);
    EXPECT_EQ(tag, "unchanged");
    touch.GetPointTag(&tag, 1);
    EXPECT_EQ(tag, "Counter");
    CString renamed("Total");
    touch.SetPointTag(&renamed, 1);
    // A screen change has no point to rename, so the call must not touch its screen name; slot -1
    // is ignored as well.
    touch.SetPointTag(&renamed, 0);
    touch.SetPointTag(&renamed, -1);
    EXPECT_EQ(static_cast<CFNDriveValue*>(touch.m_TouchItems[1].m_pKeyOperation)->m_strPointTag, "Total");
    EXPECT_EQ(static_cast<CFNGotoScreen*>(touch.m_TouchItems[0].m_pKeyOperation)->m_strScreen, "Main");
}

TEST(TouchPropertyTest, CopiesOwnTheirKeyOperations)
{
    struct Case {
        COperationObj::EOpCode code;
        std::function<CFunctionKey*()> make;
        const CRuntimeClass* copiedAs;
    };
    const std::vector<Case> cases = {
        {COperationObj::eDecrement, [] { return new CFNDriveValue(COperationObj::eDecrement, CFunctionKey::eF2, "Level", 2.0f); }, RUNTIME_CLASS(CFNDriveValue)},
        {COperationObj::eShutDown, [] { return new CFunctionKey(COperationObj::eShutDown, CFunctionKey::eF4); }, RUNTIME_CLASS(CFunctionKey)},
        {COperationObj::eToggle, [] { return new CFNDriveToggle(COperationObj::eToggle, CFunctionKey::eF1, "Valve", 0, 1); }, RUNTIME_CLASS(CFNDriveToggle)},
        {COperationObj::eRunScript, [] { return new CFNRunScript(CFunctionKey::eF1, "Start", "1,2"); }, RUNTIME_CLASS(CFNRunScript)},
        {COperationObj::eApplicationActivate, [] { return new CFNApplicationActivate(CFunctionKey::eF1, "Notes"); }, RUNTIME_CLASS(CFNApplicationActivate)},
    };
    for (const auto& c : cases) {
        // Held by pointer so that it can be destroyed before its copies.
        auto source = std::make_unique<CWinPropTouch>();
        source->MakeRequired();
        source->m_bBusy = true;
        source->m_SlotValues[1] = 42;
        Fill(*source, 1, c.make());
        CWinPropTouch target;
        Fill(target, 1, new CFunctionKey);
        // The source has nothing in slot 3, so assignment must empty it, not just replace the key
        // in slot 1.
        Fill(target, 3, new CFunctionKey);
        target = *source;
        CWinPropTouch constructed(*source);
        for (CWinPropTouch* copy : {&target, &constructed}) {
            ASSERT_TRUE(copy->IsSlotFilled(1)) << c.code;
            EXPECT_FALSE(copy->IsSlotFilled(3));
            CFunctionKey* key = copy->m_TouchItems[1].m_pKeyOperation;
            EXPECT_NE(key, source->m_TouchItems[1].m_pKeyOperation);
            // The exact class matters: a clone made as a plain CFunctionKey would lose fields such
            // as the point name. Only the shutdown operation is expected as that base class.
            EXPECT_EQ(key->GetRuntimeClass(), c.copiedAs) << c.code;
            EXPECT_EQ(key->m_eOpCode, c.code);
            // The touch item keeps its own code (29), not its operation's.
            EXPECT_EQ(copy->m_TouchItems[1].m_eOpCode, source->m_TouchItems[1].m_eOpCode);
            EXPECT_EQ(ArchiveObject(&copy->m_TouchItems[1]), ArchiveObject(&source->m_TouchItems[1])) << c.code;
            EXPECT_EQ(PackKey(*key), PackKey(*source->m_TouchItems[1].m_pKeyOperation)) << c.code;
            EXPECT_TRUE(copy->m_bBusy && copy->m_bRequired);
            EXPECT_EQ(copy->m_SlotValues[1], 42);
        }
        // The copies outlive the source (AddressSanitizer watches this).
        source.reset();
        EXPECT_FALSE(PackTouch(target).empty());
        // Assigning to itself must keep the key; deleting the target's keys before cloning the
        // source's would destroy what is to be copied.
        target = target;
        EXPECT_TRUE(target.IsSlotFilled(1));
    }
}

TEST(TouchPropertyTest, DumpListsEachTouchItem)
{
    CWinPropTouch touch;
    CStringArray lines;
    touch.DumpData(lines);
    const auto dumped = Lines(lines);
    ASSERT_EQ(dumped.size(), 4u + 5 * 4);
    EXPECT_EQ(dumped[0], "Property Type='0'");
    EXPECT_EQ(dumped[4], "Opcode Type='29'");
}

}  // namespace
