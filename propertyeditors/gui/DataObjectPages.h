// The pages of the graphic objects that show point data over time or in bulk:
// trend, bar graph, alarm and event log, meter and web browser.
#pragma once

#include "AttrimonPage.h"
#include "PageSupport.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

// A time in seconds as the trend page shows it: a count of a unit.
struct STrendTime {
    enum EUnit : int { eSeconds = 0, eMinutes = 1, eHours = 2 };
    LONG count;
    EUnit unit;

    static STrendTime FromSeconds(LONG seconds);
    static LONG UnitSeconds(EUnit unit);
    LONG Seconds() const { return count * UnitSeconds(unit); }
    // The clock point a sample unit uses ("SYS__CK_SECONDS", ...).
    static const char* TimeTag(EUnit unit);
};

class CDialogTrend : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1021,
        IDC_SAMPLE_COUNT = 1010,
        IDC_WIDTH = 1122,
        IDC_HEIGHT = 1123,
        IDC_RESET = 1125,
        IDC_RESET_BROWSE = 1103,
        IDC_RESET_NEW = 1104,
        IDC_PERIOD_COUNT = 23151,
        IDC_PERIOD_UNIT = 23152,
        IDC_DYNAMIC_SCALE = 23153,
        IDC_SAMPLE_UNIT = 23154,
    };

    explicit CDialogTrend(CPropTrend& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropTrend* m_pTrend;
    CPointTagPicker m_Point;
    CPointTagPicker m_Reset;
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
    QLineEdit* m_pSampleCount = nullptr;
    QComboBox* m_pSampleUnit = nullptr;
    QLineEdit* m_pPeriodCount = nullptr;
    QComboBox* m_pPeriodUnit = nullptr;
    QCheckBox* m_pDynamicScale = nullptr;
};

class CDialogBarGraph : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1018, IDC_STYLE_0 = 1054, IDC_WIDTH = 1122, IDC_HEIGHT = 1123, IDC_DEPTH = 23083 };
    static constexpr int kStyles = 6;

    explicit CDialogBarGraph(CPropBarGraph& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    // The ticked style, -1 for none.
    int CheckedStyle() const;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropBarGraph* m_pBar;
    CPointTagPicker m_Picker;
    std::array<QRadioButton*, kStyles> m_Styles{};
    std::array<CCanvasCell*, kStyles> m_Pictures{};
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
    QLineEdit* m_pDepth = nullptr;
};

class CDialogAlarm : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1019,
        IDC_FULL = 23032,
        IDC_THREE_QUARTERS = 23033,
        IDC_HALF = 23034,
        IDC_QUARTER = 23035,
        IDC_SHOW_STATUS = 23041,
        IDC_SHOW_TEXT = 23042,
        IDC_SHOW_VALUE = 23043,
        IDC_SHOW_TIME = 23044,
        IDC_SHOW_TAG = 23045,
        IDC_ALARM_LOG = 23128,
        IDC_EVENT_LOG = 23129,
    };

    explicit CDialogAlarm(CPropAlarm& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    // The "Show" boxes an alarm or an event log offers.
    void ApplyLogKindRule();

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropAlarm* m_pAlarm;
    std::array<QRadioButton*, 4> m_Sizes{};  // full, 3/4, 1/2, 1/4
    QRadioButton* m_pAlarmLog = nullptr;
    QRadioButton* m_pEventLog = nullptr;
    QCheckBox* m_pTag = nullptr;
    QCheckBox* m_pStatus = nullptr;
    QCheckBox* m_pText = nullptr;
    QCheckBox* m_pValue = nullptr;
    QCheckBox* m_pTime = nullptr;
};

// The meter's page shows its point controls and edits nothing.
class CDialogMeter : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1020 };

    explicit CDialogMeter(CPropMeter& owner);
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties* pOwner) override { return pOwner != nullptr; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CPointTagPicker m_Picker;
};

// The web browser's page keeps its default page text to itself: the value has no
// field for it. It writes nothing, and lets its sheet close.
class CDialogWebBrowser : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23018, IDC_DEFAULT_PAGE = 23095 };

    explicit CDialogWebBrowser(CPropWebBrowser& owner) : CAttrimonPage(owner) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties* pOwner) override { return pOwner != nullptr; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CString m_strDefaultPage;
};
