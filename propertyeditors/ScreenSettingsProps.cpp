// The screen's event scripts, its security word and the data-entry limits.
#include "ScreenSettingsProps.h"

// Packs and unpacks the screen's security word and archives the data-entry limits. FromWord and
// ToWord mirror each other over bits 0 to 13, so a field moved in one must move in the other. Of
// the three property classes only the limits can be serialized.
IMPLEMENT_DYNAMIC(CScreenEventProp, CAttrimonProperties)
IMPLEMENT_DYNAMIC(CZELSecurityProp, CAttrimonProperties)
IMPLEMENT_SERIAL(CDriveoutOptionsProp, CAttrimonProperties, 1)

CScreenEventProp::CScreenEventProp() : CAttrimonProperties(nullptr, nullptr) {}

// For example, 0x14A3 gives drive-out level 3, screen level 10, control pad 0, and navigation and
// drive-outs disabled.
SScreenSecurity SScreenSecurity::FromWord(DWORD word)
{
    SScreenSecurity s;
    s.driveOutLevel = word & 0xF;
    s.screenLevel = (word >> 4) & 0xF;
    s.controlPad = (word >> 8) & 0x3;
    s.disableNavigation = (word >> 10) & 1;
    s.hideDriveoutTags = (word >> 11) & 1;
    s.disableDriveouts = (word >> 12) & 1;
    s.autoDrive = (word >> 13) & 1;
    return s;
}

DWORD SScreenSecurity::ToWord() const
{
    // The masks keep an oversized number out of its neighbour's bits: level 16 is stored as 0.
    return (driveOutLevel & 0xF) | (screenLevel & 0xF) << 4 | (controlPad & 0x3) << 8 |
           static_cast<DWORD>(disableNavigation) << 10 | static_cast<DWORD>(hideDriveoutTags) << 11 |
           static_cast<DWORD>(disableDriveouts) << 12 | static_cast<DWORD>(autoDrive) << 13;
}

CZELSecurityProp::CZELSecurityProp(EScreenType panelType) : CAttrimonProperties(nullptr, nullptr), m_ePanelType(panelType)
{
}

// The three values are the caller's to set; they start as zero rather than as
// whatever the memory held.
CDriveoutOptionsProp::CDriveoutOptionsProp()
    : CAttrimonProperties(nullptr, nullptr), m_bDataWrite(0), m_fLowLimit(0.0f), m_fHighLimit(0.0f)
{
}

void CDriveoutOptionsProp::Serialize(CArchive& ar)
{
    CAttrimonProperties::Serialize(ar);
    if (ar.IsStoring())
        ar << static_cast<LONG>(m_bDataWrite) << m_fLowLimit << m_fHighLimit;
    else {
        // Read through a LONG because that is what was stored; the order must match too.
        LONG dataWrite = 0;
        ar >> dataWrite >> m_fLowLimit >> m_fHighLimit;
        m_bDataWrite = dataWrite;
    }
}
