// The point's property objects; their pages are built by the registered factories.
#include "PointProps.h"

#include "AttrimonStrings.h"

// Sets up the runtime classes of the point's property objects and creates their pages. Each
// CreatePage here opens a resource scope on the module and leaves the rest to CKSProperties. The
// four wizard steps inherit this from CPointWizStep, while the message and event objects have
// their own override.
IMPLEMENT_DYNAMIC(CPointWizStep, CKSProperties)
IMPLEMENT_DYNAMIC(CPropTag, CPointWizStep)
IMPLEMENT_DYNAMIC(CPropData, CPointWizStep)
IMPLEMENT_DYNAMIC(CPropScale, CPointWizStep)
IMPLEMENT_DYNAMIC(CPropActions, CPointWizStep)
IMPLEMENT_DYNAMIC(CPropTxtMsg, CKSProperties)
IMPLEMENT_DYNAMIC(CEventActionProp, CKSProperties)

CKSPage* CPointWizStep::CreatePage()
{
    // The scope is a named local so that it lasts until the base call has returned; an unnamed
    // temporary would end before the page is made.
    CAfxResourceScope scope(AttrimonModule());
    return CKSProperties::CreatePage();
}

CPropTxtMsg::CPropTxtMsg(CKSPointRec* point, UINT helpContext, const char* caption)
    : CKSProperties(nullptr), m_pPoint(point), m_nHelpContext(helpContext), m_strCaption(caption ? caption : "Messages")
{
}

CPropTxtMsg::~CPropTxtMsg() = default;

CKSPage* CPropTxtMsg::CreatePage()
{
    CAfxResourceScope scope(AttrimonModule());
    return CKSProperties::CreatePage();
}

// A null panel becomes an empty text and a null caption "Actions", while an empty caption stays
// empty.
CEventActionProp::CEventActionProp(CKSPointRec* point, const char* panel, CDaoDatabase* database, UINT helpContext,
                                   const char* caption)
    : CKSProperties(nullptr),
      m_strPanel(panel ? panel : ""),
      m_pDatabase(database),
      m_pPoint(point),
      m_nHelpContext(helpContext),
      m_strCaption(caption ? caption : "Actions")
{
}

CEventActionProp::~CEventActionProp() = default;

CKSPage* CEventActionProp::CreatePage()
{
    CAfxResourceScope scope(AttrimonModule());
    return CKSProperties::CreatePage();
}
