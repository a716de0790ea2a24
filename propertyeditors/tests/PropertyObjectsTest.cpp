// The property objects of screen objects: their defaults, context, page rows and
// the pen, touch and text-panel pen specifics.
#include "propertyeditors/ScreenObjectProps.h"
#include "propertyeditors/PropertyPageTable.h"
#include "propertyeditors/PointWizard.h"
#include "ValueFingerprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds the context record that the tests share. The pointers are made-up addresses that must
// only be copied and compared, never followed. They differ from one another so that a mix-up
// between the database, the device list and the driver context would show.
SCEPointData Context()
{
    SCEPointData data;
    data.database = reinterpret_cast<CDaoDatabase*>(0x1000);
    data.panelName = "Line 4";
    data.devices = reinterpret_cast<CStringList*>(0x2000);
    data.context = reinterpret_cast<void*>(0x3000);
    data.screenType = EScreenType::eGraphic640;
    return data;
}

// One row of the defaults test with the concrete class hidden behind two functions, so that
// classes with unrelated value types fit in one array. The name is also compared with the runtime
// class name and with the class name in the page table, so it has to be spelled exactly like the
// class.
struct DefaultsCase {
    const char* name;
    std::function<std::unique_ptr<CAttrimonProperties>(const SPanelInfo*, SCEPointData*)> make;
    std::function<void(CAttrimonProperties&)> check;
};

// Ties the creation and the check of a row to the same class. That is what makes the static_cast
// valid: the object handed to check was made by the function beside it. The class must be given
// explicitly, because it cannot be deduced from a lambda.
template <class TProp>
DefaultsCase Case(const char* name, std::function<void(TProp&)> check)
{
    return {name,
            [](const SPanelInfo* info, SCEPointData* data) { return std::make_unique<TProp>(info, data); },
            [check](CAttrimonProperties& object) { check(static_cast<TProp&>(object)); }};
}

