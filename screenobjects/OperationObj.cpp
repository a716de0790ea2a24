// COperationObj: archive form, packed header and length fill-in, the factory by
// operation code, and the reading of one packed operation.
#include "OperationObj.h"

#include "KSScriptRec.h"
#include "ScreenObjectStrings.h"
#include "database/PackPrimitives.h"

#include <array>

IMPLEMENT_SERIAL(COperationObj, CKSObject, 1)

namespace {
// One slot per code below eFirstWithoutClass; empty slots give a plain operation.
std::array<COperationObj::Creator, COperationObj::eFirstWithoutClass>& Creators()
{
    static std::array<COperationObj::Creator, COperationObj::eFirstWithoutClass> creators{};
    return creators;
}
}  // namespace

COperationObj::COperationObj(EOpCode code) : CKSObject(1), m_eOpCode(code), m_dwLength(0) {}

void COperationObj::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_eOpCode);
        return;
    }
    DWORD code = 0;
    ar >> code;
    m_eOpCode = static_cast<EOpCode>(code);
}

void COperationObj::Pack(CKSRecord*, CFile& file, PackCallback, void*)
{
    PackValue<WORD>(file, static_cast<WORD>(m_eOpCode));
    m_dwLength = static_cast<DWORD>(file.GetPosition());
    PackValue<DWORD>(file, 0);
}

bool COperationObj::UnPack(CKSRecord*, CFile& file, PackCallback, void*)
{
    m_dwLength = UnPackValue<DWORD>(file);
    m_dwLaterFields = 0;
    return true;
}

void COperationObj::PassOverLaterFields(DWORD bytes) { m_dwLaterFields += bytes; }

void COperationObj::FillInLength(CFile& file)
{
    const ULONGLONG end = file.GetPosition();
    file.Seek(static_cast<LONGLONG>(m_dwLength), CFile::begin);
    PackValue<DWORD>(file, static_cast<DWORD>(end - m_dwLength - sizeof(DWORD)));
    file.Seek(static_cast<LONGLONG>(end), CFile::begin);
}

void COperationObj::DumpData(CStringArray& lines)
{
    CString line;
    line.Format("Opcode Type='%d'", static_cast<int>(m_eOpCode));
    lines.Add(line);
    line.Format("Length='%d'", static_cast<int>(m_dwLength));
    lines.Add(line);
}

bool COperationObj::RegisterOperationClass(EOpCode code, Creator create)
{
    if (code < 0 || code >= eFirstWithoutClass)
        return false;
    Creators()[static_cast<size_t>(code)] = create;
    return true;
}

COperationObj* COperationObj::CreateOperationObj(EOpCode code)
{
    if (code >= 0 && code < eFirstWithoutClass) {
        if (Creator create = Creators()[static_cast<size_t>(code)])
            return create(code);
    }
    return new COperationObj(code);
}

std::unique_ptr<COperationObj> COperationObj::UnPackOperationObj(CKSRecord* owner, CFile& file, PackCallback callback,
                                                                 void* context, bool& unpacked,
                                                                 const CRuntimeClass* expected)
{
    const auto code = static_cast<EOpCode>(UnPackValue<WORD>(file));
    std::unique_ptr<COperationObj> object(CreateOperationObj(code));
    if (expected && !object->IsKindOf(expected))
        object = std::make_unique<COperationObj>(code);
    const ULONGLONG start = file.GetPosition();
    unpacked = object->UnPack(owner, file, callback, context);
    if (object->GetRuntimeClass() != RUNTIME_CLASS(COperationObj)) {
        // A length word (graphic objects leave theirs 0) tells what the object's
        // data took, and the reader must have taken exactly that: one that went
        // beyond it read what follows as its own, one that stopped short would
        // leave the next object starting inside this one. The one difference
        // allowed is the fields of a later firmware that the reader of an older
        // panel names as passed over (PassOverLaterFields): the packer writes them
        // for every panel, and they are stepped over whole.
        const ULONGLONG used = file.GetPosition() - start - sizeof(DWORD);
        const DWORD length = object->m_dwLength;
        if (length == 0 || used == length)
            return object;
        if (object->m_dwLaterFields == 0 || used + object->m_dwLaterFields != length)
            AfxThrowFileException(CFileException::invalidFile);
        SkipBytes(file, object->m_dwLaterFields);
        return object;
    }
    // Nothing here knows this code's data; its length says how much there is.
    SkipBytes(file, object->m_dwLength);
    return object;
}

int OwnerPanelType(const CKSRecord* owner)
{
    const auto* panelBased = dynamic_cast<const CKSPanelBasedRec*>(owner);
    return panelBased ? panelBased->m_PanelType : -1;
}

CString OwnerTagName(const CKSRecord* owner) { return owner ? owner->m_TagName : CString(); }

void PackOperationRef(const CString& name, SRecID::EType type, const CString& caption, CKSRecord* owner,
                      CFile& file, PackCallback callback, void* context, CStringList* keysLeft)
{
    SRecID id{type, 0};
    CStringList keys;
    ReferenceKeys(keys, name, owner);
    PackRecIDKeys(caption.GetString(), id, keys, owner, file, callback, context);
    if (keysLeft) {
        keysLeft->RemoveAll();
        keysLeft->AddTail(&keys);
    }
}

bool ResolveOperationRef(CString& name, UINT captionId, int keyNumber, const SRecID& id, CKSRecord* owner,
                         PackCallback callback, void* context)
{
    CString number, caption;
    number.Format("%u", static_cast<unsigned>(id.m_Id));
    caption.Format(ScreenObjectText(captionId), number.GetString(), keyNumber);
    return ResolveRecID(name, caption.GetString(), id, owner, callback, context);
}

bool UnPackOperationRef(CString& name, UINT captionId, int keyNumber, CKSRecord* owner, CFile& file,
                        PackCallback callback, void* context)
{
    const SRecID id = ReadRecID(file);
    return ResolveOperationRef(name, captionId, keyNumber, id, owner, callback, context);
}

void PackOperationScriptCall(const CString& script, const CString& parameters, const CString& refCaption,
                             const CString& paramCaption, CKSRecord* owner, CFile& file, PackCallback callback,
                             void* context)
{
    CStringList keys;
    PackOperationRef(script, SRecID::eScript, refCaption, owner, file, callback, context, &keys);
    if (keys.GetCount() != 3) {
        PackValue<BYTE>(file, 0);
        return;
    }
    CKSScriptRec::PackParam(file, owner, callback, paramCaption, context, parameters, keys.GetTail(), script);
}

bool UnPackOperationScriptCall(CString& script, CString& parameters, UINT captionId, int keyNumber,
                               CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool named = UnPackOperationRef(script, captionId, keyNumber, owner, file, callback, context);
    parameters.Empty();
    CKSScriptRec::UnPackParamOfRecord(file, parameters);
    return named;
}

CObject* ReadOwnedListElement(CArchive& ar, const CRuntimeClass* elementClass)
{
    CObject* element = ar.ReadOwnedObject(elementClass);
    if (!element)
        AfxThrowArchiveException(CArchiveException::generic);
    return element;
}
