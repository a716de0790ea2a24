// CKSRecipeRec and CKSRecipeTemplate: archives, packed bodies, diagnostic lines and
// their tables.
#include "KSRecipeRec.h"

#include "KSDBStrings.h"
#include "KSRecipeTemplate.h"
#include "PackPrimitives.h"

#include <vector>

// Archives and packs recipes and the templates they refer to. A template is an ordered list of
// point names, and a recipe holds a template name and a list of values, so a value belongs to a
// point by position alone. The archive keeps names as text, while the packed form replaces them
// with record ids obtained through the callback, and unpacking needs a callback to turn ids back
// into names. Pack and UnPack must handle the same fields in the same order, because a skipped or
// resized field shifts everything after it.
IMPLEMENT_SERIAL(CKSRecipeRec, CKSPanelBasedRec, 1)
IMPLEMENT_SERIAL(CKSRecipeTemplate, CKSPanelBasedRec, 1)

STableInfo CKSRecipeRec::m_TableInfo;
STableInfo CKSRecipeTemplate::m_TableInfo;

namespace {
// Runs during static initialisation, so both captions are in the library's table before packing
// asks for them.
const bool strings = StorvikAddStrings({
    {IDS_RECIPE_PROPERTIES, "Recipe Properties"},
    {IDS_RECIPE_TEMPLATE_PROPERTIES, "Recipe Template Properties"},
});
const bool recipeRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSRecipeRec), &CKSRecipeRec::SGetTableInfo, &CKSRecipeRec::SetUpTableInfo);
const bool templateRegistered = KSRegisterRecordTable(
    RUNTIME_CLASS(CKSRecipeTemplate), &CKSRecipeTemplate::SGetTableInfo, &CKSRecipeTemplate::SetUpTableInfo);

// A count of `itemSize`-byte items must fit in what is left of the body; a damaged
// count is refused before anything is read or allocated for it.
DWORD ReadItemCount(CFile& file, DWORD itemSize)
{
    DWORD count = 0;
    ReadExact(file, &count, sizeof count);
    // With 12 bytes left and 4-byte items, a count of 3 passes and 4 throws. The product is taken
    // in 64 bits: in 32 bits a count of 0x40000001 times 4 would wrap to 4 and pass.
    if (static_cast<ULONGLONG>(count) * itemSize > file.GetLength() - file.GetPosition())
        AfxThrowFileException(CFileException::endOfFile);
    return count;
}

CString LoadCaption(UINT id)
{
    // LoadString searches the current resource module, so the library's own is made current until
    // this function returns.
    CAfxResourceScope resources(StorvikModule());
    CString caption;
    caption.LoadString(id);
    return caption;
}
}  // namespace

// ---- CKSRecipeRec -----------------------------------------------------------------

CKSRecipeRec::CKSRecipeRec() : m_Values(10) {}

void CKSRecipeRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_TemplateName << m_NofPointsInTemplate;
        m_Values.Serialize(ar);
        return;
    }
    ar >> m_TemplateName >> m_NofPointsInTemplate;
    // Loading a list appends to it, so values already held would otherwise stay in front of the
    // loaded ones.
    m_Values.RemoveAll();
    m_Values.Serialize(ar);
}

// Makes the list exactly as long as the template's point count, working at the tail so that the
// remaining values keep their positions. With 5 points, the values 1, 2, 3 become 1, 2, 3, 0, 0;
// with 2 points they become 1, 2.
void CKSRecipeRec::FitValues()
{
    while (static_cast<DWORD>(m_Values.GetCount()) < m_NofPointsInTemplate)
        m_Values.AddTail(0.0f);
    while (static_cast<DWORD>(m_Values.GetCount()) > m_NofPointsInTemplate)
        m_Values.RemoveTail();
}

DWORD CKSRecipeRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    const DWORD id = CKSRecord::Pack(file, callback, context, SRecID::eRecipe);
    PackRecID(m_TemplateName, IDS_RECIPE_PROPERTIES, SRecID::eRecipeTemplate, this, file, callback, context);
    // Must run before the count is written, since the count promises that many floats after it. It
    // changes the record itself, so packing can lengthen or shorten m_Values in memory.
    FitValues();
    file.Write(&m_NofPointsInTemplate, sizeof m_NofPointsInTemplate);
    // One write for all values rather than a file call for each.
    std::vector<float> values;
    values.reserve(m_NofPointsInTemplate);
    for (POSITION pos = m_Values.GetHeadPosition(); pos;)
        values.push_back(m_Values.GetNext(pos));
    if (!values.empty())
        file.Write(values.data(), static_cast<UINT>(values.size() * sizeof(float)));
    return id;
}

void CKSRecipeRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSRecord::UnPack(file, callback, context);
    m_Values.RemoveAll();
    if (callback) {
        UnPackRecID(m_TemplateName, IDS_RECIPE_PROPERTIES, this, file, callback, context);
    } else {
        // Without a callback the template reference cannot be turned into a name. Its six bytes
        // are still read, so that the count is taken from the right place, and m_TemplateName
        // keeps its old text.
        BYTE reference[6];
        ReadExact(file, reference, sizeof reference);
    }
    // The vector is sized only after ReadItemCount has checked the count against the bytes left in
    // the file.
    std::vector<float> values(ReadItemCount(file, sizeof(float)));
    // The count packed is the template's point count: without it the recipe would
    // pack again with no values at all.
    m_NofPointsInTemplate = static_cast<DWORD>(values.size());
    if (!values.empty())
        ReadExact(file, values.data(), static_cast<UINT>(values.size() * sizeof(float)));
    for (float value : values)
        m_Values.AddTail(value);
}

void CKSRecipeRec::DumpData(CStringArray& lines)
{
    CKSPanelBasedRec::DumpData(lines);
    CString line;
    line.Format("Templare Name='%s'", m_TemplateName.GetString());
    lines.Add(line);
    line.Format("m_NofPointsInTemplate='%d'", static_cast<int>(m_NofPointsInTemplate));
    lines.Add(line);
    int index = 0;
    for (POSITION pos = m_Values.GetHeadPosition(); pos; ++index) {
        // Seven significant digits hide the noise of widening a float: 0.1f prints as 0.1, not
        // 0.1000000015.
        line.Format("Value %d='%0.7g'", index, static_cast<double>(m_Values.GetNext(pos)));
        lines.Add(line);
    }
}

void CKSRecipeRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    // Set after the base has filled in the shared description, so that this size is the one that
    // stays.
    m_TableInfo.m_Fields[0].m_lSize = 255;
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
}

// ---- CKSRecipeTemplate ------------------------------------------------------------

CKSRecipeTemplate::CKSRecipeTemplate() : m_Points(10) {}

void CKSRecipeTemplate::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Security;
        m_Points.Serialize(ar);
        return;
    }
    ar >> m_Security;
    // Cleared for the same reason as a recipe's values: loaded points are appended, and leftovers
    // would shift every position.
    m_Points.RemoveAll();
    m_Points.Serialize(ar);
}

DWORD CKSRecipeTemplate::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    const DWORD recordId = CKSRecord::Pack(file, callback, context, SRecID::eRecipeTemplate);
    file.Write(&m_Security, sizeof m_Security);
    const DWORD count = static_cast<DWORD>(m_Points.GetCount());
    file.Write(&count, sizeof count);
    // Loaded once for all points, and only when there is a callback to pass it to.
    const CString caption = callback ? LoadCaption(IDS_RECIPE_TEMPLATE_PROPERTIES) : CString();
    for (POSITION pos = m_Points.GetHeadPosition(); pos;) {
        const CString& point = m_Points.GetNext(pos);
        // Each point starts unnumbered: a point the callback cannot number goes out
        // as 0, never as the number of the point before it, which would make the
        // panel write this value to that other point.
        SRecID id{SRecID::ePoint, 0};
        if (callback) {
            CStringList keys;
            // The callback gets the point name first and the panel name second. UnPack relies on
            // the same order when it takes the head of the returned keys as the point name.
            keys.AddTail(point);
            keys.AddTail(m_PanelName);
            callback(this, caption.GetString(), keys, id, context);
        }
        // Only the number is written, not the type, as every entry is a point. An entry goes out
        // even when it is 0, which keeps the list in step with the count and with the recipes'
        // values.
        file.Write(&id.m_Id, sizeof id.m_Id);
    }
    return recordId;
}

void CKSRecipeTemplate::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSRecord::UnPack(file, callback, context);
    m_Points.RemoveAll();
    ReadExact(file, &m_Security, sizeof m_Security);
    const DWORD count = ReadItemCount(file, sizeof(DWORD));
    const CString caption = callback ? LoadCaption(IDS_RECIPE_TEMPLATE_PROPERTIES) : CString();
    for (DWORD i = 0; i < count; ++i) {
        SRecID id{SRecID::ePoint, 0};
        ReadExact(file, &id.m_Id, sizeof id.m_Id);
        // The number has already been read, so the file position moves past the list even when no
        // names can be restored. The template then ends up with no points.
        if (!callback)
            continue;
        CStringList keys;
        callback(this, caption.GetString(), keys, id, context);
        // A point for which the callback returns no key adds nothing, so the list can be shorter
        // than the packed count.
        if (!keys.IsEmpty())
            m_Points.AddTail(keys.GetHead());
    }
}

void CKSRecipeTemplate::DumpData(CStringArray& lines)
{
    CKSPanelBasedRec::DumpData(lines);
    CString line;
    line.Format("m_Security='%X'", static_cast<unsigned>(m_Security));
    lines.Add(line);
    int index = 0;
    for (POSITION pos = m_Points.GetHeadPosition(); pos; ++index) {
        line.Format("Point %d='%s'", index, m_Points.GetNext(pos).GetString());
        lines.Add(line);
    }
}

void CKSRecipeTemplate::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    m_TableInfo.m_Fields[0].m_lSize = 255;
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
}
