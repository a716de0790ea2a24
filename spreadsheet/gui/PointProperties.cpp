// The point sheet's property objects and their archive forms.
#include "PointProperties.h"

#include "GridellaStrings.h"
#include "afx/AfxStringTable.h"

// Registers the property classes for run-time type lookup and archiving, and gives the page-owning
// ones a CreatePage that runs the base version while a scope object keeps the sheet's string
// module selected. The five Serialize methods below handle the base part first and then their own
// fields, in one fixed order for both directions. The archive holds no field names and no method
// here checks a version, so reordering, adding or dropping a field makes existing archives
// unreadable.
IMPLEMENT_DYNAMIC(CPointCellProperties, CKSProperties)
IMPLEMENT_SERIAL(CDataOrderProp, CPointCellProperties, 1)
IMPLEMENT_SERIAL(CPointPollRateProperties, CPointCellProperties, 1)
IMPLEMENT_SERIAL(CScaleProperties, CPointCellProperties, 1)
IMPLEMENT_SERIAL(CDriveOutTriggerProperties, CPointCellProperties, 1)
IMPLEMENT_SERIAL(CCellTextProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CDatatypeProperties, CPointCellProperties, 1)
IMPLEMENT_SERIAL(CPageTriggerProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CAlarmProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CKSGeneralPointProperties, CKSObject, 1)

// The pages load their texts from the sheet's own table.
#define KS_PAGE_WITH_SHEET_RESOURCES(Class)                  \
    CKSPage* Class::CreatePage()                             \
    {                                                        \
        CAfxResourceScope scope(GridellaStringModule());     \
        return CKSProperties::CreatePage();                  \
    }
KS_PAGE_WITH_SHEET_RESOURCES(CPointCellProperties)
KS_PAGE_WITH_SHEET_RESOURCES(CCellTextProperties)
KS_PAGE_WITH_SHEET_RESOURCES(CPageTriggerProperties)
KS_PAGE_WITH_SHEET_RESOURCES(CAlarmProperties)
#undef KS_PAGE_WITH_SHEET_RESOURCES

void CScaleProperties::Serialize(CArchive& ar)
{
    CKSProperties::Serialize(ar);
    // Upper-numbered fields go first in each pair: with first to fourth as 0, 100, 1, 5, the
    // values after m_dwValue are 100, 0, 5, 1.
    if (ar.IsStoring())
        ar << m_dwValue << m_dSecond << m_dFirst << m_dFourth << m_dThird;
    else
        ar >> m_dwValue >> m_dSecond >> m_dFirst >> m_dFourth >> m_dThird;
}

void CDriveOutTriggerProperties::Serialize(CArchive& ar)
{
    // Calls CKSProperties directly, past the registered base CPointCellProperties; a level that
    // wrote data in between would shift the fields below.
    CKSProperties::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strTarget << m_dValue << m_dActivation;
    else
        ar >> m_strTarget >> m_dValue >> m_dActivation;
}

void CDatatypeProperties::Serialize(CArchive& ar)
{
    CKSProperties::Serialize(ar);
    // The stream order is third, second, first, fourth, so the member numbers are no guide to the
    // layout.
    if (ar.IsStoring())
        ar << m_dwThird << m_dwSecond << m_dwFirst << m_dwFourth;
    else
        ar >> m_dwThird >> m_dwSecond >> m_dwFirst >> m_dwFourth;
}

void CPageTriggerProperties::Serialize(CArchive& ar)
{
    CKSProperties::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strGraphic << m_dActivation;
    else
        ar >> m_strGraphic >> m_dActivation;
}

void CKSGeneralPointProperties::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    // Strings vary in length and sit between the numbers, so one field read out of turn misplaces
    // everything after it.
    if (ar.IsStoring())
        ar << m_dw4 << m_dw1 << m_str4 << m_dw2 << m_dw3 << m_str5 << m_str3 << m_str1 << m_str2;
    else
        ar >> m_dw4 >> m_dw1 >> m_str4 >> m_dw2 >> m_dw3 >> m_str5 >> m_str3 >> m_str1 >> m_str2;
}
