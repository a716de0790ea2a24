// The editing aggregates: which property objects each object kind offers and in
// which order, and what travels between object and property objects.
#include "propertyeditors/ObjectEdit.h"
#include "ValueFingerprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The names of the property objects in the array, "Own" for the kind's own one.
Names NamesOf(const CKSPropertiesArray& array, CObjectEdit& edit, CKSProperties* own)
{
    // Property objects are recognised by address, since the array holds pointers into the
    // aggregate. The kind's own object is handed in because its type differs from kind to kind and
    // the base class cannot name it.
    const std::pair<CKSProperties*, const char*> known[] = {
        {own, "Own"},           {&edit.m_Font, "Font"},   {&edit.m_Fill, "Fill"},   {&edit.m_Pen, "Pen"},
        {&edit.m_Touch, "Touch"}, {&edit.m_Visible, "Visible"}, {&edit.m_Blink, "Blink"}, {&edit.m_MoveX, "MoveX"},
        {&edit.m_MoveY, "MoveY"}, {&edit.m_Rotate, "Rotate"},
    };
    Names names;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        // An object that matches no known address stays in the list as "?", so an unexpected entry
        // makes the comparison fail instead of disappearing.
        std::string name = "?";
        for (const auto& [object, text] : known) {
            if (object == array[i])
                name = text;
        }
        names.push_back(name);
    }
    return names;
}

// The nine common properties as a list, in the same order as the overload for the aggregate. The
// copy test pairs the two by index, so a change of order must be made in both.
std::array<CWinElementProperty*, 9> Common(CWinObjData& object)
{
    return {&object.m_PropFont,  &object.m_PropFill,   &object.m_PropTouch,  &object.m_PropPen,   &object.m_PropVisible,
            &object.m_PropBlink, &object.m_PropMove_X, &object.m_PropMove_Y, &object.m_PropRotate};
}

// Returns the values held inside the aggregate's property objects, not the property objects
// themselves, so they compare directly with the screen object's members.
std::array<CWinElementProperty*, 9> Common(CObjectEdit& edit)
{
    return {&edit.m_Font.m_Value,  &edit.m_Fill.m_Value,  &edit.m_Touch.m_Value, &edit.m_Pen.m_Value,   &edit.m_Visible.m_Value,
            &edit.m_Blink.m_Value, &edit.m_MoveX.m_Value, &edit.m_MoveY.m_Value, &edit.m_Rotate.m_Value};
}

// One kind: its object, its aggregate, what it offers when new and when every
// property it supports is in use, and a change to every field of its own property.
struct KindCase {
    const char* name;
    // Gives a new object on each call, which lets a test hold a changed object next to an
    // untouched one.
    std::function<std::unique_ptr<CWinObjData>()> makeObject;
    std::function<std::unique_ptr<CObjectEdit>(CWinObjData*, SCEPointData*)> makeEdit;
    // The own property as stored in the screen object. ownObject and ownValue give its counterpart
    // in the aggregate: first the property object, which is looked up by address, then the value
    // inside it.
    std::function<CWinElementProperty&(CWinObjData&)> own;
    std::function<CKSProperties*(CObjectEdit&)> ownObject;
    std::function<CWinElementProperty&(CObjectEdit&)> ownValue;
    // Changes the own property of the screen object. It has to run before the aggregate is made,
    // because the aggregate takes its copy when it is constructed.
    std::function<void(CWinObjData&)> change;
    // The pages offered for an object just constructed, in the order of the sheet.
    Names fresh;
    // The same list once each enabled common property is in use. It must begin with "Own", because
    // a test drops the first entry to get the list without it.
    Names allUsed;
};