TEST(PropertyObjectsTest, EachClassStartsWithItsDefaults)
{
    const DefaultsCase cases[] = {
        Case<CPropStaticText>("CPropStaticText", [](auto& p) { EXPECT_EQ(p.m_Value.m_strText, ""); }),
        Case<CPropPointInfo>("CPropPointInfo", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_strPointTag, "");
            EXPECT_EQ(p.m_Value.m_wWidth, 5);
            EXPECT_EQ(p.m_Value.m_wPrecision, 0);
            // The three flags are added so that one comparison covers them; with flags of 0 or 1
            // the sum is 0 only when all three are clear.
            EXPECT_EQ(p.m_Value.m_bLeadingZero + p.m_Value.m_bPasswordField + p.m_Value.m_bDisableDriveOut, 0);
        }),
        Case<CPropBitmap>("CPropBitmap", [](auto& p) { EXPECT_EQ(p.m_Value.m_nBackgroundScale, 100); }),
        Case<CPropDyn2Bitmap>("CPropDyn2Bitmap", [](auto& p) {
            for (const auto& image : p.m_Value.m_Bitmaps)
                EXPECT_EQ(image.m_nBackgroundScale, 100);
        }),
        Case<CPropDyn16Bitmap>("CPropDyn16Bitmap", [](auto& p) {
            for (const auto& image : p.m_Value.m_Bitmaps)
                EXPECT_EQ(image.m_nBackgroundScale, 100);
        }),
        Case<CPropThumbnail>("CPropThumbnail", [](auto&) {}),
        Case<CPropWebBrowser>("CPropWebBrowser", [](auto&) {}),
        Case<CPropTrend>("CPropTrend", [](auto& p) {
            // The joined text is empty only if each of the three point names is empty.
            EXPECT_EQ(p.m_Value.m_strTrendPoint + p.m_Value.m_strResetPoint + p.m_Value.m_strTimeTag, "");
            EXPECT_EQ(p.m_Value.m_wWidth, 80);
            EXPECT_EQ(p.m_Value.m_wHeight, 40);
            EXPECT_EQ(p.m_Value.m_nSampleRate, 1);
            EXPECT_EQ(p.m_Value.m_nInterval, 60);
            EXPECT_EQ(p.m_Value.m_dwDynamicScale, 0u);
        }),
        Case<CPropMeter>("CPropMeter", [](auto&) {}),
        Case<CPropTouch>("CPropTouch", [](auto& p) { EXPECT_EQ(p.m_TouchContext.keyNumber, 999u); }),
        Case<CPropMoveX>("CPropMoveX", [](auto&) {}),
        Case<CPropMoveY>("CPropMoveY", [](auto&) {}),
        Case<CPropRotate>("CPropRotate", [](auto&) {}),
        Case<CPropButton>("CPropButton", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_strText, "");
            EXPECT_EQ(p.m_Value.m_wWidth, 80);
            EXPECT_EQ(p.m_Value.m_wHeight, 40);
            EXPECT_EQ(p.m_Value.m_wBevelSize, 4);
            EXPECT_TRUE(p.m_Value.m_bBorder);
            EXPECT_FALSE(p.m_Value.m_bTextColour);
            EXPECT_FALSE(p.m_Value.m_bButtonColour);
            EXPECT_EQ(p.m_Value.m_ColourText, 0x000000u);
            EXPECT_EQ(p.m_Value.m_ColourButton, 0x808080u);
            EXPECT_EQ(p.m_Value.m_ColourBusy, 0x000080u);
        }),
        Case<CPropAlarm>("CPropAlarm", [](auto&) {}),
        Case<CPropBarGraph>("CPropBarGraph", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_nBarStyle, 0);
            EXPECT_EQ(p.m_Value.m_wWidth, 40);
            EXPECT_EQ(p.m_Value.m_wHeight, 120);
            EXPECT_EQ(p.m_Value.m_w3DDepth, 0);
        }),
        Case<CPropFont>("CPropFont", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_strFaceName, "Arial");
            EXPECT_EQ(p.m_Value.m_nHeight, 14);
            EXPECT_FALSE(p.m_Value.m_bBold || p.m_Value.m_bItalic || p.m_Value.m_bUnderline);
        }),
        Case<CPropFill>("CPropFill", [](auto&) {}),
        Case<CPropRect>("CPropRect", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_wWidth, 80);
            EXPECT_EQ(p.m_Value.m_wHeight, 40);
            EXPECT_EQ(p.m_Value.m_wRadius, 0);
        }),
        Case<CPropArc>("CPropArc", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_wWidth, 80);
            EXPECT_EQ(p.m_Value.m_wHeight, 40);
        }),
        Case<CPropEllipse>("CPropEllipse", [](auto& p) {
            EXPECT_EQ(p.m_Value.m_wWidth, 80);
            EXPECT_EQ(p.m_Value.m_wHeight, 40);
        }),
        Case<CPropShape>("CPropShape", [](auto& p) { EXPECT_EQ(p.m_Value.m_wNumNodes, 0); }),
        Case<CPropLine>("CPropLine", [](auto& p) { EXPECT_EQ(p.m_Value.m_wNumNodes, 0); }),
        Case<CPropVisible>("CPropVisible", [](auto&) {}),
        Case<CPropBlink>("CPropBlink", [](auto&) {}),
    };
    // Both records are declared outside the loop because the objects keep the address of the panel
    // info, as the comparison with &info shows. It has to outlive each object made from it.
    SPanelInfo info;
    info.SetPanelType(EScreenType::eGraphic640);
    SCEPointData context = Context();
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAttrimonProperties> object = c.make(&info, &context);
        // The name matches only if the class declares its own MFC runtime class. Without that
        // declaration GetRuntimeClass would answer with the base class, and the page lookup below,
        // which starts from the runtime class, would search for the wrong one.
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CAttrimonProperties)));
        EXPECT_EQ(object->m_pPanelInfo, &info);
        EXPECT_EQ(object->m_PointData.database, context.database);
        EXPECT_EQ(object->m_PointData.panelName, "Line 4");
        EXPECT_EQ(object->m_PointData.devices, context.devices);
        EXPECT_EQ(object->m_PointData.context, context.context);
        EXPECT_EQ(object->m_PointData.screenType, EScreenType::eGraphic640);
        // The next check reads through this pointer, so a null value has to stop the test.
        ASSERT_NE(object->GetEditedValue(), nullptr);
        // A new value is neither used nor offered until an object says so.
        EXPECT_FALSE(object->GetEditedValue()->m_bUsed);
        // Without a display there is no page, and asking for one is harmless.
        EXPECT_EQ(object->CreatePage(), nullptr);
        const SPropertyPageInfo* page = FindPropertyPage(object->GetRuntimeClass());
        // A class without a row in the page table ends the test here, before the row is read.
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->className, c.name);
        // The check of the defaults comes last, after the object has been asked for its value and
        // its page, so neither request may alter the value.
        c.check(*object);
    }
    // PropertyPageTable reports its number of rows through the reference argument; the table it
    // returns is not needed here.
    size_t rows = 0;
    PropertyPageTable(rows);
    // and the pen, the text-panel pen, and the ten screen and text-screen item pages
    EXPECT_EQ(rows, std::size(cases) + 2 + 10);
}

