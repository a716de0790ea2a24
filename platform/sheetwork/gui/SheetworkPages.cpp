// The page factories of the settings objects and the modal sheet runner.
#include "SheetworkPages.h"

#include "DevicePage.h"
#include "KSQtSheet.h"
#include "PlcSettingsPages.h"
#include "ProtocolSettingsPages.h"
#include "SettingsPages.h"
#include "sheetwork/KSSheet.h"
#include "sheetwork/DeviceProperties.h"
#include "sheetwork/GeneralProperties.h"
#include "sheetwork/MessageProperties.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/PlcProperties.h"
#include "sheetwork/ScrivelProperties.h"
#include "sheetwork/SerialProperties.h"

namespace {

template <class Page, class Settings>
void Register(const CRuntimeClass* pClass)
{
    CKSProperties::RegisterPageFactory(pClass, [](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
        return std::make_unique<Page>(static_cast<Settings&>(owner));
    });
}

}  // namespace

void RegisterSheetworkPages()
{
    Register<CPortPage, CPortProperties>(RUNTIME_CLASS(CPortProperties));
    Register<CFlowPage, CFlowProperties>(RUNTIME_CLASS(CFlowProperties));
    Register<CTimingPage, CTimingProperties>(RUNTIME_CLASS(CTimingProperties));
    Register<CTCPIPPage, CTCPIPProperties>(RUNTIME_CLASS(CTCPIPProperties));
    Register<CTimeoutPage, CTimeoutOnlyProperties>(RUNTIME_CLASS(CTimeoutOnlyProperties));
    Register<CDevicePage, CDeviceProperties>(RUNTIME_CLASS(CDeviceProperties));
    Register<CHarloLogPage, CHarloLogProperties>(RUNTIME_CLASS(CHarloLogProperties));
    Register<CScrivelPage, CScrivelProperties>(RUNTIME_CLASS(CScrivelProperties));
    Register<CMessagePage, CMessageProperties>(RUNTIME_CLASS(CMessageProperties));
    Register<CMitsubishiPage, CMitsubishiProperties>(RUNTIME_CLASS(CMitsubishiProperties));
    Register<CHollinPage, CHollinProperties>(RUNTIME_CLASS(CHollinProperties));
    Register<CNorrickPage, CNorrickProperties>(RUNTIME_CLASS(CNorrickProperties));
    Register<CKF3Page, CKF3Properties>(RUNTIME_CLASS(CKF3Properties));
    CKSSheet::SetModalRunner([](CKSSheet& sheet) { return RunQtSheet(sheet); });
}
