// Copies of serialisable objects through their own Serialize: packing to bytes,
// unpacking from bytes, assigning one object's state to another, cloning.
#pragma once

#include "afx/CObject.h"
#include "afx/Collections.h"

// The bytes of the object's own Serialize over a memory file, with no class header.
// FALSE when the object is null or its Serialize throws.
BOOL PackObject(CObject* object, CByteArray* bytes);
// The object's own Serialize loading from those bytes; FALSE when they are short
// or malformed (the object may then hold part of them).
BOOL UnpackObject(CObject* object, CByteArray* bytes);

// Gives `to` the state of `from`; both must be of the same run-time class and
// serialisable. Nonzero on success; `to` is unchanged when the classes differ.
int AssignObjects(CObject* to, CObject* from);

// A new object of the same class with the same state, owned by the caller; null
// when the class cannot be created by name or the copy fails.
CObject* CloneObject(const CObject* object);
