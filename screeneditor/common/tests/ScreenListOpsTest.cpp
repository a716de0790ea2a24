// The screen list operations both editors share, as tables of lists before and after.
#include "ListText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace listtext;

// Checks the shared screen list operations by comparing lists written as text. A case goes from
// its "before" text through Fill into a fresh COperationList, then through its change, and comes
// back through Text for comparison with "after". Small factories such as Order build the changes,
// so a table row reads as one sentence. Results the text can't show, such as which object is held
// or what an out parameter keeps, are checked by hand after or instead of a table.
struct SCase {
    const char* name;
    const char* before;
    std::function<bool(COperationList&)> change;  // what it answered, where it answers
    const char* after;
    // True by default, so rows whose operation returns nothing can omit it; their wrappers return
    // true.
    bool answer = true;
};

// The list is built anew for each case, so no case sees what another left behind. The expectations
// don't stop the loop, and the name printed with a failure tells which row it was.
void RunCases(const std::vector<SCase>& cases)
{
    for (const SCase& c : cases) {
        COperationList list;
        Fill(list, c.before);
        const bool answer = c.change(list);
        EXPECT_EQ(Text(list), c.after) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

// The element is looked up when the change runs, not when the row is written, because the list
// exists only then. A token that isn't in the list, such as R9, gives a null element, and that is
// what ChangeOrder receives.
std::function<bool(COperationList&)> Order(const char* token, EOrderMove move)
{
    return [=](COperationList& list) { return ScreenList::ChangeOrder(list, Element(list, token), move); };
}

TEST(ScreenListOps, ChangeOrder)
{
    // A single step counts list positions, not drawn objects: in "E35:a E36:b R1 R2", moving R1
    // backward swaps it with the script E36:b. A move that can't be made answers false and leaves
    // the order as it was.
    RunCases({
        {"to back", "R1 R2 R3", Order("R3", OrderToBack), "R3 R1 R2"},
        {"to front", "R1 R2 R3", Order("R1", OrderToFront), "R2 R3 R1"},
        {"backward", "R1 R2 R3", Order("R3", OrderBackward), "R1 R3 R2"},
        {"forward", "R1 R2 R3", Order("R1", OrderForward), "R2 R1 R3"},
        {"backward at the head", "R1 R2", Order("R1", OrderBackward), "R1 R2", false},
        {"forward at the tail", "R1 R2", Order("R2", OrderForward), "R1 R2", false},
        {"backward past an event script", "E35:a E36:b R1 R2", Order("R1", OrderBackward), "E35:a R1 E36:b R2"},
        {"forward past a key", "R1 K0/8 R2", Order("R1", OrderForward), "K0/8 R1 R2"},
        {"not in the list", "R1 R2", Order("R9", OrderToBack), "R1 R2", false},
        {"unknown move", "R1 R2", Order("R2", static_cast<EOrderMove>(7)), "R1 R2", false},
        {"empty list", "", Order("R1", OrderToFront), "", false},
    });
}

TEST(ScreenListOps, RemoveObject)
{
    auto remove = [](const char* token) {
        return [=](COperationList& list) { return ScreenList::RemoveObject(list, Element(list, token)); };
    };
    // The K0/8 row passes an element that really is in the list and still expects a refusal, while
    // the R5 row passes null.
    RunCases({
        {"an object", "R1 R2 R3", remove("R2"), "R1 R3"},
        {"the only one", "R1", remove("R1"), ""},
        {"a key operation is no positioned object", "R1 K0/8", remove("K0/8"), "R1 K0/8", false},
        {"not held", "R1", remove("R5"), "R1", false},
    });
    COperationList list;
    Fill(list, "R1");
    // Has the same token as the held object, R1, but a different address, so the refusal shows
    // that identity decides and not equal content. It lives on the stack and must not be deleted
    // by the operation.
    CWinObjRect stranger(1, 0);
    EXPECT_FALSE(ScreenList::RemoveObject(list, &stranger));
    EXPECT_EQ(Text(list), "R1");
}

TEST(ScreenListOps, SetFunctionKey)
{
    auto set = [](int key, int code) {
        return [=](COperationList& list) {
            // Allocated inside the inner lambda so that each run hands over its own object; the
            // test keeps no pointer to it and doesn't delete it.
            ScreenList::SetFunctionKey(list, key, new CFunctionKey(static_cast<COperationObj::EOpCode>(code),
                                                                   static_cast<CFunctionKey::EKey>(key)));
            return true;
        };
    };
    auto unset = [](int key) {
        return [=](COperationList& list) {
            ScreenList::SetFunctionKey(list, key, nullptr);
            return true;
        };
    };
    // With a key bound twice, the last binding's place is the one that stays: "K1/8 R1 K1/9" set
    // to 14 gives "R1 K1/14", not "K1/14 R1".
    RunCases({
        {"new key goes to the tail", "R1 K0/8", set(3, 14), "R1 K0/8 K3/14"},
        {"replaced in its place", "K2/8 R1", set(2, 9), "K2/9 R1"},
        {"removed", "K2/8 R1 K3/9", unset(2), "R1 K3/9"},
        {"removing a key without one changes nothing", "R1 K0/8", unset(5), "R1 K0/8"},
        {"a key bound twice ends bound once", "K1/8 R1 K1/9", set(1, 14), "R1 K1/14"},
        {"a key bound twice is unbound fully", "K1/8 R1 K1/9", unset(1), "R1"},
    });
    // Giving the bound operation again keeps it.
    COperationList list;
    Fill(list, "R1 K4/8");
    auto* bound = static_cast<CFunctionKey*>(Element(list, "K4/8"));
    // The pointer passed in is the one the list already holds. Deleting the old binding before
    // storing the new one would leave a dangling pointer in the list, hence the comparison of
    // addresses below as well as of text.
    ScreenList::SetFunctionKey(list, 4, bound);
    EXPECT_EQ(Text(list), "R1 K4/8");
    EXPECT_EQ(ScreenList::FindFunctionKey(list, 4), bound);
}

// The duplicate on key 1 tells the two search directions apart: a search that stopped at the first
// match would return K1/8. Key 0 has no binding and gives null.
TEST(ScreenListOps, FindFunctionKeyTakesTheLast)
{
    COperationList list;
    Fill(list, "K1/8 R1 K1/9 K2/14");
    EXPECT_EQ(ScreenList::FindFunctionKey(list, 1), Element(list, "K1/9"));
    EXPECT_EQ(ScreenList::FindFunctionKey(list, 2), Element(list, "K2/14"));
    EXPECT_EQ(ScreenList::FindFunctionKey(list, 0), nullptr);
}

TEST(ScreenListOps, ScreenEvents)
{
    // Needs four names, since the loop reads indexes 0 to 3 without a check. They stand for the
    // codes 35, 36, 37 and 39 in that order; 38 is not among them.
    auto set = [](std::vector<const char*> scripts) {
        return [=](COperationList& list) {
            SScreenEvents events;
            for (int i = 0; i < 4; ++i)
                events.script[i] = scripts[i];
            ScreenList::SetScreenEvents(list, events);
            return true;
        };
    };
    // All four events are written at once, so an empty name removes its script: in the first row
    // E35, E37 and E39 go and only E36:b is left, at the head.
    RunCases({
        {"only the exit", "E35:a R1 E37:c E39:d", set({"", "b", "", ""}), "E36:b R1"},
        {"all four in event order", "R1 T30", set({"a", "b", "c", "d"}), "E35:a E36:b E37:c E39:d R1 T30"},
        {"empty names remove them", "E35:a R1", set({"", "", "", ""}), "R1"},
        {"driven alone at the head", "R1 R2", set({"", "", "c", ""}), "E37:c R1 R2"},
    });

    COperationList list;
    // The scripts stand in reverse order and behind an object, so the result shows that a script's
    // slot follows from its code and not from its place in the list.
    Fill(list, "R1 E39:pin E35:entry");
    SScreenEvents events;
    events.script[1] = "kept";
    ScreenList::GetScreenEvents(list, events);
    EXPECT_EQ(events.script[0], "entry");
    EXPECT_EQ(events.script[1], "kept");  // absent: as the caller passed it
    EXPECT_EQ(events.script[2], "");
    EXPECT_EQ(events.script[3], "pin");
}

TEST(ScreenListOps, DriveTimeOut)
{
    auto set = [](DWORD seconds) {
        return [=](COperationList& list) {
            ScreenList::SetDriveTimeOut(list, seconds);
            return true;
        };
    };
    // Both old time-outs go, wherever they stand, and the single new one is put at the head: "R1
    // T30 R2 T10" becomes "T60 R1 R2".
    RunCases({
        {"added at the head", "R1 R2", set(45), "T45 R1 R2"},
        {"replaced, once", "R1 T30 R2 T10", set(60), "T60 R1 R2"},
    });
    COperationList list;
    Fill(list, "R1 T30");
    ScreenList::SetDriveTimeOut(list, 90);
    ScreenList::SetDriveTimeOut(list, 120);
    EXPECT_EQ(Text(list), "T120 R1");
    // A start value that is no time-out in the list, so that an overwritten variable can be told
    // from an untouched one.
    DWORD seconds = 7;
    EXPECT_TRUE(ScreenList::GetDriveTimeOut(list, seconds));
    EXPECT_EQ(seconds, 120u);
    COperationList none;
    seconds = 7;
    EXPECT_FALSE(ScreenList::GetDriveTimeOut(none, seconds));
    EXPECT_EQ(seconds, 7u);
}

TEST(ScreenListOps, PositionedAtCountsOnlyPositionedObjects)
{
    COperationList list;
    // The script and the key take no index: R1 is 0, S2 is 1 and R3 is 2, although S2 is the
    // fourth element of the list. Indexes outside 0 to 2 give null.
    Fill(list, "E35:a R1 K0/8 S2 R3");
    EXPECT_EQ(ScreenList::PositionedAt(list, 0), Element(list, "R1"));
    EXPECT_EQ(ScreenList::PositionedAt(list, 1), Element(list, "S2"));
    EXPECT_EQ(ScreenList::PositionedAt(list, 2), Element(list, "R3"));
    EXPECT_EQ(ScreenList::PositionedAt(list, 3), nullptr);
    EXPECT_EQ(ScreenList::PositionedAt(list, -1), nullptr);
}

}  // namespace
