// Object copies through Serialize.
#include "ObjectUtils.h"

#include "afx/CArchive.h"
#include "afx/CFile.h"

#include <cstring>
#include <memory>
#include <new>

namespace {
// Runs fn, turning the class library's exceptions into FALSE.
template <class Fn>
BOOL Guarded(Fn fn)
{
    // The class library throws pointers, which the handler must release with Delete. Exceptions
    // other than CException* and bad_alloc pass through to the caller.
    try {
        fn();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}
}  // namespace

BOOL PackObject(CObject* object, CByteArray* bytes)
{
    if (!object || !bytes)
        return FALSE;
    CMemFile file;
    BOOL ok = Guarded([&] {
        CArchive ar(&file, CArchive::store);
        object->Serialize(ar);
        // Closing inside the guard flushes buffered bytes into the file before its length is read,
        // and a failure while flushing still becomes FALSE. `bytes` is resized only after that, so
        // a failed pack leaves it unchanged.
        ar.Close();
    });
    if (!ok)
        return FALSE;
    const BYTE* data = file.GetBuffer();
    const auto size = static_cast<INT_PTR>(file.GetLength());
    bytes->SetSize(size);
    if (size > 0)
        std::memcpy(bytes->GetData(), data, static_cast<size_t>(size));
    return TRUE;
}

BOOL UnpackObject(CObject* object, CByteArray* bytes)
{
    if (!object || !bytes)
        return FALSE;
    return Guarded([&] {
        CMemFile file(bytes->GetData(), static_cast<UINT>(bytes->GetSize()));
        CArchive ar(&file, CArchive::load);
        object->Serialize(ar);
    });
}

int AssignObjects(CObject* to, CObject* from)
{
    // The run-time classes must be identical; a derived class does not match its base.
    if (!to || !from || to->GetRuntimeClass() != from->GetRuntimeClass())
        return 0;
    if (to == from)
        return 1;
    CByteArray bytes;
    if (!PackObject(from, &bytes))
        return 0;
    return UnpackObject(to, &bytes) ? 1 : 0;
}

CObject* CloneObject(const CObject* object)
{
    if (!object)
        return nullptr;
    // The smart pointer deletes the new object if the copy fails; release hands it over only on
    // success.
    std::unique_ptr<CObject> copy(object->GetRuntimeClass()->CreateObject());
    if (!copy || !AssignObjects(copy.get(), const_cast<CObject*>(object)))
        return nullptr;
    return copy.release();
}
