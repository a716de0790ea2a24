// The point sheet's own property objects: each holds the row's point (the pages edit
// it directly) and makes its page with the sheet's resources current; and the
// serialisable classes the sheet registers but never builds.
#pragma once

#include "records/KSPointRec.h"
#include "sheetwork/KSProperties.h"

class CDaoDatabase;
class CSheetOwner;

// Help contexts of the pages.
constexpr DWORD kOrderingHelp = 1113, kPollRateHelp = 21001, kLimitsHelp = 1502, kActionHelp = 1504,
                kDataTypeHelp = 1501;

// The common shape: a point the cell sets, a page made with the sheet's resources.
class CPointCellProperties : public CKSProperties {
    DECLARE_DYNAMIC(CPointCellProperties)
public:
    CKSPage* CreatePage() override;
    CKSPointRec* m_pPoint = nullptr;
};

class CDataOrderProp : public CPointCellProperties {
    DECLARE_SERIAL(CDataOrderProp)
};

class CPointPollRateProperties : public CPointCellProperties {
    DECLARE_SERIAL(CPointPollRateProperties)
};

class CScaleProperties : public CPointCellProperties {
    DECLARE_SERIAL(CScaleProperties)
public:
    // The value, then the second, first, fourth and third double.
    void Serialize(CArchive& ar) override;
    DWORD m_dwValue = 0;
    double m_dFirst = 0, m_dSecond = 0, m_dThird = 0, m_dFourth = 0;
};

// The single action of a point of panel types 0 and 1.
class CDriveOutTriggerProperties : public CPointCellProperties {
    DECLARE_SERIAL(CDriveOutTriggerProperties)
public:
    // The string, the value, the activation value.
    void Serialize(CArchive& ar) override;
    double m_dActivation = 0;
    CString m_strTarget;
    double m_dValue = 0;
    CDaoDatabase* m_pDatabase = nullptr;
    CString m_strPanel;
    CSheetOwner* m_pFrame = nullptr;
};

// The text of a cell, shown by the "General" page of the plain cells.
class CCellTextProperties : public CKSProperties {
    DECLARE_SERIAL(CCellTextProperties)
public:
    CKSPage* CreatePage() override;
    CString m_strText;
};

class CDatatypeProperties : public CPointCellProperties {
    DECLARE_SERIAL(CDatatypeProperties)
public:
    // The third, second, first and fourth value.
    void Serialize(CArchive& ar) override;
    DWORD m_dwFirst = 0, m_dwSecond = 0, m_dwThird = 0, m_dwFourth = 0;
    CSheetOwner* m_pFrame = nullptr;
};

class CPageTriggerProperties : public CKSProperties {
    DECLARE_SERIAL(CPageTriggerProperties)
public:
    CKSPage* CreatePage() override;
    // The graphic, then the activation value.
    void Serialize(CArchive& ar) override;
    double m_dActivation = 0;
    CString m_strGraphic;
};

class CAlarmProperties : public CKSProperties {
    DECLARE_SERIAL(CAlarmProperties)
public:
    CKSPage* CreatePage() override;
};

// Five strings and four values of a point, without a page.
class CKSGeneralPointProperties : public CKSObject {
    DECLARE_SERIAL(CKSGeneralPointProperties)
public:
    CKSGeneralPointProperties() : CKSObject(1) {}
    void Serialize(CArchive& ar) override;
    CString m_str1, m_str2, m_str3, m_str4, m_str5;
    DWORD m_dw1 = 0, m_dw2 = 0, m_dw3 = 0, m_dw4 = 0;
};