// Wraps one aggregate class in functions that know just the base classes, so a single loop can run
// through all kinds. The static casts inside are valid only while objects and aggregates come from
// the same KindCase; mixing two cases would be undefined behaviour.
template <class TEdit>
KindCase Kind(const char* name, std::function<void(typename TEdit::ObjectType&)> change, Names fresh, Names allUsed)
{
    using TObject = typename TEdit::ObjectType;
    // The values are listed without names, so they must follow the order of the members in
    // KindCase.
    return {name,
            [] { return std::unique_ptr<CWinObjData>(new TObject(10, 20)); },
            [](CWinObjData* object, SCEPointData* data) {
                // Null stands where the page tests pass their point information; no page is
                // created in this file.
                return std::unique_ptr<CObjectEdit>(new TEdit(static_cast<TObject*>(object), nullptr, data));
            },
            [](CWinObjData& object) -> CWinElementProperty& { return static_cast<TObject&>(object).*TEdit::OwnMember; },
            [](CObjectEdit& edit) -> CKSProperties* { return &static_cast<TEdit&>(edit).m_KindProp; },
            [](CObjectEdit& edit) -> CWinElementProperty& { return static_cast<TEdit&>(edit).m_KindProp.m_Value; },
            [change](CWinObjData& object) { change(static_cast<TObject&>(object)); },
            std::move(fresh),
            std::move(allUsed)};
}

// Changes a picture in several kinds of field, a text, a flag, numbers and one element of an
// array, so that a copy leaving one of them out is noticed.
void Image(CWinPropBitmap& image, const char* name)
{
    image.m_strImageName = name;
    image.m_bTrans = true;
    image.m_nBackgroundScale = 40;
    image.m_nWidth = 33;
    image.m_EditorValues[2] = 9;
}

