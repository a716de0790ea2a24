// Every object kind's sheet, opened from its editing aggregate and closed with OK
// and no change, writes back exactly the bytes the object had; and a picture of
// each of its pages at the sheet's own size.
#include "PageTestSupport.h"

#include "propertyeditors/ObjectEdit.h"

#include <QTabWidget>

namespace {

using kstest::Find;

// Stores the object into a memory file and returns the raw bytes. The string is built with an
// explicit length, so zero bytes inside the data count in the comparison and do not end it early.
template <class Object>
std::string Archived(Object& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    // Closing flushes the archive's own buffer into the file. Read before that, the file could
    // lack the last bytes written.
    ar.Close();
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength()));
}

// Every common property the kind offers in use, with a point where it names one.
void UseEverything(CWinObjData& object)
{
    // The used flag follows the enabled flag, so a property the kind does not offer is left unused
    // instead of being forced on.
    for (CWinElementProperty* p : std::initializer_list<CWinElementProperty*>{
             &object.m_PropFont, &object.m_PropFill, &object.m_PropTouch, &object.m_PropPen, &object.m_PropVisible,
             &object.m_PropBlink, &object.m_PropMove_X, &object.m_PropMove_Y, &object.m_PropRotate})
        p->m_bUsed = p->m_bEnabled;
    object.m_PropVisible.m_strPointTag = "Pump";
    object.m_PropVisible.m_nType = 1;
    object.m_PropBlink.m_strPointTag = "Level";
    object.m_PropBlink.m_nType = 3;
    object.m_PropBlink.m_SetPoint = 2.5f;
    object.m_PropMove_X.m_strPointTag = "Level";
    object.m_PropMove_X.m_BasePos = 10;
    object.m_PropMove_X.m_Movement = 30;
    object.m_PropMove_Y.m_strPointTag = "Level";
    object.m_PropRotate.m_strPointTag = "Level";
    object.m_PropRotate.m_Angle = 45;
    object.m_PropFill.m_bDynamic = true;
    object.m_PropFill.m_strPointTag = "Level";
    object.m_PropFill.m_bAnalogue = true;
    // With three references in use, indices 1 and 2 get values here and index 0 keeps what the
    // constructor gave it.
    object.m_PropFill.m_nRef = 3;
    object.m_PropFill.m_Values[1] = 40;
    object.m_PropFill.m_Values[2] = 100;
    object.m_PropFill.m_ColourRefs[2] = 0xFF;
    object.m_PropPen.m_nThickness = 1;
}

