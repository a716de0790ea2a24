// Writing and reading the "KSGridData" clipboard block.
#include "ClipboardData.h"

#include "GridellaStrings.h"
#include "afx/ArchiveUniqueObjects.h"
#include "records/KSPointRec.h"
#include "larkpost/UiServices.h"

#include <algorithm>

namespace {

// Every element costs at least its two-byte class tag, so a count above half the
// bytes left cannot be honest.
constexpr size_t kSmallestElement = 2;

CString ArchiveFaultText(CException* e)
{
    char text[256] = {};
    if (e->GetErrorMessage(text, sizeof text) && text[0])
        return CString(text);
    return CString("the clipboard data is damaged");
}

// Reads one object and insists on exactly this class: a class derived from it would
// be another record than the one the sheet pastes.
CObject* ReadExactObject(CArchive& ar, CRuntimeClass* wanted)
{
    CObject* object = ar.ReadObject(wanted);
    if (object && object->GetRuntimeClass() != wanted) {
        delete object;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    if (!object)
        AfxThrowArchiveException(CArchiveException::badClass);
    return object;
}

void ReadHeader(CArchive& ar, CClipboardHeader& header)
{
    std::unique_ptr<CObject> object(ReadExactObject(ar, RUNTIME_CLASS(CClipboardHeader)));
    header = *static_cast<CClipboardHeader*>(object.get());
}

}  // namespace

std::vector<BYTE> WriteClipboardData(const CClipboardHeader& header, const std::vector<CKSPointRec*>& points)
{
    CMemFile file(4096);
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar.WriteObject(&header);
        ar.WriteCount(static_cast<DWORD>(points.size()));
        for (CKSPointRec* point : points)
            ar.WriteObject(point);
        ar.Close();
    }
    const BYTE* bytes = file.GetBuffer();
    return std::vector<BYTE>(bytes, bytes + file.GetLength());
}

bool ReadClipboardHeader(const BYTE* data, size_t size, CClipboardHeader& header)
{
    if (!data || size == 0)
        return false;
    try {
        CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load, 4096);
        ReadHeader(ar, header);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool ReadClipboardData(const BYTE* data, size_t size, CClipboardHeader& header, PointRecords& points,
                       CString& error)
{
    points.clear();
    if (!data || size == 0) {
        error = "the clipboard holds no point data";
        return false;
    }
    PointRecords read;
    try {
        CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load, 4096);
        // Every object of the block has one owner: a reference back to one read
        // before would paste it twice and free it twice.
        CArchiveUniqueObjects uniqueObjects(ar);
        CClipboardHeader readHeader;
        ReadHeader(ar, readHeader);
        DWORD count = ar.ReadCount();
        // The archive has read ahead into its buffer; the file position bounds what
        // is left from above, which is all the check needs.
        if (count > size / kSmallestElement) {
            error.Format("the clipboard data claims %u points, more than its %zu bytes can hold", count, size);
            return false;
        }
        for (DWORD i = 0; i < count; ++i)
            read.emplace_back(static_cast<CKSPointRec*>(ReadExactObject(ar, RUNTIME_CLASS(CKSPointRec))));
        header = readHeader;
    } catch (CException* e) {
        error = ArchiveFaultText(e);
        e->Delete();
        return false;
    }
    points = std::move(read);
    return true;
}

bool ReadClipboardForPaste(const BYTE* data, size_t size, CClipboardHeader& header, PointRecords& points)
{
    CString error;
    if (ReadClipboardData(data, size, header, points, error))
        return true;
    CString text;
    text.Format("The points on the clipboard cannot be pasted: %s.", error.GetString());
    GetUiServices().MessageBox(text, kGridellaCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
