// The list operations of ScreenListOps.h.
#include "ScreenListOps.h"

#include "screenobjects/ScreenEvents.h"
#include "screenobjects/TextItems.h"

namespace ScreenList {

namespace {

// Unlinks an element without deleting it (the owning list's RemoveAt deletes).
void Unlink(COperationList& list, POSITION pos) { list.CObList::RemoveAt(pos); }

// Null both for other kinds of element and for a function key bound to a different key.
CFunctionKey* BoundTo(COperationObj* element, int key)
{
    auto* operation = dynamic_cast<CFunctionKey*>(element);
    return operation && static_cast<int>(operation->m_eKey) == key ? operation : nullptr;
}

// Deletes every element the test picks.
template <class Pick>
void DeleteWhere(COperationList& list, Pick pick)
{
    // GetNext moves `pos` on before the element goes, because RemoveAt invalidates the position it
    // is given.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (pick(list.GetNext(pos)))
            list.RemoveAt(at);
    }
}

// The index into kScreenEventCodes, which is also the slot in SScreenEvents; -1 for a code that is
// none of the four.
int EventSlot(COperationObj::EOpCode code)
{
    for (int i = 0; i < 4; ++i)
        if (kScreenEventCodes[i] == code)
            return i;
    return -1;
}

}  // namespace

CFunctionKey* FindFunctionKey(const COperationList& list, int key)
{
    CFunctionKey* found = nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CFunctionKey* operation = BoundTo(list.GetNext(pos), key))
            found = operation;
    return found;
}

// With A and C bound to key 1 and B to key 2 in the list A, B, C, setting N for key 1 finds C,
// puts N in its place and then deletes A, leaving B, N. Setting null skips both branches and
// deletes A and C. Passing C itself also skips them and deletes only A.
void SetFunctionKey(COperationList& list, int key, CFunctionKey* operation)
{
    CFunctionKey* bound = FindFunctionKey(list, key);
    if (bound && operation && bound != operation) {
        // SetAt swaps only the pointer, so the replaced operation has to be deleted by hand.
        list.SetAt(list.Find(bound), operation);
        delete bound;
    } else if (!bound && operation) {
        list.AddTail(operation);
    }
    DeleteWhere(list, [&](COperationObj* element) { return BoundTo(element, key) && element != operation; });
}

void SetScreenEvents(COperationList& list, const SScreenEvents& events)
{
    DeleteWhere(list, [](COperationObj* element) { return dynamic_cast<CEVRunScript*>(element) != nullptr; });
    // Runs backwards because each AddHead goes in front of the last. With scripts in slots 0 and
    // 2, slot 2 is added first and slot 0 lands before it.
    for (int i = 3; i >= 0; --i)
        if (!events.script[i].IsEmpty())
            list.AddHead(new CEVRunScript(kScreenEventCodes[i], events.script[i], events.parameters[i]));
}

void GetScreenEvents(const COperationList& list, SScreenEvents& events)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const auto* script = dynamic_cast<const CEVRunScript*>(list.GetNext(pos));
        const int slot = script ? EventSlot(script->m_eOpCode) : -1;
        if (slot < 0)
            continue;
        // A later script of the same event overwrites an earlier one, so the last in the list
        // wins.
        events.script[slot] = script->m_strScript;
        events.parameters[slot] = script->m_strParameters;
    }
}

// Seconds above 65535 are capped, not wrapped: 70000 is stored as 65535, where a bare cast to a
// word would give 4464.
void SetDriveTimeOut(COperationList& list, DWORD seconds)
{
    DeleteWhere(list, [](COperationObj* element) { return dynamic_cast<CDriveTimeOut*>(element) != nullptr; });
    // The panel keeps the seconds in a word; the property page offers 0 to 3600.
    list.AddHead(new CDriveTimeOut(COperationObj::eDriveTimeOut, static_cast<WORD>(std::min<DWORD>(seconds, 0xFFFF))));
}

bool GetDriveTimeOut(const COperationList& list, DWORD& seconds)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (const auto* timeOut = dynamic_cast<const CDriveTimeOut*>(list.GetNext(pos))) {
            seconds = timeOut->m_wSeconds;
            return true;
        }
    return false;
}

bool RemoveObject(COperationList& list, COperationObj* object)
{
    // Refuses null and elements that are not positioned, such as a function key, even when the
    // list holds them.
    if (!dynamic_cast<CGDIObjData*>(object))
        return false;
    const POSITION pos = list.Find(object);
    if (!pos)
        return false;
    // This deletes the object as well, so the caller's pointer is dead afterwards.
    list.RemoveAt(pos);
    return true;
}

bool ChangeOrder(COperationList& list, COperationObj* object, EOrderMove move)
{
    const POSITION pos = object ? list.Find(object) : nullptr;
    if (!pos)
        return false;
    switch (move) {
    case OrderToBack:
        // Unlink rather than RemoveAt in all the moves, since RemoveAt would delete the object
        // about to be put back.
        Unlink(list, pos);
        list.AddHead(object);
        return true;
    case OrderToFront:
        Unlink(list, pos);
        list.AddTail(object);
        return true;
    case OrderBackward: {
        // The neighbour's position is taken before the unlinking, after which `pos` is no longer
        // valid. Null means the object is already at the head.
        POSITION before = pos;
        list.GetPrev(before);
        if (!before)
            return false;
        Unlink(list, pos);
        list.InsertBefore(before, object);
        return true;
    }
    case OrderForward: {
        POSITION after = pos;
        list.GetNext(after);
        if (!after)
            return false;
        Unlink(list, pos);
        list.InsertAfter(after, object);
        return true;
    }
    }
    return false;
}

CGDIObjData* PositionedAt(const COperationList& list, int n)
{
    if (n < 0)
        return nullptr;
    // `n` drops only at positioned objects. In the list key, A, time-out, B with n = 1, A lowers
    // it to 0 and B is returned.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (auto* object = dynamic_cast<CGDIObjData*>(list.GetNext(pos)); object && n-- == 0)
            return object;
    return nullptr;
}

}  // namespace ScreenList
