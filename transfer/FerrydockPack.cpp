// The pack callback of a preparation: references between records become record
// numbers in the prepared files.
#include "Ferrydock.h"

#include "FerrydockTransfer.h"
#include "TransferStrings.h"
#include "database/KSDB.h"
#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "database/KSPanelRec.h"
#include "database/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "database/KSScreenRec.h"
#include "screenobjects/KSScriptRec.h"

#include <utility>

// The kind a message calls a referring record by; empty for records no message names.
CString KindOfRecord(const CKSRecord* record)
{
    static const std::pair<CRuntimeClass*, UINT> kinds[] = {
        {RUNTIME_CLASS(CKSPointRec), IDS_KIND_POINT},
        {RUNTIME_CLASS(CKSScreenGroupRec), IDS_KIND_SCREEN_GROUP},
        {RUNTIME_CLASS(CKSScreenRec), IDS_KIND_SCREEN},
        {RUNTIME_CLASS(CKSScriptRec), IDS_KIND_SCRIPT},
        {RUNTIME_CLASS(CKSPanelRec), IDS_KIND_PANEL},
        {RUNTIME_CLASS(CKSRecipeTemplate), IDS_KIND_RECIPE_TEMPLATE},
        {RUNTIME_CLASS(CKSRecipeRec), IDS_KIND_RECIPE},
        {RUNTIME_CLASS(CKSImageRec), IDS_KIND_IMAGE},
    };
    for (const auto& [cls, id] : kinds)
        if (record && record->IsKindOf(cls))
            return FerrydockString(id);
    return CString();
}

CString KindOfType(SRecID::EType type)
{
    switch (type) {
    case SRecID::ePoint: return FerrydockString(IDS_KIND_POINT);
    case SRecID::eScreen: return FerrydockString(IDS_KIND_SCREEN);
    case SRecID::ePanel: return FerrydockString(IDS_KIND_PANEL);
    case SRecID::eScreenGroup: return FerrydockString(IDS_KIND_SCREEN_GROUP);
    case SRecID::eScript: return FerrydockString(IDS_KIND_SCRIPT);
    case SRecID::eRecipeTemplate: return FerrydockString(IDS_KIND_RECIPE_TEMPLATE);
    case SRecID::eRecipe: return FerrydockString(IDS_KIND_RECIPE);
    case SRecID::eImage: return FerrydockString(IDS_KIND_IMAGE);
    default: return CString();
    }
}

namespace {

// Types whose numbers are given by the writer itself, not looked up: the three
// block files, the two language files (12, 13) and the fonts.
bool KeepsItsNumber(SRecID::EType type)
{
    constexpr LONG kSecondaryLanguage = 13;
    const LONG value = type;
    return value == SRecID::eComsBlock || value == SRecID::eScreenBlock || value == SRecID::eScriptBlock ||
           value == SRecID::eTranslation || value == kSecondaryLanguage || value == SRecID::eFont;
}

}  // namespace

CKSDBSet* CFerrydock::SetOfType(SRecID::EType type) const
{
    switch (type) {
    case SRecID::ePoint: return m_pSets[setPoints];
    case SRecID::ePanel: return m_pSets[setPanel];
    case SRecID::eScreenGroup: return m_pSets[setScreenGroups];
    case SRecID::eScript: return m_pSets[setScripts];
    case SRecID::eRecipeTemplate: return m_pSets[setTemplates];
    case SRecID::eRecipe: return m_pSets[setRecipes];
    case SRecID::eImage: return m_pSets[setImages];
    default: return m_pSets[setScreens];
    }
}

void CFerrydock::HandleCrossRef(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                                void* context)
{
    auto* dock = static_cast<CFerrydock*>(context);
    if (!dock || KeepsItsNumber(id.m_Type))
        return;
    dock->ResolveReference(record, caption, keys, id);
}

void CFerrydock::ResolveReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id)
{
    CKSDBSet* set = SetOfType(id.m_Type);
    const bool wantKeys = id.m_Id == static_cast<DWORD>(-1) || id.m_Type == SRecID::eScript;
    id.m_Id = 0;
    if (!set)
        return;
    const long remembered = set->GetCurrentPos();
    long position = 0;
    const UINT status = set->JumpTo(keys, position);
    if (status == KSDB_OK) {
        id.m_Id = static_cast<DWORD>(position + 1);
        if (wantKeys)
            set->GetFields(keys);
    } else if (status == KSDB_NO_RECORD && caption) {
        const CString first = keys.IsEmpty() ? CString() : keys.GetHead();
        ReportProgress(mtWarning, static_cast<UINT>(IDS_UNKNOWN_REFERENCE), static_cast<const char*>(KindOfRecord(record)),
                       record ? static_cast<const char*>(record->m_TagName) : "",
                       static_cast<const char*>(KindOfType(id.m_Type)), static_cast<const char*>(first), caption);
    } else {
        ReportProgress(status);
    }
    if (const UINT back = set->JumpTo(remembered))
        ReportProgress(back);
}
