// COperationObj: the root of everything a screen or a panel holds as a list of
// operations (text-screen items, graphic objects, key operations, screen events),
// its operation codes, the packed header every operation shares, and the factory
// that recreates an operation from its code.
#pragma once

#include "database/KSRecord.h"
#include "toolmere/AutoPtr.h"
#include "toolmere/KSObject.h"

#include <memory>

class COperationObj : public CKSObject {
    DECLARE_SERIAL(COperationObj)
public:
    // The code names the object's kind everywhere: editors create by it, the
    // renderer dispatches on it, and packed files carry it in front of every object.
    enum EOpCode : LONG {
        eTag = 0,
        eText = 1,
        eDriveOut = 2,
        eDriveKnownPoint = 3,
        eDriveValue = 4,
        eIncrement = 5,
        eDecrement = 6,
        eToggle = 7,
        eGotoScreen = 8,
        eDisabled = 9,
        eTagEx = 10,
        eTextEx = 11,
        eNoClass12 = 12,
        eNoClass13 = 13,
        eRunScript = 14,
        eContinuousDrive = 15,
        eRecipeActivate = 16,
        eWinStaticText = 17,
        eWinPointInfo = 18,
        eWinBitmap = 19,
        eWinTrend = 20,
        eWinMeter = 21,
        eWinButton = 22,
        eWinAlarm = 23,
        eWinBarGraph = 24,
        eWinShape = 25,
        eWinLine = 26,
        eWinRect = 27,
        eWinEllipse = 28,
        eTouch = 29,
        eStaticBitmap = 30,
        eDynamicBitmap = 31,
        eNoClass32 = 32,
        eBoxShape = 33,
        eGraphShape = 34,
        eOnEntry = 35,
        eOnExit = 36,
        eOnDriven = 37,
        eDriveTimeOut = 38,
        ePinExpire = 39,
        eWinDyn2Bitmap = 40,
        eWinDyn16Bitmap = 41,
        eWinThumbnail = 42,
        eWinWebBrowser = 43,
        eWinArc = 44,
        eCloseSoftware = 45,
        eShutDown = 46,
        eTransferMode = 47,
        eApplicationLoad = 48,
        eApplicationActivate = 49,
        eFirstWithoutClass = 50
    };

    explicit COperationObj(EOpCode code = eNoClass32);
    ~COperationObj() override = default;

    // CKSObject part, then the code as a DWORD; the length is not archived.
    void Serialize(CArchive& ar) override;
    // Writes the header: WORD code, DWORD length 0; m_dwLength then holds the
    // position of the length word for the leaf class to fill in.
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    // Reads the length word (the container has read the code).
    virtual bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    virtual void DumpData(CStringArray& lines);

    // The class of the code with its defaults; a plain COperationObj carrying the
    // code for a code that has no class of its own. The caller owns the object.
    static COperationObj* CreateOperationObj(EOpCode code);

    // How a family of operation classes joins the factory: each family registers
    // the codes it builds from a static initialiser. A later registration of a
    // code replaces an earlier one.
    using Creator = COperationObj* (*)(EOpCode code);
    static bool RegisterOperationClass(EOpCode code, Creator create);

    // Reads one operation as every owner does: WORD code, the factory, the
    // object's own UnPack. `unpacked` gets UnPack's result; list owners drop an
    // object whose result is false. An operation of no class of its own, or one
    // that is not of the `expected` family its owner can hold, is read as a plain
    // operation and stepped over by its length, so the objects behind it still
    // read. A length beyond the data throws the end-of-file file exception; a
    // reader that took other than its length word's bytes (beyond the fields of a
    // later firmware it passed over) throws the invalid-file file exception.
    static std::unique_ptr<COperationObj> UnPackOperationObj(CKSRecord* owner, CFile& file, PackCallback callback,
                                                             void* context, bool& unpacked,
                                                             const CRuntimeClass* expected = nullptr);

