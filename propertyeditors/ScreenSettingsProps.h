// The property objects of a screen as a whole: the scripts it runs on its events
// (CScreenEventProp), its security word with the drive-out time-out and position
// (CZELSecurityProp), and the data-entry limits of a point item (CDriveoutOptionsProp).
#pragma once

#include "AttrimonProperties.h"

class CScreenEventProp : public CAttrimonProperties {
    DECLARE_DYNAMIC(CScreenEventProp)
public:
    CScreenEventProp();

    enum EEvent { eOnEntry = 0, eOnExit = 1, eOnDriven = 2, ePinExpire = 3, eEventCount = 4 };

    // By event: the script tag and its parameter text.
    CString m_strScript[eEventCount];
    CString m_strParameters[eEventCount];
};

// The fields of a screen's security word. Bits 14 to 31 are not used and are
// written as 0.
struct SScreenSecurity {
    enum EControlPad : DWORD { eEnable = 0, eDisable = 1, eDriveOutOnly = 2 };

    DWORD driveOutLevel = 0;  // bits 0-3, 0 to 10
    DWORD screenLevel = 0;    // bits 4-7, 0 to 10
    DWORD controlPad = eEnable;  // bits 8-9
    bool disableNavigation = false;  // bit 10
    bool hideDriveoutTags = false;   // bit 11
    bool disableDriveouts = false;   // bit 12
    bool autoDrive = false;          // bit 13

    static SScreenSecurity FromWord(DWORD word);
    DWORD ToWord() const;
};

class CZELSecurityProp : public CAttrimonProperties {
    DECLARE_DYNAMIC(CZELSecurityProp)
public:
    explicit CZELSecurityProp(EScreenType panelType);

    enum : DWORD { eMaxLevel = 10, eMaxTimeOut = 3600, eMaxPosition = 2000 };

    DWORD m_dwSecurity = 0;
    DWORD m_dwDriveTimeOut = 0;  // seconds
    EScreenType m_ePanelType;
    DWORD m_dwX = 0;
    DWORD m_dwY = 0;
};

// Whether the person may write the item's value at the panel, and the limits of
// that entry. The constructor leaves the three to the caller.
class CDriveoutOptionsProp : public CAttrimonProperties {
    DECLARE_SERIAL(CDriveoutOptionsProp)
public:
    CDriveoutOptionsProp();

    void Serialize(CArchive& ar) override;

    int m_bDataWrite;
    float m_fLowLimit;
    float m_fHighLimit;
};
