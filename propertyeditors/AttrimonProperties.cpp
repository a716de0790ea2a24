// CAttrimonProperties, CAttribProperties and the value copies.
#include "AttrimonProperties.h"

#include "AttrimonStrings.h"
#include "screenobjects/ContentProperties.h"
#include "screenobjects/DisplayProperties.h"

// Fills the editors' property objects with copies of the caller's context and creates their pages
// under this library's resources. Each constructor calls its own class's Construct, which can be
// called again later to refresh the copy.
IMPLEMENT_DYNAMIC(CAttrimonProperties, CKSProperties)
IMPLEMENT_DYNAMIC(CAttribProperties, CAttrimonProperties)

CAttrimonProperties::CAttrimonProperties(const SPanelInfo* panelInfo, const SCEPointData* pointData)
    : CKSProperties(nullptr), m_pPanelInfo(panelInfo)
{
    Construct(pointData);
}

CAttrimonProperties::~CAttrimonProperties() = default;

CKSPage* CAttrimonProperties::CreatePage()
{
    // The scope lasts until the return, so it covers the whole construction of the page.
    CAfxResourceScope scope(AttrimonModule());
    return CKSProperties::CreatePage();
}

void CAttrimonProperties::Construct(const SCEPointData* pointData)
{
    if (pointData)
        m_PointData = *pointData;
}

CAttribProperties::CAttribProperties(const SPanelInfo* panelInfo, const SAttribData* attribData)
    : CAttrimonProperties(panelInfo, attribData)
{
    Construct(attribData);
}

void CAttribProperties::Construct(const SAttribData* attribData)
{
    // With null the three item pointers keep their present values, which are null after
    // construction.
    if (!attribData)
        return;
    // Copies the point context first; the three items are then copied as pointers, not as objects.
    CAttrimonProperties::Construct(attribData);
    m_pTagItem = attribData->tagItem;
    m_pStaticBitmapItem = attribData->staticBitmapItem;
    m_pDynamicBitmapItem = attribData->dynamicBitmapItem;
}

// The meter's point name is copied as the base only by the value itself.
void CopyPropValue(CWinPropMeter& target, const CWinPropMeter& source)
{
    target = source;
    target.m_strPointTag = source.m_strPointTag;
}