class UnchangedObjectTest : public PageTest {
protected:
    // The round trip for one kind. It archives the prepared object, builds the aggregate and its
    // sheet, closes the sheet with OK, copies everything back and archives again. Edit supplies
    // both the object type and, through OwnMember, the pointer to the kind's own property, so a
    // new kind needs just one more call.
    template <class Edit>
    void Check(const char* name, std::function<void(typename Edit::ObjectType&)> prepare)
    {
        SCOPED_TRACE(name);
        typename Edit::ObjectType object;
        UseEverything(object);
        (object.*Edit::OwnMember).m_bUsed = true;
        // Runs after UseEverything, so a kind can replace the common settings as well as fill in
        // its own property.
        prepare(object);
        // Taken before the aggregate exists, so a change made by its constructor, by page creation
        // or by OK shows up as a difference.
        const std::string before = Archived(object);
        Edit edit(&object, &m_info, &m_context);
        CKSPropertiesArray array;
        edit.AddPinable(&array);
        // A failed ASSERT leaves this function only; the calling test goes on with the next kind.
        ASSERT_GE(array.GetSize(), 1);
        CKSSheet sheet(0, name);
        for (INT_PTR i = 0; i < array.GetSize(); ++i)
            sheet.AddPage(array[i]->CreatePage());
        // The handler has to be registered before DoModal, which does not return until the sheet
        // is closed. Its captures by reference stay valid because DoModal runs inside this same
        // function.
        kstest::WhenModal([&](QWidget* w) {
            auto* tabs = Find<QTabWidget>(w, "Pages");
            for (int i = 0; i < tabs->count(); ++i) {
                // Each page is brought to the front before its picture is taken, which also means
                // each one has been shown by the time OK is clicked. The pictures are numbered
                // from zero, such as button_0 for the first page.
                tabs->setCurrentIndex(i);
                Shoot(w, QString("%1_%2").arg(name).arg(i));
            }
            tabs->setCurrentIndex(0);
            // The button is found by its command number as text: IDOK is 1.
            kstest::Click(w, "1");
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        // The kind's own value is copied back by hand, as a separate step beside CopyToProps; both
        // must be done before the object is archived again.
        CopyPropValue(object.*Edit::OwnMember, edit.m_KindProp.m_Value);
        edit.CopyToProps(&object);
        EXPECT_EQ(Archived(object), before);
        // m_ui belongs to the fixture, which all the Check calls of one test share.
        EXPECT_TRUE(m_ui.Texts().empty());
    }
};

TEST_F(UnchangedObjectTest, OkWithNoChangeKeepsEveryKindsBytes)
{
    Check<CObjEditStaticText>("static_text", [](CWinObjStaticText& o) { o.m_PropStaticText.m_strText = "Tank 1"; });
    Check<CObjEditPointInfo>("point_info", [](CWinObjPointInfo& o) {
        o.m_PropPointInfo.m_strPointTag = "Level";
        o.m_PropPointInfo.m_wWidth = 7;
        o.m_PropPointInfo.m_wPrecision = 2;
    });
    Check<CObjEditButton>("button", [](CWinObjButton& o) {
        o.m_PropButton.m_strText = "Start";
        o.m_PropButton.m_wWidth = 100;
        o.m_PropButton.m_bBusyColour = true;
        // Touch actions as the Touch page builds them (key 999), one value that
        // "%.7g" would round, one more in a slot the page does not show first.
        const auto touchKey = static_cast<CFunctionKey::EKey>(999);
        // The nearest float to 1.0000001 is about 1.00000012, which seven digits print as 1. An
        // operation rebuilt from such a text would hold exactly 1 and the bytes would differ.
        o.m_PropTouch.m_TouchItems[0].m_pKeyOperation =
            new CFNDriveValue(COperationObj::eDriveValue, touchKey, "Level", 1.0000001f);
        o.m_PropTouch.m_TouchItems[2].m_pKeyOperation = new CFNGotoScreen(touchKey, "Main");
    });
    Check<CObjEditBitmap>("image", [](CWinObjBitmap& o) {
        o.m_PropBitmap.m_strImageName = "Logo";
        o.m_PropBitmap.m_nBackgroundScale = 100;
        o.m_PropBitmap.m_dwOption = 3;
    });
    Check<CObjEditDyn2Bitmap>("two_state", [](CWinObjDyn2Bitmap& o) {
        o.m_PropDyn2Bitmap.m_strPointTag = "Pump";
        o.m_PropDyn2Bitmap.m_Bitmaps[0].m_strImageName = "On";
        o.m_PropDyn2Bitmap.m_Bitmaps[1].m_strImageName = "Off";
    });
    Check<CObjEditDyn16Bitmap>("sixteen_state", [](CWinObjDyn16Bitmap& o) {
        o.m_PropDyn16Bitmap.m_strPointTag = "Count";
        o.m_PropDyn16Bitmap.m_Bitmaps[3].m_strImageName = "Three";
    });
    Check<CObjEditThumbnail>("thumbnail", [](CWinObjThumbnail& o) { o.m_PropThumbnail.m_strPageName = "Main"; });
    // Nothing is prepared here, so the own property goes through with its constructed values and
    // just the common ones are filled.
    Check<CObjEditWebBrowser>("web_browser", [](CWinObjWebBrowser&) {});
    Check<CObjEditTrend>("trend", [](CWinObjTrend& o) {
        o.m_PropTrend.m_strTrendPoint = "Level";
        o.m_PropTrend.m_nInterval = 7200;
        o.m_PropTrend.m_nSampleRate = 120;
        o.m_PropTrend.m_strTimeTag = "SYS__CK_MINUTES";
    });
    Check<CObjEditMeter>("meter", [](CWinObjMeter&) {});
    Check<CObjEditAlarm>("log", [](CWinObjAlarm& o) {
        // 0.6 has no exact binary form, so a page that shows it as text must still give back the
        // same bits.
        o.m_PropAlarm.m_flSize = 0.6f;
        o.m_PropAlarm.m_bShowEvents = true;
        o.m_PropAlarm.m_bShowTag = o.m_PropAlarm.m_bShowStatus = o.m_PropAlarm.m_bShowValue = false;
    });
    Check<CObjEditBarGraph>("bar_graph", [](CWinObjBarGraph& o) {
        o.m_PropBarGraph.m_strPointTag = "Level";
        o.m_PropBarGraph.m_nBarStyle = 7;
        o.m_PropBarGraph.m_wWidth = 40;
        o.m_PropBarGraph.m_wHeight = 120;
        o.m_PropBarGraph.m_w3DDepth = 4;
    });
    Check<CObjEditShape>("shape", [](CWinObjShape& o) {
        // The count is set directly instead of through AddNode, so it must match the nodes filled:
        // index 0 keeps its constructed value, 1 and 2 are set below.
        o.m_PropShape.m_wNumNodes = 3;
        o.m_PropShape.m_Nodes[1] = {5.f, 7.f};
        o.m_PropShape.m_Nodes[2] = {-5.f, 70.f};
    });
    Check<CObjEditLine>("line", [](CWinObjLine& o) {
        o.m_PropLine.m_wNumNodes = 2;
        o.m_PropLine.m_Nodes[1] = {50.f, 60.f};
    });
    Check<CObjEditRect>("rectangle", [](CWinObjRect& o) { o.m_PropRect.m_wRadius = 12; });
    Check<CObjEditEllipse>("ellipse", [](CWinObjEllipse& o) { o.m_PropEllipse.m_wWidth = 33; });
    Check<CObjEditArc>("arc", [](CWinObjArc& o) { o.m_PropArc.m_nArcType = 3; });
}

// Edits made on the pages reach the screen object through the aggregate.
TEST_F(UnchangedObjectTest, EditsReachTheObjectThroughTheAggregate)
{
    CWinObjRect rect;
    UseEverything(rect);
    rect.m_PropRect.m_bUsed = true;
    // Takes back the dynamic fill that UseEverything set up, so that the point and the flags
    // checked at the end come from the page.
    rect.m_PropFill.m_bDynamic = false;
    rect.m_PropFill.m_strPointTag.Empty();
    rect.m_PropFill.m_nRef = 0;
    rect.m_PropFill.m_bAnalogue = false;
    CObjEditRect edit(&rect, &m_info, &m_context);
    CKSPropertiesArray array;
    edit.AddPinable(&array);
    CKSSheet sheet(0, "Rectangle");
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        sheet.AddPage(array[i]->CreatePage());
    kstest::WhenModal([&](QWidget* w) {
        auto* tabs = Find<QTabWidget>(w, "Pages");
        Type(tabs->widget(0), 23136, "40");
        Type(tabs->widget(0), 1122, "90");
        kstest::Click(tabs->widget(1), "1088");  // the colour follows a point
        Type(tabs->widget(1), 1089, "Pump");
        emit Find<QLineEdit>(tabs->widget(1), "1089")->editingFinished();  // the tag edit loses the focus
        // Index 5 follows from the sheet's order for a rectangle with everything in use: own,
        // fill, pen, touch, visible, blink.
        Type(tabs->widget(5), 1124, "Level");  // Blink
        kstest::Click(w, "1");
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    CopyPropValue(rect.m_PropRect, edit.m_KindProp.m_Value);
    edit.CopyToProps(&rect);
    // 40 was typed but 32 must arrive, so a larger radius is brought down on the way. The width of
    // 90 arrives as typed.
    EXPECT_EQ(rect.m_PropRect.m_wRadius, 32);
    EXPECT_EQ(rect.m_PropRect.m_wWidth, 90);
    EXPECT_TRUE(rect.m_PropFill.m_bDynamic);
    EXPECT_EQ(rect.m_PropFill.m_strPointTag, "Pump");
    // The test sets this flag nowhere itself; it is expected once the fill names "Pump".
    EXPECT_TRUE(rect.m_PropFill.m_bDigital2);
    // UseEverything had already stored this tag and type 3, so typing the same tag again must
    // leave the type as it was.
    EXPECT_EQ(rect.m_PropBlink.m_strPointTag, "Level");
    EXPECT_EQ(rect.m_PropBlink.m_nType, 3);  // "=" for a numeric point
}

}  // namespace
