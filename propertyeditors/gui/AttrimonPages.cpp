// The page factories of the property classes.
#include "AttrimonPages.h"

#include "ConditionPages.h"
#include "FontPage.h"
#include "KeyActionPages.h"
#include "PenPages.h"
#include "PendingPages.h"
#include "PointWizardPages.h"

namespace {

template <class Page, class Properties>
void Register(const CRuntimeClass* pClass)
{
    CKSProperties::RegisterPageFactory(pClass, [](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
        return std::make_unique<Page>(static_cast<Properties&>(owner));
    });
}

// A class whose page comes later; `word` is its DEL question's word (null: no DEL).
template <class Properties>
void RegisterPending(const CRuntimeClass* pClass, const char* word)
{
    CKSProperties::RegisterPageFactory(pClass, [word](CKSProperties& owner) -> std::unique_ptr<CKSPage> {
        return std::make_unique<CPendingPage>(static_cast<Properties&>(owner), word);
    });
}

}  // namespace

void RegisterAttrimonPages()
{
    Register<CDialogFont, CPropFont>(RUNTIME_CLASS(CPropFont));
    Register<CDialogPen, CPropPen>(RUNTIME_CLASS(CPropPen));
    Register<CDialogBasicPen, CPropBasicPen>(RUNTIME_CLASS(CPropBasicPen));
    Register<CDialogVisible, CPropVisible>(RUNTIME_CLASS(CPropVisible));
    Register<CDialogBlink, CPropBlink>(RUNTIME_CLASS(CPropBlink));
    Register<CDialogTouch, CPropTouch>(RUNTIME_CLASS(CPropTouch));

    RegisterPending<CPropFill>(RUNTIME_CLASS(CPropFill), "FILL");
    RegisterPending<CPropMoveX>(RUNTIME_CLASS(CPropMoveX), "MOVE-X");
    RegisterPending<CPropMoveY>(RUNTIME_CLASS(CPropMoveY), "MOVE-Y");
    RegisterPending<CPropRotate>(RUNTIME_CLASS(CPropRotate), "ROTATE");
    RegisterPending<CPropStaticText>(RUNTIME_CLASS(CPropStaticText), nullptr);
    RegisterPending<CPropPointInfo>(RUNTIME_CLASS(CPropPointInfo), nullptr);
    RegisterPending<CPropBitmap>(RUNTIME_CLASS(CPropBitmap), nullptr);
    RegisterPending<CPropDyn2Bitmap>(RUNTIME_CLASS(CPropDyn2Bitmap), nullptr);
    RegisterPending<CPropDyn16Bitmap>(RUNTIME_CLASS(CPropDyn16Bitmap), nullptr);
    RegisterPending<CPropThumbnail>(RUNTIME_CLASS(CPropThumbnail), nullptr);
    RegisterPending<CPropWebBrowser>(RUNTIME_CLASS(CPropWebBrowser), nullptr);
    RegisterPending<CPropTrend>(RUNTIME_CLASS(CPropTrend), nullptr);
    RegisterPending<CPropMeter>(RUNTIME_CLASS(CPropMeter), nullptr);
    RegisterPending<CPropButton>(RUNTIME_CLASS(CPropButton), nullptr);
    RegisterPending<CPropAlarm>(RUNTIME_CLASS(CPropAlarm), nullptr);
    RegisterPending<CPropBarGraph>(RUNTIME_CLASS(CPropBarGraph), nullptr);
    RegisterPending<CPropRect>(RUNTIME_CLASS(CPropRect), nullptr);
    RegisterPending<CPropArc>(RUNTIME_CLASS(CPropArc), nullptr);
    RegisterPending<CPropEllipse>(RUNTIME_CLASS(CPropEllipse), nullptr);
    RegisterPending<CPropShape>(RUNTIME_CLASS(CPropShape), nullptr);
    RegisterPending<CPropLine>(RUNTIME_CLASS(CPropLine), nullptr);
    RegisterPointPages();
}
