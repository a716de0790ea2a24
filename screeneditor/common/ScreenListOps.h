// What both screen editors do to a screen's operation list as a whole: the
// function key bound to a key, the screen event scripts, the drive-out
// time-out, deleting and reordering one positioned object.
#pragma once

#include "screenobjects/FunctionKeys.h"
#include "screenobjects/OperationObj.h"

// The place moves of an object in its screen's list (drawing order: head first).
enum EOrderMove : int { OrderToBack = 1, OrderToFront = 2, OrderBackward = 3, OrderForward = 4 };

// The four screen events in the order the list keeps them at its head.
inline constexpr COperationObj::EOpCode kScreenEventCodes[4] = {COperationObj::eOnEntry, COperationObj::eOnExit,
                                                                COperationObj::eOnDriven, COperationObj::ePinExpire};

// Script name and parameters of each screen event, in kScreenEventCodes order;
// an empty script name means the event runs nothing.
struct SScreenEvents {
    CString script[4];
    CString parameters[4];
};

class CGDIObjData;

namespace ScreenList {

// The operation bound to the key (the last one in list order, as the panel
// reads them), or null.
CFunctionKey* FindFunctionKey(const COperationList& list, int key);

// Binds `operation` to the key (null unbinds it). The bound operation is replaced
// in its place, or the new one goes to the tail when the key had none. An
// uploaded list may bind a key more than once; every other binding of the key
// goes too, so that the key afterwards does exactly what was set. The list owns
// `operation` afterwards.
void SetFunctionKey(COperationList& list, int key, CFunctionKey* operation);

// Replaces every screen event script by those named in `events`, at the head of
// the list in event order.
void SetScreenEvents(COperationList& list, const SScreenEvents& events);
// Copies each script of the list into the pair of its event, in list order;
// pairs of absent events keep what the caller passed.
void GetScreenEvents(const COperationList& list, SScreenEvents& events);

// Replaces every drive-out time-out by one of `seconds` at the head of the list.
void SetDriveTimeOut(COperationList& list, DWORD seconds);
// The seconds of the first time-out of the list; false (seconds unchanged) when
// there is none.
bool GetDriveTimeOut(const COperationList& list, DWORD& seconds);

// Deletes the positioned object (a CGDIObjData) from the list; false when the
// list does not hold it.
bool RemoveObject(COperationList& list, COperationObj* object);

// Moves the object within the list; its neighbour may be any kind of element.
// False when nothing moved (not in the list, an unknown move, already at that end).
bool ChangeOrder(COperationList& list, COperationObj* object, EOrderMove move);

// The n-th positioned object of the list, counting from 0; null when there are fewer.
CGDIObjData* PositionedAt(const COperationList& list, int n);

}  // namespace ScreenList