    EOpCode m_eOpCode;
    // While packing: file position of the length word; after unpacking: the length.
    DWORD m_dwLength;

protected:
    // Writes the byte count from behind the length word to the current position
    // into the length word. Each class level calls it after its own fields.
    void FillInLength(CFile& file);
    // Unpacking for an older panel: `bytes` of fields that the packer writes after
    // those read are not this panel's, and may follow what was read (a file of an
    // older host lacks them). Any other difference from the length word is damage.
    void PassOverLaterFields(DWORD bytes);

private:
    DWORD m_dwLaterFields = 0;
};

// What an operation needs of the record that holds it.
// The owner's panel type (EScreenType); -1 when the owner is not panel-based.
int OwnerPanelType(const CKSRecord* owner);
// The owner's name for messages; empty without an owner.
CString OwnerTagName(const CKSRecord* owner);

// The references an operation packs: the keys the reference announces (the name,
// then the owner's panel name when the owner belongs to a panel), the callback
// with the caption given as text, and WORD type, DWORD id as it left them.
// `keysLeft`, when given, receives the keys as the callback left them.
void PackOperationRef(const CString& name, SRecID::EType type, const CString& caption, CKSRecord* owner,
                      CFile& file, PackCallback callback, void* context, CStringList* keysLeft = nullptr);
// The name of a reference just read, through the callback; the caption is the
// text `captionId` formatted with the record number in decimal and, for key
// operations, the key number. False (name unchanged) when the callback gives no
// name; without a callback the name is the text form of the id.
bool ResolveOperationRef(CString& name, UINT captionId, int keyNumber, const SRecID& id, CKSRecord* owner,
                         PackCallback callback, void* context);
// Reads a reference and resolves it.
bool UnPackOperationRef(CString& name, UINT captionId, int keyNumber, CKSRecord* owner, CFile& file,
                        PackCallback callback, void* context);

// A script call of a key operation or a screen event: the reference to the script
// (record type 6) announced with `refCaption`, then the parameter block when the
// callback answered with the script's three key values (name, panel, parameter
// types), checked and reported with `paramCaption`; otherwise one byte 0.
void PackOperationScriptCall(const CString& script, const CString& parameters, const CString& refCaption,
                             const CString& paramCaption, CKSRecord* owner, CFile& file, PackCallback callback,
                             void* context);
// Reads a script call: the script's name through the callback (caption as for
// ResolveOperationRef) and the parameter block as text. The block is read even
// when the name is not, so the objects behind it still read. False when the
// callback names no script.
bool UnPackOperationScriptCall(CString& script, CString& parameters, UINT captionId, int keyNumber,
                               CKSRecord* owner, CFile& file, PackCallback callback, void* context);

// A list that owns its operations and archives them as the class library's
// object list does (count, then each object with its run-time class).
using COperationList = CAuTypedPtrList<CObList, COperationObj*>;

// Reads one element of an owning object list: an object of `elementClass` (or
// derived) that no owner of the archive took yet; anything else is a damaged archive.
CObject* ReadOwnedListElement(CArchive& ar, const CRuntimeClass* elementClass);

// Archives an owning list (CAuTypedPtrList over CObList) as the class library's
// object list does: count, then each object with its run-time class. Loading
// deletes what the list held and refuses a null entry, an object of another
// family, or an object another owner took, since both would delete it.
template <class OWNING_LIST>
void SerializeOwnedList(CArchive& ar, OWNING_LIST& list, const CRuntimeClass* elementClass)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(list.GetCount()));
        for (POSITION pos = list.GetHeadPosition(); pos;)
            ar << static_cast<const CObject*>(list.GetNext(pos));
        return;
    }
    list.RemoveAll();
    for (DWORD count = ar.ReadCount(); count--;)
        list.CObList::AddTail(ReadOwnedListElement(ar, elementClass));
}

// Little-endian values of the packed forms.
template <class T>
void PackValue(CFile& file, T value)
{
    file.Write(&value, sizeof value);
}

template <class T>
T UnPackValue(CFile& file)
{
    T value{};
    if (file.Read(&value, sizeof value) != sizeof value)
        AfxThrowFileException(CFileException::endOfFile);
    return value;
}