// Built on the first call and shared by the tests afterwards. The reference is const, and the
// tests change only the objects they make from it.
const std::vector<KindCase>& Kinds()
{
    // The lists keep one order: own, font, fill, pen, touch, visible, blink, the two moves,
    // rotation. A kind leaves out what it does not offer but never changes the order.
    static const std::vector<KindCase> kinds = {
        Kind<CObjEditStaticText>("StaticText", [](auto& o) { o.m_PropStaticText.m_strText = "Pump 1"; },
                                 {"Own", "Font", "Fill"},
                                 {"Own", "Font", "Fill", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditPointInfo>("PointInfo",
                                [](auto& o) {
                                    o.m_PropPointInfo.m_strPointTag = "Flow";
                                    o.m_PropPointInfo.m_wWidth = 9;
                                    o.m_PropPointInfo.m_wPrecision = 2;
                                    o.m_PropPointInfo.m_bPasswordField = 1;
                                    o.m_PropPointInfo.m_nDisplayKind = 2;
                                },
                                {"Own", "Font", "Fill"},
                                {"Own", "Font", "Fill", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditBitmap>("Bitmap", [](auto& o) { Image(o.m_PropBitmap, "Logo"); }, {"Own"},
                             {"Own", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditDyn2Bitmap>("Dyn2Bitmap",
                                 [](auto& o) {
                                     o.m_PropDyn2Bitmap.m_strPointTag = "Valve";
                                     // The second of the two pictures, so a copy that handles just
                                     // the first one fails.
                                     Image(o.m_PropDyn2Bitmap.m_Bitmaps[1], "Open");
                                 },
                                 {"Own"}, {"Own", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditDyn16Bitmap>("Dyn16Bitmap",
                                  [](auto& o) {
                                      o.m_PropDyn16Bitmap.m_nHeight = 48;
                                      // The last of the sixteen pictures, which shows that the
                                      // copy runs to the end of the array.
                                      Image(o.m_PropDyn16Bitmap.m_Bitmaps[15], "Last");
                                  },
                                  {"Own"}, {"Own", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditThumbnail>("Thumbnail", [](auto& o) { o.m_PropThumbnail.m_strPageName = "Overview"; }, {"Own"},
                                {"Own", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditWebBrowser>("WebBrowser", [](auto& o) { o.m_PropWebBrowser.m_strText = "http://plant"; }, {"Own"},
                                 {"Own"}),
        Kind<CObjEditTrend>("Trend",
                            [](auto& o) {
                                o.m_PropTrend.m_strTrendPoint = "Level";
                                o.m_PropTrend.m_strResetPoint = "Reset";
                                o.m_PropTrend.m_nInterval = 300;
                                o.m_PropTrend.m_dwDynamicScale = 1;
                            },
                            {"Own", "Pen"}, {"Own", "Fill", "Pen", "Touch", "Visible", "Blink"}),
        Kind<CObjEditMeter>("Meter", [](auto& o) { o.m_PropMeter.m_strPointTag = "Speed"; }, {"Own", "Font"},
                            {"Own", "Font", "Touch", "Visible", "MoveX", "MoveY"}),
        Kind<CObjEditButton>("Button",
                             [](auto& o) {
                                 // A new button already offers Touch, unlike the other kinds here,
                                 // whose Touch page appears once the property is in use.
                                 o.m_PropButton.m_strText = "Start";
                                 o.m_PropButton.m_wBevelSize = 2;
                                 o.m_PropButton.m_ColourBusy = 0x123456;
                                 o.m_PropButton.m_bBusyColour = true;
                             },
                             {"Own", "Touch"}, {"Own", "Font", "Fill", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditAlarm>("Alarm",
                            [](auto& o) {
                                o.m_PropAlarm.m_flSize = 1.5f;
                                o.m_PropAlarm.m_bShowEvents = true;
                            },
                            {"Own", "Font"}, {"Own", "Font", "Fill", "Pen", "Touch", "Visible", "Blink"}),
        Kind<CObjEditBarGraph>("BarGraph",
                               [](auto& o) {
                                   o.m_PropBarGraph.m_nBarStyle = 5;
                                   o.m_PropBarGraph.m_strPointTag = "Tank";
                               },
                               {"Own"}, {"Own", "Fill", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditShape>("Shape",
                            [](auto& o) {
                                // Adds the nodes (0, 5), (10, 4) and (20, 3). They all differ, so
                                // a lost or swapped node changes the fingerprint.
                                for (int i = 0; i < 3; ++i)
                                    o.m_PropShape.AddNode(i * 10, 5 - i);
                            },
                            {"Own", "Fill"}, {"Own", "Fill", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY", "Rotate"}),
        Kind<CObjEditLine>("Line",
                           [](auto& o) {
                               o.m_PropLine.AddNode(1, 2);
                               o.m_PropLine.AddNode(30, 40);
                           },
                           {"Own", "Pen"}, {"Own", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY", "Rotate"}),
        Kind<CObjEditRect>("Rect", [](auto& o) { o.m_PropRect.m_wRadius = 6; }, {"Own"},
                           {"Own", "Fill", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY", "Rotate"}),
        Kind<CObjEditArc>("Arc", [](auto& o) { o.m_PropArc.m_nArcType = 3; }, {"Own"},
                          {"Own", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
        Kind<CObjEditEllipse>("Ellipse", [](auto& o) { o.m_PropEllipse.m_wHeight = 12; }, {"Own"},
                              {"Own", "Fill", "Pen", "Touch", "Visible", "Blink", "MoveX", "MoveY"}),
    };
    return kinds;
}

// Collects the offered property objects into a new array on each call and returns their names. The
// array holds pointers into the aggregate, so they are turned into names while it is alive.
Names Pinable(CObjectEdit& edit, CKSProperties* own)
{
    CKSPropertiesArray array;
    edit.AddPinable(&array);
    return NamesOf(array, edit, own);
}

class ObjectEditTest : public ::testing::Test {
protected:
    // Each aggregate gets a pointer to this. As a member of the fixture it outlives the aggregates
    // made inside a test.
    SCEPointData m_context;
};

// Makes three aggregates from one object: as constructed, with the enabled common properties in
// use, and with the own property switched off.
TEST_F(ObjectEditTest, EachKindOffersWhatItUsesInTheSheetsOrder)
{
    // Guards the table itself: a kind dropped from it would otherwise just go untested.
    ASSERT_EQ(Kinds().size(), 17u);
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<CWinObjData> object = kind.makeObject();
        {
            // The aggregate copies the flags when it is made, so changes to the object below call
            // for a new one. The block ends this one first.
            auto edit = kind.makeEdit(object.get(), &m_context);
            EXPECT_EQ(Pinable(*edit, kind.ownObject(*edit)), kind.fresh);
        }
        for (CWinElementProperty* property : Common(*object)) {
            // A property that is not enabled stays unused, so the second list shows what the kind
            // really supports.
            if (property->m_bEnabled)
                property->m_bUsed = true;
        }
        {
            auto edit = kind.makeEdit(object.get(), &m_context);
            EXPECT_EQ(Pinable(*edit, kind.ownObject(*edit)), kind.allUsed);
        }
        // Without its own property in use, only the common ones are offered.
        kind.own(*object).m_bUsed = false;
        auto edit = kind.makeEdit(object.get(), &m_context);
        // The expected list without its first entry, which is "Own". For the web browser nothing
        // is left, so an empty array is expected.
        Names rest(kind.allUsed.begin() + 1, kind.allUsed.end());
        EXPECT_EQ(Pinable(*edit, kind.ownObject(*edit)), rest);
    }
}

// Every field of the kind's own property reaches the aggregate, flags and node
// lists included, and goes back whole when the editor copies it into the object.
TEST_F(ObjectEditTest, TheKindsOwnPropertyIsCopiedWhole)
{
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<CWinObjData> object = kind.makeObject();
        kind.change(*object);
        // Taken from the object before the aggregate exists, so it is the state that the
        // constructor had to copy.
        const std::string stored = ValueFingerprint(kind.own(*object));
        auto edit = kind.makeEdit(object.get(), &m_context);
        EXPECT_EQ(ValueFingerprint(kind.ownValue(*edit)), stored);
        // If change touched nothing that the fingerprint covers, the comparison above would pass
        // on default values alone. The object made for this check lives until the fingerprint has
        // been taken.
        EXPECT_NE(ValueFingerprint(kind.own(*kind.makeObject())), stored);  // the change is visible
    }
}

// What each common property holds, far from its defaults.
void FillCommon(CWinObjData& object)
{
    object.m_PropFont.m_strFaceName = "Courier New";
    object.m_PropFont.m_nHeight = 28;
    object.m_PropFont.m_bUnderline = true;
    object.m_PropFill.m_strPointTag = "Colour";
    object.m_PropFill.m_bAnalogue = true;
    object.m_PropFill.m_nRef = 3;
    // Index 2 is the last of the three references set above, so a copy that stops early is noticed
    // here.
    object.m_PropFill.m_Values[2] = 7.5f;
    object.m_PropFill.m_ColourRefs[2] = 0x00FF00;
    object.m_PropTouch.m_TouchItems[0].m_pKeyOperation =
        new CFNDriveValue(COperationObj::eDriveValue, CFunctionKey::eF1, "Pump", 5.0f, 1.0f);
    // A slot takes its item's code from its operation when it is assigned.
    const CWinPropTouch touch(object.m_PropTouch);
    // Assigned from a separate copy, so this is a real assignment from another object and not from
    // itself.
    object.m_PropTouch = touch;
    object.m_PropPen.m_Colour = 0x0000FF;
    object.m_PropPen.m_nThickness = 3;
    object.m_PropPen.m_nStyle = 2;
    object.m_PropVisible.m_strPointTag = "Shown";
    object.m_PropVisible.m_nType = 4;
    object.m_PropVisible.m_LowLimit = -2.5f;
    object.m_PropBlink.m_strPointTag = "Alarm";
    object.m_PropBlink.m_nType = 2;
    object.m_PropBlink.m_HighLimit = 90.0f;
    object.m_PropMove_X.m_strPointTag = "X";
    object.m_PropMove_X.m_Movement = 100;
    object.m_PropMove_Y.m_strPointTag = "Y";
    object.m_PropMove_Y.m_bCropHigh = true;
    object.m_PropRotate.m_strPointTag = "Angle";
    object.m_PropRotate.m_Angle = 45.0f;
    object.m_PropRotate.m_bClockwise = true;
    // The used flag follows the enabled one, while the spare flag is set on all nine, so that the
    // flags in the common base are far from their defaults as well.
    for (CWinElementProperty* property : Common(object)) {
        property->m_bUsed = property->m_bEnabled;
        property->m_bSpare = true;
    }
}

// The assignment of the properties' common base copies only kind and flags: the
// aggregate must carry every field of every enabled common property both ways.
TEST_F(ObjectEditTest, EnabledCommonPropertiesTravelWholeBothWays)
{
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<CWinObjData> object = kind.makeObject();
        // Must come before makeEdit, whose constructor takes the copies.
        FillCommon(*object);
        auto edit = kind.makeEdit(object.get(), &m_context);
        // The values go into a second object that still has its defaults. Written back to the
        // first one, they would be equal even if CopyToProps did nothing.
        std::unique_ptr<CWinObjData> fresh = kind.makeObject();
        edit->CopyToProps(fresh.get());
        // The three lists run in parallel: index 0 is the font and index 3 the pen in each of
        // them.
        const auto source = Common(*object);
        const auto copied = Common(*edit);
        const auto target = Common(*fresh);
        for (size_t i = 0; i < source.size(); ++i) {
            SCOPED_TRACE(i);
            // Properties that are not enabled stay behind in both directions, so comparing them
            // would fail. The next test covers them.
            if (!source[i]->m_bEnabled)
                continue;
            // The first comparison checks the way from the object into the aggregate, the second
            // the way on into the new object. If only the second one fails, the loss is in
            // CopyToProps.
            EXPECT_EQ(ValueFingerprint(*copied[i]), ValueFingerprint(*source[i]));
            EXPECT_EQ(ValueFingerprint(*target[i]), ValueFingerprint(*source[i]));
        }
    }
}

// Sets values in properties the kind does not offer and checks both directions: they must neither
// enter the aggregate nor be overwritten from it.
TEST_F(ObjectEditTest, APropertyNotEnabledIsNeverCopied)
{
    CWinObjStaticText object;  // offers neither a pen nor a rotation
    // The rest of the test means something only if this kind offers neither property, so it stops
    // here if that ever changes.
    ASSERT_FALSE(object.IsEnabledPen());
    ASSERT_FALSE(object.IsEnabledRotate());
    object.m_PropPen.m_nThickness = 7;
    // Even a pen marked as used must be left out: enabled decides about copying, used does not.
    object.m_PropPen.m_bUsed = true;
    object.m_PropRotate.m_strPointTag = "Angle";
    CObjEditStaticText edit(&object, nullptr, &m_context);
    // The aggregate's pen must still equal a newly constructed one, so neither the thickness of 7
    // nor the used flag has come across.
    EXPECT_EQ(ValueFingerprint(edit.m_Pen.m_Value), ValueFingerprint(*std::make_unique<CWinPropPen>()));
    EXPECT_EQ(edit.m_Rotate.m_Value.m_strPointTag, "");
    // Now the way back: the aggregate holds 9 and "Other", while the object must keep its 7 and
    // "Angle".
    edit.m_Pen.m_Value.m_nThickness = 9;
    edit.m_Rotate.m_Value.m_strPointTag = "Other";
    // With this flag set, only a decision based on the object's own flag leaves the rotation
    // alone.
    edit.m_Rotate.m_Value.m_bEnabled = true;  // whatever the member holds
    edit.CopyToProps(&object);
    EXPECT_EQ(object.m_PropPen.m_nThickness, 7);
    EXPECT_EQ(object.m_PropRotate.m_strPointTag, "Angle");
    // The enabled flag itself must not travel back either, or the object would start to offer a
    // rotation.
    EXPECT_FALSE(object.m_PropRotate.m_bEnabled);
}

// Enabled and used have separate effects: enabled decides whether a property is copied, used
// whether it gets a page.
TEST_F(ObjectEditTest, AnEnabledUnusedPropertyIsCopiedButGetsNoPage)
{
    CWinObjStaticText object;
    ASSERT_TRUE(object.IsEnabledVisible());
    // The used flag is left alone here and is false, as the checks on the aggregate confirm.
    object.m_PropVisible.m_strPointTag = "Door";
    object.m_PropVisible.m_nType = 1;
    CObjEditStaticText edit(&object, nullptr, &m_context);
    EXPECT_EQ(edit.m_Visible.m_Value.m_strPointTag, "Door");
    EXPECT_TRUE(edit.m_Visible.m_Value.m_bEnabled);
    EXPECT_FALSE(edit.m_Visible.m_Value.m_bUsed);
    // The same list as for a new object: "Visible" is missing although its values were copied.
    EXPECT_EQ(Pinable(edit, &edit.m_KindProp), (Names{"Own", "Font", "Fill"}));
    edit.m_Visible.m_Value.m_strPointTag = "Gate";
    edit.CopyToProps(&object);
    // A change to a property without a page is still written back, and writing it does not mark
    // the property as used.
    EXPECT_EQ(object.m_PropVisible.m_strPointTag, "Gate");
    EXPECT_FALSE(object.IsUsedVisible());
}

// "DEL" clears the used flag of the edited value; written back, the object keeps
// the font offered but no longer uses it, and the next sheet leaves its page out.
TEST_F(ObjectEditTest, ADeletedPropertyStaysOfferedAndLeavesTheNextSheet)
{
    CWinObjButton object;
    object.m_PropFont.m_bUsed = true;
    object.m_PropFont.m_strFaceName = "Arial";
    CObjEditButton edit(&object, nullptr, &m_context);
    // The font takes its place between the own page and Touch, as the sheet's order demands,
    // although it was switched on later.
    EXPECT_EQ(Pinable(edit, &edit.m_KindProp), (Names{"Own", "Font", "Touch"}));
    // Clears the flag in the aggregate only; the object learns of it through CopyToProps.
    edit.m_Font.m_Value.m_bUsed = false;
    edit.CopyToProps(&object);
    EXPECT_TRUE(object.IsEnabledFont());
    EXPECT_FALSE(object.IsUsedFont());
    // A second aggregate, made after the write, reads the flags as the next opening of the sheet
    // would.
    CObjEditButton next(&object, nullptr, &m_context);
    EXPECT_EQ(Pinable(next, &next.m_KindProp), (Names{"Own", "Touch"}));
}

// Also checks that PutProperties only changes which object the aggregate points to, and what a
// bare CScreenObject answers to Init.
TEST_F(ObjectEditTest, TheAggregatesPenOffersNeitherNoLineNor3D)
{
    CWinObjLine object;
    CObjEditLine edit(&object, nullptr, &m_context);
    EXPECT_FALSE(edit.m_Pen.m_bOfferNoLine);
    EXPECT_FALSE(edit.m_Pen.m_bAllow3D);
    CWinObjStaticText other;
    CObjEditStaticText text(&other, nullptr, &m_context);
    CWinObjStaticText moved;
    moved.m_PropStaticText.m_strText = "Moved";
    // Replaces the object pointer and leaves the values already held in the aggregate as they
    // were, so its text is still the one copied from the first object.
    text.PutProperties(&moved);
    EXPECT_EQ(text.m_pObject, &moved);
    EXPECT_NE(text.m_KindProp.m_Value.m_strText, "Moved");  // pointing is not copying
    CScreenObject placeholder(nullptr);
    // A screen object constructed with a null pointer must accept the call and answer 0.
    EXPECT_EQ(placeholder.Init(1), 0);
}

}  // namespace
