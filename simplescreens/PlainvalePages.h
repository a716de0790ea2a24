// The values the editor hands to its property sheets and reads back: one
// property object per page, each holding what its page shows and collects.
// The text-screen pages draw from them; the editor copies values back only
// after Finish or an apply.
#pragma once

#include "screenobjects/FunctionKeys.h"
#include "screenobjects/TextItems.h"
#include "sheetwork/KSProperties.h"

#include <memory>

class CProtocolInfo;
struct SProtocolInfo;

namespace plainvale {

// What the pages call for a device's protocol driver: (panel, device, context,
// protocol record or null, flags or null).
using ProtocolInfoCreator = CProtocolInfo* (*)(const char* panel, const char* device, void* context,
                                               SProtocolInfo* info, DWORD* flags);

// Point data: what every page that names a point, image or device needs.
struct SPointData {
    class CDaoDatabase* database = nullptr;
    CString panel;
    CStringList* devices = nullptr;
    ProtocolInfoCreator protocols = nullptr;
    void* context = nullptr;
    EScreenType type = EScreenType::eNone;
};

class CPageWithPoints : public CKSProperties {
public:
    using CKSProperties::CKSProperties;
    SPointData m_data;
};

// Point page of a tag item: display kind, point, width, precision, alignment, leading zero.
class CPointPage : public CPageWithPoints {
public:
    CPointPage() : CPageWithPoints("Point") {}
    CTagObjData::ETagType m_eType = CTagObjData::eValue;
    CString m_strPoint;
    WORD m_wWidth = 5;
    WORD m_wPrecision = 0;
    CTagObjData::ETagAlign m_eAlign = CTagObjData::eLeft;
    BYTE m_byLeadingZero = 0;
};

class CSizePage : public CKSProperties {
public:
    CSizePage() : CKSProperties("Size") {}
    DWORD m_dwSize = 1;
};

class CDriveoutPage : public CKSProperties {
public:
    CDriveoutPage() : CKSProperties("Drive Out") {}
    int m_nMode = 1;
    float m_fLow = 0.0f;
    float m_fHigh = 0.0f;
};

class CTextPage : public CKSProperties {
public:
    CTextPage() : CKSProperties("Text") {}
    CString m_strDisplay;
    CString m_strPanel;
    CTextObjData::ETagAlign m_eAlign = CTextObjData::eLeft;
};

class CImagePage : public CPageWithPoints {
public:
    CImagePage() : CPageWithPoints("Image") {}
    CString m_strImage;
};

class CDynamicImagePage : public CPageWithPoints {
public:
    CDynamicImagePage() : CPageWithPoints("Dynamic Image") {}
    CString m_strPoint;
    // After an apply: the new images, handed over to the caller (null: unchanged).
    std::unique_ptr<CAuTypedPtrList<CObList, CDynItem*>> m_pNewImages;
};

class CPenPage : public CPageWithPoints {
public:
    CPenPage() : CPageWithPoints("Pen") {}
    int m_nPenWidth = 1;
    int m_nLineStyle = 0;
};

class CBargraphPage : public CPageWithPoints {
public:
    CBargraphPage() : CPageWithPoints("Bargraph") {}
    CString m_strPoint;
    int m_nBorder = 1;
    int m_nStyle = 0;
};

// The action of a key or touch region: the operation shown and, after an apply,
// the one the page made (the caller takes it; null leaves the key without one).
class CKeyActionPage : public CPageWithPoints {
public:
    CKeyActionPage() : CPageWithPoints("Action") {}
    const CFunctionKey* m_pInput = nullptr;
    int m_nKey = 0;
    std::unique_ptr<CFunctionKey> m_pOutput;
};

class CBorderPage : public CKSProperties {
public:
    CBorderPage() : CKSProperties("Border") {}
    BYTE m_byStyle = 0;
};

class CSecurityPage : public CKSProperties {
public:
    CSecurityPage() : CKSProperties("Security") {}
    DWORD m_dwSecurity = 0;
    DWORD m_dwSeconds = 30;
    DWORD m_dwPadX = 0;
    DWORD m_dwPadY = 0;
};

class CEventsPage : public CPageWithPoints {
public:
    CEventsPage() : CPageWithPoints("Events") {}
    CString m_strScript[4];
    CString m_strParameters[4];
};

}  // namespace plainvale
