// The page factories of the property classes.
#include "AttrimonPages.h"

#include "ConditionPages.h"
#include "DataObjectPages.h"
#include "FillPage.h"
#include "ImagePages.h"
#include "MovePages.h"
#include "FontPage.h"
#include "KeyActionPages.h"
#include "PenPages.h"
#include "PendingPages.h"
#include "PointWizardPages.h"
#include "ScreenSettingsPages.h"
#include "ShapePages.h"
#include "TextObjectPages.h"
#include "TextScreenPages.h"

#include "larkpost/KSLog.h"

#include <dlfcn.h>

namespace {

// Ties each property class to the page that edits it by installing factories in the CKSProperties
// registry, keyed by runtime class. When a page is wanted, the factory receives the property
// object as its base class, casts it to the concrete type and builds the page around it.
// RegisterAttrimonPages installs the whole set and can be repeated. RegisterAttrimonPagesResident
// does the same and then pins this library in memory, since the registry holds pointers to code
// that lives here.
template <class Page, class Properties>
void Register(const CRuntimeClass* pClass)
{
    // The cast is unchecked: Properties must be the class that pClass describes, or the page would
    // work on an object of another type. The lambda captures nothing, so it depends on no object
    // that could go away.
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
    // Each line names the property class twice, once for the cast and once as the registry key,
    // and the two must agree. A new page needs its line here.
    Register<CDialogFont, CPropFont>(RUNTIME_CLASS(CPropFont));
    Register<CDialogPen, CPropPen>(RUNTIME_CLASS(CPropPen));
    Register<CDialogBasicPen, CPropBasicPen>(RUNTIME_CLASS(CPropBasicPen));
    Register<CDialogVisible, CPropVisible>(RUNTIME_CLASS(CPropVisible));
    Register<CDialogBlink, CPropBlink>(RUNTIME_CLASS(CPropBlink));
    Register<CDialogTouch, CPropTouch>(RUNTIME_CLASS(CPropTouch));
    Register<CDialogScreenEvent, CScreenEventProp>(RUNTIME_CLASS(CScreenEventProp));
    Register<CDialogSecurity, CZELSecurityProp>(RUNTIME_CLASS(CZELSecurityProp));
    Register<CDialogDriveoutOptions, CDriveoutOptionsProp>(RUNTIME_CLASS(CDriveoutOptionsProp));
    Register<CDialogPointAttrib, CAttribProp>(RUNTIME_CLASS(CAttribProp));
    Register<CDialogFixedString, CZELTextProp>(RUNTIME_CLASS(CZELTextProp));
    Register<CDialogTextSize, CFontSizeProperties>(RUNTIME_CLASS(CFontSizeProperties));
    Register<CDialogStaticTBitmap, CStaticTBitmapProp>(RUNTIME_CLASS(CStaticTBitmapProp));
    Register<CDialogDynamicTBitmap, CDynamicTBitmapProp>(RUNTIME_CLASS(CDynamicTBitmapProp));
    Register<CDialogTouchBargraph, CTouchBargraphProp>(RUNTIME_CLASS(CTouchBargraphProp));
    Register<CDialogTouchBorder, CTouchBorderProp>(RUNTIME_CLASS(CTouchBorderProp));

    Register<CDialogFill, CPropFill>(RUNTIME_CLASS(CPropFill));
    Register<CDialogMoveX, CPropMoveX>(RUNTIME_CLASS(CPropMoveX));
    Register<CDialogMoveY, CPropMoveY>(RUNTIME_CLASS(CPropMoveY));
    Register<CDialogRotate, CPropRotate>(RUNTIME_CLASS(CPropRotate));
    Register<CDialogStaticText, CPropStaticText>(RUNTIME_CLASS(CPropStaticText));
    Register<CDialogPointInfo, CPropPointInfo>(RUNTIME_CLASS(CPropPointInfo));
    Register<CDialogBitmap, CPropBitmap>(RUNTIME_CLASS(CPropBitmap));
    Register<CDialogDyn2Bitmap, CPropDyn2Bitmap>(RUNTIME_CLASS(CPropDyn2Bitmap));
    Register<CDialogDyn16Bitmap, CPropDyn16Bitmap>(RUNTIME_CLASS(CPropDyn16Bitmap));
    Register<CDialogThumbnail, CPropThumbnail>(RUNTIME_CLASS(CPropThumbnail));
    Register<CDialogWebBrowser, CPropWebBrowser>(RUNTIME_CLASS(CPropWebBrowser));
    Register<CDialogTrend, CPropTrend>(RUNTIME_CLASS(CPropTrend));
    Register<CDialogMeter, CPropMeter>(RUNTIME_CLASS(CPropMeter));
    Register<CDialogButton, CPropButton>(RUNTIME_CLASS(CPropButton));
    Register<CDialogAlarm, CPropAlarm>(RUNTIME_CLASS(CPropAlarm));
    Register<CDialogBarGraph, CPropBarGraph>(RUNTIME_CLASS(CPropBarGraph));
    Register<CDialogRect, CPropRect>(RUNTIME_CLASS(CPropRect));
    Register<CDialogArc, CPropArc>(RUNTIME_CLASS(CPropArc));
    Register<CDialogEllipse, CPropEllipse>(RUNTIME_CLASS(CPropEllipse));
    Register<CDialogShape, CPropShape>(RUNTIME_CLASS(CPropShape));
    Register<CDialogLine, CPropLine>(RUNTIME_CLASS(CPropLine));
    // The point pages are installed by a function of their own, so they are not in the list above.
    RegisterPointPages();
}

void RegisterAttrimonPagesResident()
{
    // Registration runs on every call, while the pinning below runs once per process because its
    // result is a local static.
    RegisterAttrimonPages();
    static const bool resident = [] {
        Dl_info info{};
        // dladdr finds the file of the library that holds this very function, so no library name
        // is written into the code. RTLD_NOLOAD makes dlopen succeed only for a library already in
        // memory, and RTLD_NODELETE then keeps it there even if its last user closes it.
        if (!dladdr(reinterpret_cast<const void*>(&RegisterAttrimonPagesResident), &info) || !info.dli_fname)
            return false;
        // The library is loaded already: this only marks it never to be unloaded.
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    // A failed pinning is only logged. The pages are registered and work as long as the library
    // stays loaded.
    if (!resident)
        KSLogMessage(KS_LOG_WARNING, "The property pages' library could not be kept loaded; unload no module that uses it");
}