// The context is the caller's record copied: a later change of the record or its
// name does not reach the object, and Construct copies it again.
TEST(PropertyObjectsTest, TheContextIsCopiedAndConstructCopiesItAgain)
{
    SCEPointData context = Context();
    CPropPointInfo object(nullptr, &context);
    // Changing the caller's record after construction shows that the object holds its own copy of
    // the name and not a reference to it.
    context.panelName = "Other";
    EXPECT_EQ(object.m_PointData.panelName, "Line 4");
    // A null context leaves the earlier copy in place. Only a call with a record, as below,
    // replaces it.
    object.Construct(nullptr);
    EXPECT_EQ(object.m_PointData.panelName, "Line 4");
    EXPECT_EQ(object.m_PointData.database, context.database);
    object.Construct(&context);
    EXPECT_EQ(object.m_PointData.panelName, "Other");

    // A record that nobody filled in already has defined values, a null database and no screen
    // type, and the object takes them over unchanged.
    SCEPointData unset;
    CPropVisible plain(nullptr, &unset);
    EXPECT_EQ(plain.m_PointData.screenType, EScreenType::eNone);
    EXPECT_EQ(plain.m_PointData.database, nullptr);
}

TEST(PropertyObjectsTest, TheTextScreenContextCarriesItsThreeItems)
{
    SAttribData data;
    // Assigning through the base reference fills only the part shared with SCEPointData, so the
    // three item pointers still have to be set one by one.
    static_cast<SCEPointData&>(data) = Context();
    data.tagItem = reinterpret_cast<CTagObjData*>(0x10);
    data.staticBitmapItem = reinterpret_cast<CStaticBitmapObjData*>(0x20);
    data.dynamicBitmapItem = reinterpret_cast<CDynamicBitmapObjData*>(0x30);
    CAttribProperties object(nullptr, &data);
    EXPECT_EQ(object.m_PointData.panelName, "Line 4");
    EXPECT_EQ(object.m_pTagItem, data.tagItem);
    EXPECT_EQ(object.m_pStaticBitmapItem, data.staticBitmapItem);
    EXPECT_EQ(object.m_pDynamicBitmapItem, data.dynamicBitmapItem);
    // As with the point context, a null argument keeps what the object already holds, here the
    // item pointer.
    object.Construct(nullptr);
    EXPECT_EQ(object.m_pTagItem, data.tagItem);
    // This class has no edited value of its own, unlike the classes in the defaults test, so
    // callers have to check the result for null.
    EXPECT_EQ(object.GetEditedValue(), nullptr);
}

TEST(PropertyObjectsTest, ThePenKeepsItsOffersAndStartsWithALine)
{
    SCEPointData context = Context();
    // All four combinations are tried. The two mixed ones matter most, because they would reveal
    // swapped arguments, which the compiler accepts silently as both are bool.
    const std::pair<bool, bool> offers[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (auto [offerNoLine, allow3D] : offers) {
        CPropPen pen(nullptr, &context, offerNoLine, allow3D);
        EXPECT_EQ(pen.m_bOfferNoLine, offerNoLine);
        EXPECT_EQ(pen.m_bAllow3D, allow3D);
        // Offering "no line" only makes the choice available. The pen still starts with a line,
        // whatever is offered.
        EXPECT_FALSE(pen.m_bNoLine);
    }
}

TEST(PropertyObjectsTest, TheTouchContextCarriesKey999)
{
    SCEPointData context = Context();
    // The touch object passes the point context on into a second record of its own and adds the
    // key number, so each shared field is compared one by one.
    CPropTouch touch(nullptr, &context);
    const STouchContext& t = touch.m_TouchContext;
    EXPECT_EQ(t.keyNumber, 999u);
    EXPECT_EQ(t.database, context.database);
    EXPECT_EQ(t.panelName, "Line 4");
    EXPECT_EQ(t.screenType, EScreenType::eGraphic640);
    EXPECT_EQ(t.devices, context.devices);
    EXPECT_EQ(t.context, context.context);
}

TEST(PropertyObjectsTest, TheTextPanelPenNeedsNoContext)
{
    // The constructor takes neither panel info nor context, so every part of the context must come
    // out null, empty or eNone and not undefined.
    CPropBasicPen pen;
    EXPECT_EQ(pen.m_pPanelInfo, nullptr);
    EXPECT_EQ(pen.m_PointData.database, nullptr);
    EXPECT_EQ(pen.m_PointData.devices, nullptr);
    EXPECT_EQ(pen.m_PointData.protocolCreator, nullptr);
    EXPECT_EQ(pen.m_PointData.screenType, EScreenType::eNone);
    EXPECT_TRUE(pen.m_PointData.panelName.IsEmpty());
    const SPropertyPageInfo* page = FindPropertyPage(pen.GetRuntimeClass());
    // The fields of the row are read next, so a missing row must stop the test.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dialogId, 23004u);
    EXPECT_EQ(page->helpId, 1520u);
    EXPECT_STREQ(page->title, "Pen");
}

TEST(PropertyObjectsTest, SetFontInfoCopiesEveryFieldAndTheFlags)
{
    SCEPointData context = Context();
    CPropFont font(nullptr, &context);
    EXPECT_EQ(font.m_Value.m_strFaceName, "Arial");  // read back without a page: the defaults
    CWinPropFont stored;
    // The stored font differs from the defaults in face, height and italics, so a field left out
    // of the copy cannot pass by having the right value already.
    stored.MakeRequired();
    stored.m_strFaceName = "Courier New";
    stored.m_nHeight = 36;
    stored.m_bItalic = true;
    font.SetFontInfo(&stored, "ignored");
    // Comparing the two fingerprints takes the place of one check per field.
    EXPECT_EQ(ValueFingerprint(font.m_Value), ValueFingerprint(stored));
    // A null font changes nothing: the height stays at the 36 copied before and does not fall back
    // to the default of 14.
    font.SetFontInfo(nullptr, "");
    EXPECT_EQ(font.m_Value.m_nHeight, 36);
}

// Without a wizard installed (no display) the call reports that it did not run.
TEST(PropertyObjectsTest, ThePointWizardAnswersTwoWhenNoneIsInstalled)
{
    // The installed function is shared by the whole process, so it is cleared here to make the
    // result independent of what ran earlier.
    SetPointWizardFunction(nullptr);
    EXPECT_EQ(KSDBStartPointWizard(nullptr, nullptr, "P", nullptr, nullptr, nullptr, EScreenType::eNone), 2u);
}

}  // namespace
