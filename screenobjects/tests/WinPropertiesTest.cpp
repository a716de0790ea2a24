// Properties of graphic objects: the base part's flags and bytes, each class's
// packed bytes and sizes, the defaults that older archives load with, round
// trips through both forms, unresolved references and the node table's limit.
#include "ScreenTestSupport.h"
#include "screenobjects/WinObjData.h"
#include "toolmere/ObjectUtils.h"

#include <cmath>
#include <functional>

using namespace screentest;

namespace {

using EPropType = CWinElementProperty::EPropType;

// With no owner and no callback, references are packed without being resolved. That is enough for
// tests that look only at sizes and plain fields.
Bytes PackProp(CWinElementProperty& prop, CKSRecord* owner = nullptr, PackCallback callback = nullptr,
               void* context = nullptr)
{
    CMemFile file;
    prop.Pack(owner, file, callback, context);
    return FileBytes(file);
}

// Reads `bytes` into `prop`; `consumed` gets the bytes read.
bool UnPackProp(CWinElementProperty& prop, const Bytes& bytes, ULONGLONG* consumed = nullptr,
                CKSRecord* owner = nullptr, PackCallback callback = nullptr, void* context = nullptr)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    const bool result = prop.UnPack(owner, file, callback, context);
    // The position is taken whether or not UnPack succeeded, because several tests check that a
    // refused property was still read to its end. If UnPack throws, the variable keeps its old
    // value.
    if (consumed)
        *consumed = file.GetPosition();
    return result;
}

// The property's own Serialize (no class header), as the object archives it.
Bytes ArchiveProp(CWinElementProperty& prop)
{
    CByteArray bytes;
    EXPECT_TRUE(PackObject(&prop, &bytes));
    return Bytes(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

// Loads over whatever the property already holds. The tests for older archives depend on that:
// they set a field first and then check that loading resets it.
void LoadProp(CWinElementProperty& prop, const Bytes& bytes)
{
    CByteArray data;
    data.SetSize(static_cast<INT_PTR>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data.GetData());
    EXPECT_TRUE(UnpackObject(&prop, &data));
}

// The archive of a used property's base part with the given object version.
Bytes ArchiveBase(DWORD version, EPropType type)
{
    // Five double words make 20 bytes: version, type and three flags. The field sizes and offsets
    // in the archive tests count from there.
    Bytes bytes;
    AppendDword(bytes, version);
    AppendDword(bytes, static_cast<DWORD>(type));
    AppendDword(bytes, 1);  // used
    AppendDword(bytes, 0);  // required
    AppendDword(bytes, 1);  // enabled
    return bytes;
}

// The packed counterpart is only 5 bytes: one byte for each flag, then the type as a word. It has
// no version, and the type comes last instead of before the flags.
Bytes UsedBase(EPropType type, BYTE required = 0, BYTE enabled = 1)
{
    Bytes bytes{1, required, enabled};
    AppendWord(bytes, static_cast<WORD>(type));
    return bytes;
}

TEST(WinPropertiesTest, BasePartFlagsAndBytes)
{
    CWinPropMeter meter;
    // An unused property packs to a single 0, without type or data. The reader can therefore tell
    // from the first byte alone whether anything follows.
    EXPECT_EQ(PackProp(meter), (Bytes{0}));
    meter.m_bUsed = true;
    meter.m_bEnabled = true;
    EXPECT_EQ(PackProp(meter), (Bytes{1, 0, 1, 6, 0}));

    CWinPropFont font;
    font.MakeRequired();
    EXPECT_TRUE(font.m_bRequired && font.m_bUsed && font.m_bEnabled);

    CWinElementProperty base;
    EXPECT_EQ(base.m_PropType, EPropType::Visible);
    ULONGLONG consumed = 0;
    // The flag byte 2 counts as set, so anything but 0 means used. The type is taken from the data
    // too: the word 5 turns the default Visible into Trend.
    EXPECT_TRUE(UnPackProp(base, {2, 1, 0, 5, 0}, &consumed));
    EXPECT_EQ(consumed, 5u);
    EXPECT_TRUE(base.m_bUsed && base.m_bRequired && !base.m_bEnabled);
    EXPECT_EQ(base.m_PropType, EPropType::Trend);

    // A property that is not used reads one byte and nothing of its data.
    CWinPropFill fill;
    EXPECT_TRUE(UnPackProp(fill, {0, 0xAA, 0xBB}, &consumed));
    EXPECT_EQ(consumed, 1u);
}

TEST(WinPropertiesTest, DumpStartsWithTheBaseLines)
{
    CWinPropFont font;
    CStringArray lines;
    font.DumpData(lines);
    // The whole list is compared, so the wording, the order and the quotes are all fixed. The
    // object tests pick the type number out of the first line by its position.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Property Type='13'", "Used='0'", "Required='0'",
                                                      "Enableded='0'", "Face Name=''", "Height='0'", "Bold='0'",
                                                      "Italic='0'", "Underline='0'"}));
    CWinPropAlarm alarm;
    lines.RemoveAll();
    alarm.DumpData(lines);
    // The alarm property is the exception: its dump begins with its own size field, printed with
    // six decimals, and not with the type line.
    EXPECT_EQ(Lines(lines).front(), "m_flSize=0.500000");
    EXPECT_EQ(lines.GetSize(), 8);
}

// Separates what assignment copies from what it leaves alone: flags, quality and values go across,
// but the version the target was loaded with stays.
TEST(WinPropertiesTest, AssignmentCopiesFlagsAndQualityButNotTheVersion)
{
    CWinPropPen source;
    source.MakeRequired();
    source.m_Quality = RuntimeQuality::LastKnown;
    source.m_bSpare = true;
    source.m_Colour = 0x123456;
    CWinPropPen target;
    // The lambda runs on the spot and builds a version 1 pen: the base part and three fields, with
    // no 3D colour or 3D flag.
    LoadProp(target, [] {
        Bytes bytes = ArchiveBase(1, EPropType::Pen);
        for (DWORD value : {0u, 0u, 1u})
            AppendDword(bytes, value);
        return bytes;
    }());
    // The precondition for the last check on this property: only a target known to hold version 1
    // can show that assignment left the version alone.
    ASSERT_EQ(target.GetLoadedVersion(), 1);
    target = source;
    EXPECT_TRUE(target.m_bRequired && target.m_bSpare);
    EXPECT_EQ(target.GetQuality(), RuntimeQuality::LastKnown);
    EXPECT_EQ(target.m_Colour, 0x123456u);
    EXPECT_EQ(target.GetLoadedVersion(), 1);

    // The meter's point name lives in memory only.
    CWinPropMeter meter;
    meter.MakeRequired();
    CString name("Speed");
    meter.SetPointTag(&name, 0);
    CWinPropMeter copy;
    copy = meter;
    // Filled beforehand so that the empty result must have been written by GetPointTag and cannot
    // be a string that was simply left untouched.
    CString read("x");
    copy.GetPointTag(&read, 0);
    EXPECT_EQ(read, "");
    CWinPropMeter loaded;
    LoadProp(loaded, ArchiveProp(meter));
    loaded.GetPointTag(&read, 0);
    EXPECT_EQ(read, "");
    EXPECT_TRUE(loaded.m_bUsed);

    CWinPropFont font;
    read = "x";
    // A font has no point, yet the call still empties the caller's string. No caller is left with
    // a stale name.
    font.GetPointTag(&read, 0);
    EXPECT_EQ(read, "");
}

// Fixes sizes and offsets of the common properties' packed bytes, with values chosen to show where
// a field is narrowed on the way out and comes back different.
TEST(WinPropertiesTest, CommonPropertiesPackToTheirBytes)
{
    CWinPropFill fill;
    fill.m_bUsed = fill.m_bEnabled = true;
    Resolver resolver;
    const Bytes fillBytes = PackProp(fill, nullptr, &Resolver::Callback, &resolver);
    EXPECT_EQ(fillBytes.size(), 163u);
    // The fill is not dynamic, so neither packing nor reading asks the callback for a point. Its
    // six reference bytes at offset 25 are still written, as zeros, which keeps the layout the
    // same for both sorts of fill.
    EXPECT_TRUE(resolver.calls.empty());
    EXPECT_EQ(Bytes(fillBytes.begin() + 25, fillBytes.begin() + 31), Bytes(6, 0));
    CWinPropFill readFill;
    EXPECT_TRUE(UnPackProp(readFill, fillBytes, nullptr, nullptr, &Resolver::Callback, &resolver));
    EXPECT_TRUE(resolver.calls.empty());
    EXPECT_EQ(readFill.m_ColourD, 0xC0C000u);

    CWinPropPen pen;
    pen.m_bUsed = pen.m_bEnabled = true;
    pen.m_nStyle = 2;
    pen.m_bAllow3D = true;
    Bytes penBytes = UsedBase(EPropType::Pen);
    for (DWORD value : {0xFFFFFFu, 2u, 1u, 0xFFFFFFu})
        AppendDword(penBytes, value);
    // The 3D flag takes one byte here, against four in the archive. The total is 5 for the base
    // part, 16 for the four double words and 1 for the flag, 22 in all.
    Append(penBytes, {1});
    EXPECT_EQ(PackProp(pen), penBytes);
    EXPECT_EQ(penBytes.size(), 22u);

    CWinPropMove_X move;
    move.m_bUsed = move.m_bEnabled = true;
    move.m_Movement = 100;
    move.m_BasePos = -2;
    const Bytes moveBytes = PackProp(move);
    // Asserted because the slices below would run past a shorter result. The terms are the base
    // part, the point reference, 8 bytes, the base position, the movement and two final bytes.
    ASSERT_EQ(moveBytes.size(), 5u + 6 + 8 + 2 + 4 + 2);
    // The base position is packed as a 16-bit word, at offset 5 + 6 + 8 = 19. The value -2 becomes
    // FE FF and is read back without a sign, hence the 65534 below.
    EXPECT_EQ(Bytes(moveBytes.begin() + 19, moveBytes.begin() + 21), (Bytes{0xFE, 0xFF}));
    // The movement is an integer in memory but a float in the packed form: 100.0 is 0x42C80000,
    // low byte first.
    EXPECT_EQ(Bytes(moveBytes.begin() + 21, moveBytes.begin() + 25), (Bytes{0x00, 0x00, 0xC8, 0x42}));
    CWinPropMove_X readMove;
    EXPECT_TRUE(UnPackProp(readMove, moveBytes));
    EXPECT_EQ(readMove.m_Movement, 100);
    EXPECT_EQ(readMove.m_BasePos, 65534);

    CWinPropRotate rotate;
    rotate.m_bUsed = rotate.m_bEnabled = true;
    rotate.m_CentOffsetX = -5;
    const Bytes rotateBytes = PackProp(rotate);
    EXPECT_EQ(Bytes(rotateBytes.begin() + 11, rotateBytes.begin() + 13), (Bytes{0xFB, 0xFF}));
    EXPECT_EQ(rotateBytes.back(), 1);
    CWinPropRotate readRotate;
    // A new rotation is clockwise by default. Clearing the flag first makes sure that the later
    // check sees a value taken from the bytes.
    readRotate.m_bClockwise = false;
    EXPECT_TRUE(UnPackProp(readRotate, rotateBytes));
    EXPECT_EQ(readRotate.m_CentOffsetX, 65531);
    EXPECT_TRUE(readRotate.m_bClockwise);
}

TEST(WinPropertiesTest, NewPropertiesHoldTheirDefaults)
{
    EXPECT_EQ(CWinPropVisible().m_nType, 0);
    EXPECT_EQ(CWinPropBlink().m_nType, 0);
    EXPECT_EQ(CWinPropBlink().m_PropType, EPropType::Blink);
    EXPECT_TRUE(CWinPropRotate().m_bClockwise);
    EXPECT_EQ(CWinPropStaticText().m_strText, "No Text");
    EXPECT_EQ(CWinPropPointInfo().m_wWidth, 5);
    // An embedded button carries the type number of a pen, so the type alone does not identify the
    // class.
    EXPECT_EQ(CWinPropEmbeddedBtn().m_PropType, EPropType::Pen);
    EXPECT_EQ(CWinPropEmbeddedBtn().m_Colour, 0xC0C0C0u);
    CWinPropDyn2Bitmap dyn;
    // The state images are in use from the start, although the property that holds them is not
    // required to be.
    EXPECT_TRUE(dyn.m_Bitmaps[0].m_bUsed && dyn.m_Bitmaps[1].m_bUsed);
    EXPECT_EQ(dyn.m_Bitmaps[1].GetCurrentVersion(), 3);
    std::unique_ptr<CObject> created(RUNTIME_CLASS(CWinElementProperty)->CreateObject());
    EXPECT_EQ(static_cast<CWinElementProperty*>(created.get())->m_PropType, EPropType::Visible);
}

// Each kind round-trips through the archive and the packed form with values
// that differ from its defaults.
TEST(WinPropertiesTest, RoundTripsThroughBothForms)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CWinElementProperty>()> make;
        // Turns a property into a list of strings, so that all kinds can be compared in the same
        // way and a mismatch prints readable values.
        std::function<std::vector<std::string>(CWinElementProperty&)> look;
    };
    // For most kinds the dump serves as the comparison, so a field that DumpData leaves out is not
    // checked by this test.
    auto lines = [](CWinElementProperty& prop) {
        CStringArray dumped;
        prop.DumpData(dumped);
        return Lines(dumped);
    };
    // Sets the two flags and takes ownership of the new object. Without the used flag the property
    // would pack to one byte and none of its values would travel.
    auto used = [](auto* prop) {
        prop->m_bUsed = prop->m_bEnabled = true;
        return std::unique_ptr<CWinElementProperty>(prop);
    };
    const std::vector<Case> cases = {
        {"font", [&] { auto* p = new CWinPropFont; p->m_strFaceName = "Arial"; p->m_nHeight = -12; p->m_bItalic = true; return used(p); }, lines},
        {"fill", [&] { auto* p = new CWinPropFill; p->m_ColourB = 7; p->m_bAnalogue = true; p->m_nRef = 3; p->m_Values[15] = 2.5f; p->m_ColourRefs[15] = 0xFF; return used(p); }, lines},
        {"pen", [&] { auto* p = new CWinPropPen; p->m_Colour3D = 9; p->m_nThickness = 4; return used(p); }, lines},
        {"embedded button", [&] { auto* p = new CWinPropEmbeddedBtn; p->m_Position = CRect(1, -2, 3, 4); return used(p); }, lines},
        {"visible", [&] { auto* p = new CWinPropVisible; p->m_nType = 3; p->m_SetPoint = 1.25f; return used(p); }, lines},
        {"blink", [&] { auto* p = new CWinPropBlink; p->m_nType = 4; p->m_LowLimit = -1.5f; return used(p); }, lines},
        {"move y", [&] { auto* p = new CWinPropMove_Y; p->m_HighValue = 10; p->m_Movement = 40; p->m_bCropHigh = true; return used(p); }, lines},
        {"rotate", [&] { auto* p = new CWinPropRotate; p->m_CentOffsetY = 8; p->m_Angle = 90; p->m_bClockwise = false; return used(p); }, lines},
        {"static text", [&] { auto* p = new CWinPropStaticText; p->m_strText = "Pump"; return used(p); }, lines},
        {"point display", [&] { auto* p = new CWinPropPointInfo; p->m_nDisplayKind = 1; p->m_wPrecision = 2; p->m_bPasswordField = 1; return used(p); }, lines},
        {"image", [&] { auto* p = new CWinPropBitmap; p->m_dwOption = 77; p->m_bAlpha = true; p->m_nBackgroundScale = 50; p->m_bFixToBackground = true; p->m_nHeight = 30; p->m_nWidth = 20; return used(p); },
         [](CWinElementProperty& prop) {
             auto& p = static_cast<CWinPropBitmap&>(prop);
             return std::vector<std::string>{std::to_string(p.m_dwOption), std::to_string(p.m_nBackgroundScale), std::to_string(p.m_bFixToBackground), std::to_string(p.m_nHeight), std::to_string(p.m_nWidth)};
         }},
        {"sixteen images", [&] { auto* p = new CWinPropDyn16Bitmap; p->m_nWidth = 5; p->m_Bitmaps[15].m_bTrans = true; return used(p); }, lines},
        {"trend", [&] { auto* p = new CWinPropTrend; p->m_wWidth = 200; p->m_nInterval = 60; p->m_nSampleRate = 5; p->m_dwDynamicScale = 1; return used(p); }, lines},
        {"alarm", [&] { auto* p = new CWinPropAlarm; p->m_flSize = 1.5f; p->m_bShowEvents = true; return used(p); }, lines},
        {"bar graph", [&] { auto* p = new CWinPropBarGraph; p->m_nBarStyle = 5; p->m_w3DDepth = 4; return used(p); }, lines},
        {"polyline", [&] { auto* p = new CWinPropLine; p->AddNode(3, 4); p->AddNode(10, 0); return used(p); },
         [](CWinElementProperty& prop) {
             auto& p = static_cast<CWinPropLine&>(prop);
             // The count goes first so that a lost or an added node shows up as a difference even
             // before the coordinates are compared.
             std::vector<std::string> nodes{std::to_string(p.m_wNumNodes)};
             for (int i = 0; i < p.m_wNumNodes; ++i)
                 nodes.push_back(std::to_string(p.m_Nodes[i].x) + "," + std::to_string(p.m_Nodes[i].y));
             return nodes;
         }},
        {"rectangle", [&] { auto* p = new CWinPropRect; p->m_wRadius = 6; return used(p); }, lines},
        {"arc", [&] { auto* p = new CWinPropArc; p->m_nArcType = 3; return used(p); }, lines},
        {"ellipse", [&] { auto* p = new CWinPropEllipse; p->m_wHeight = 9; return used(p); }, lines},
    };
    for (const auto& c : cases) {
        auto source = c.make();
        const auto expected = c.look(*source);

        // A fresh object holds the defaults. Since the source differs from them, the expected text
        // can only come from the bytes that were read.
        std::unique_ptr<CObject> archived(source->GetRuntimeClass()->CreateObject());
        auto& fromArchive = static_cast<CWinElementProperty&>(*archived);
        LoadProp(fromArchive, ArchiveProp(*source));
        EXPECT_EQ(c.look(fromArchive), expected) << c.name << " (archive)";

        std::unique_ptr<CObject> unpacked(source->GetRuntimeClass()->CreateObject());
        auto& fromPack = static_cast<CWinElementProperty&>(*unpacked);
        // The same resolver must serve both directions: the numbers it hands out while packing are
        // the ones it turns back into names while reading.
        Resolver resolver;
        const Bytes packed = PackProp(*source, nullptr, &Resolver::Callback, &resolver);
        ULONGLONG consumed = 0;
        EXPECT_TRUE(UnPackProp(fromPack, packed, &consumed, nullptr, &Resolver::Callback, &resolver)) << c.name;
        // Catches a reader that takes too few or too many bytes. Such a slip would go unnoticed
        // here, but it would shift every property that follows in a screen.
        EXPECT_EQ(consumed, packed.size()) << c.name;
        EXPECT_EQ(c.look(fromPack), expected) << c.name << " (packed)";
    }
}

// Loads archives of earlier versions over properties with other values already set. Fields that
// the old version does not hold must return to their defaults and not keep what was there before.
TEST(WinPropertiesTest, OlderArchivesLoadWithDefaults)
{
    CWinPropPen pen;
    pen.m_Colour3D = 1;
    pen.m_bAllow3D = true;
    Bytes penV1 = ArchiveBase(1, EPropType::Pen);
    for (DWORD value : {0x10u, 3u, 2u})
        AppendDword(penV1, value);
    LoadProp(pen, penV1);
    // Both 3D fields held something else before loading. Version 1 stores only colour, style and
    // thickness, so the loader has to put the defaults in place itself.
    EXPECT_EQ(pen.m_Colour3D, 0xFFFFFFu);
    EXPECT_FALSE(pen.m_bAllow3D);
    EXPECT_EQ(pen.m_nThickness, 2);
    // Storing again writes the current version with all five fields.
    EXPECT_EQ(ArchiveProp(pen).size(), 20u + 20u);

    // Builds a trend of either version. Strings are a length byte followed by their characters.
    // Version 2 adds the time tag and the sample rate, while neither version holds the dynamic
    // scale.
    auto trendOf = [](DWORD version) {
        Bytes bytes = ArchiveBase(version, EPropType::Trend);
        Append(bytes, {1, 'T', 1, 'R'});
        AppendWord(bytes, 100);
        AppendWord(bytes, 50);
        AppendDword(bytes, 10);
        if (version >= 2) {
            Append(bytes, {2, 'C', 'K'});
            AppendDword(bytes, 7);
        }
        return bytes;
    };
    CWinPropTrend trend;
    trend.m_dwDynamicScale = 1;
    LoadProp(trend, trendOf(1));
    EXPECT_EQ(trend.m_strTimeTag, "SYS__CK_SECONDS");
    EXPECT_EQ(trend.m_nSampleRate, 1);
    EXPECT_EQ(trend.m_dwDynamicScale, 0u);
    EXPECT_EQ(trend.m_nInterval, 10);
    // The first load has already reset this field, so it is set once more. Otherwise the version 2
    // check would pass without the loader doing anything.
    trend.m_dwDynamicScale = 1;
    LoadProp(trend, trendOf(2));
    EXPECT_EQ(trend.m_strTimeTag, "CK");
    EXPECT_EQ(trend.m_nSampleRate, 7);
    EXPECT_EQ(trend.m_dwDynamicScale, 0u);

    CWinPropRect rect;
    rect.m_wRadius = 9;
    Bytes rectV1 = ArchiveBase(1, EPropType::Rect);
    AppendWord(rectV1, 4);
    AppendWord(rectV1, 5);
    LoadProp(rect, rectV1);
    // The two words in the archive are width and height. The radius is missing from version 1 and
    // must fall from 9 to 0.
    EXPECT_EQ(rect.m_wRadius, 0);
    EXPECT_EQ(rect.m_wHeight, 5);

    CWinPropPointInfo info;
    info.m_bPasswordField = info.m_bDisableDriveOut = 1;
    Bytes infoV1 = ArchiveBase(1, EPropType::PointInfo);
    AppendDword(infoV1, 2);
    Append(infoV1, {1, 'P'});
    AppendWord(infoV1, 3);
    AppendWord(infoV1, 0);
    // The last byte is the leading zero flag, where version 1 ends. The password and drive-out
    // flags, both set above, are cleared by the loader.
    Append(infoV1, {1});
    LoadProp(info, infoV1);
    EXPECT_EQ(info.m_bPasswordField, 0);
    EXPECT_EQ(info.m_bDisableDriveOut, 0);
    EXPECT_EQ(info.m_bLeadingZero, 1);

    CWinPropBitmap image;
    image.m_nWidth = image.m_nHeight = 9;
    Bytes imageV2 = ArchiveBase(2, EPropType::Bitmap);
    Append(imageV2, {1, 'I'});
    // The fifth value is the background scale, 40, and the sixth fixes the image to the
    // background. Height and width are absent from version 2, so the 9 set above has to become 0.
    for (DWORD value : {0u, 1u, 0u, 1u, 40u, 1u})
        AppendDword(imageV2, value);
    LoadProp(image, imageV2);
    EXPECT_EQ(image.m_nWidth, 0);
    EXPECT_EQ(image.m_nHeight, 0);
    EXPECT_TRUE(image.m_bFixToBackground);
    EXPECT_EQ(image.m_nBackgroundScale, 40);

    CWinPropAlarm alarm;
    alarm.m_bShowEvents = true;
    Bytes alarmV1 = ArchiveBase(1, EPropType::Alarm);
    AppendFloat(alarmV1, 2.0f);
    // The first value is the number of alarms on a page. The list stops before the show-events
    // flag, which must end up false although it was set.
    for (DWORD value : {8u, 1u, 0u, 0u, 0u, 1u})
        AppendDword(alarmV1, value);
    LoadProp(alarm, alarmV1);
    EXPECT_FALSE(alarm.m_bShowEvents);
    EXPECT_EQ(alarm.m_dwNumAlarmsOnPage, 8u);

    // Two-state images of version 1 hold their images right after the point.
    CWinPropDyn2Bitmap dyn;
    dyn.m_nWidth = 3;
    CWinPropBitmap state;
    state.m_bUsed = true;
    state.m_strImageName = "On";
    Bytes dynV1 = ArchiveBase(1, EPropType::Dyn2Bitmap);
    Append(dynV1, {1, 'P'});
    for (int i = 0; i < 2; ++i) {
        // Each state image is archived as a complete property with a version of its own, so its
        // layout can change independently of the property that holds it.
        const Bytes image = ArchiveProp(state);
        dynV1.insert(dynV1.end(), image.begin(), image.end());
    }
    LoadProp(dyn, dynV1);
    EXPECT_EQ(dyn.m_nWidth, 0);
    // Checking the second image also shows that the first was read to exactly its end, and that
    // height and width were not looked for ahead of the images.
    EXPECT_EQ(dyn.m_Bitmaps[1].m_strImageName, "On");
}

// Covers the properties that show text, points and images. The main concern is which names go into
// the packed form as text and which only as a number.
TEST(WinPropertiesTest, ContentPropertiesPackTheirLayouts)
{
    CWinPropStaticText text;
    text.MakeRequired();
    Bytes expected = UsedBase(EPropType::StaticText, 1);
    AppendText(expected, "No Text");
    EXPECT_EQ(PackProp(text), expected);

    // The point display names its point twice; the string comes back apart.
    auto screen = Screen(6);
    Resolver resolver;
    CWinPropPointInfo info;
    info.m_bUsed = info.m_bEnabled = true;
    info.m_strPointTag = "Flow";
    const Bytes infoBytes = PackProp(info, screen.get(), &Resolver::Callback, &resolver);
    // The name appears twice in the bytes, but the callback is asked only once. The second copy is
    // plain text and needs no lookup.
    ASSERT_EQ(resolver.calls.size(), 1u);
    EXPECT_EQ(resolver.calls[0].caption, "Point Attribute Properties");
    EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Flow", "Panel1"}));
    Bytes infoTail;
    AppendDword(infoTail, 0);
    // The reference is six bytes: a word for the record type, then the number 1 that the resolver
    // gave to "Flow". The name itself follows as text.
    AppendWord(infoTail, 0);
    AppendDword(infoTail, 1);
    AppendText(infoTail, "Flow");
    EXPECT_EQ(Bytes(infoBytes.begin() + 5, infoBytes.begin() + 5 + infoTail.size()), infoTail);
    resolver.names[{SRecID::ePoint, 1}] = "FlowRenamed";
    CWinPropPointInfo readInfo;
    EXPECT_TRUE(UnPackProp(readInfo, infoBytes, nullptr, screen.get(), &Resolver::Callback, &resolver));
    // The tag comes from the number, so a point renamed after packing is found under its new name.
    // The packed name keeps the old text.
    EXPECT_EQ(readInfo.m_strPointTag, "FlowRenamed");
    EXPECT_EQ(readInfo.m_strPackedName, "Flow");

    // Image: shape and scale take one byte each; the thumbnail names an image.
    CWinPropBitmap image;
    image.m_bUsed = image.m_bEnabled = true;
    image.m_nBackgroundShape = 0x101;
    image.m_nBackgroundScale = 100;
    const Bytes imageBytes = PackProp(image);
    EXPECT_EQ(imageBytes.size(), 5u + 6 + 4 + 2 + 2 + 1 + 8);
    EXPECT_EQ(Bytes(imageBytes.begin() + 5, imageBytes.begin() + 7), (Bytes{10, 0}));
    // Only the low byte of the shape survives: 0x101 is packed as 0x01. The offset is 5 + 6 + 4 +
    // 2 = 17, with the scale in the byte after it.
    EXPECT_EQ(Bytes(imageBytes.begin() + 17, imageBytes.begin() + 19), (Bytes{0x01, 100}));
    CWinPropThumbnail thumbnail;
    thumbnail.m_bUsed = thumbnail.m_bEnabled = true;
    thumbnail.m_strPageName = "Overview";
    const Bytes thumbBytes = PackProp(thumbnail, screen.get(), &Resolver::Callback, &resolver);
    EXPECT_EQ(resolver.calls.back().type, SRecID::eImage);
    EXPECT_EQ(resolver.calls.back().caption, "Image Properties");
    // Five bytes of base part and six of reference leave no room for the page name. It can be
    // recovered only by resolving the number.
    EXPECT_EQ(thumbBytes.size(), 11u);

    // Two-state image: reference, the two images whole, then height and width;
    // the archive keeps height and width before the images.
    CWinPropDyn2Bitmap dyn;
    dyn.m_bUsed = dyn.m_bEnabled = true;
    dyn.m_nHeight = 0x11;
    dyn.m_nWidth = 0x22;
    const Bytes dynBytes = PackProp(dyn);
    const Bytes imagePart = PackProp(dyn.m_Bitmaps[0]);
    // The size of one image is measured and not written as a number, so this check stays valid if
    // the layout of an image changes.
    ASSERT_EQ(dynBytes.size(), 5u + 6 + 2 * imagePart.size() + 8);
    EXPECT_EQ(Bytes(dynBytes.end() - 8, dynBytes.end()), (Bytes{0x11, 0, 0, 0, 0x22, 0, 0, 0}));
    const Bytes dynArchive = ArchiveProp(dyn);
    // Offset 21 lies behind the 20-byte base part and the one byte that the point name takes up
    // here.
    EXPECT_EQ(Bytes(dynArchive.begin() + 21, dynArchive.begin() + 29), (Bytes{0x11, 0, 0, 0, 0x22, 0, 0, 0}));

    CWinPropWebBrowser browser;
    browser.m_bUsed = true;
    browser.m_strText = "http://panel";
    // The five bytes are the base part alone. The browser's text is not packed, so it cannot be
    // restored from this form.
    EXPECT_EQ(PackProp(browser).size(), 5u);
}

TEST(WinPropertiesTest, PointDisplayPreview)
{
    struct Case {
        LONG kind;
        WORD width;
        WORD precision;
        const char* expected;
    };
    // The width counts the decimal point: width 5 with precision 2 gives "99.99". A width too
    // small for the precision still leaves one digit in front, as in "9.9". Kind 2 shows the
    // beginning of the tag, cut to "Tem" at width 3 and whole at 20, and kind 7 leaves the
    // caller's text as it was.
    const std::vector<Case> cases = {
        {0, 5, 2, "99.99"}, {0, 5, 0, "99999"}, {0, 1, 1, "9.9"}, {1, 3, 0, "MMM"},
        {1, 0, 0, ""},      {2, 3, 0, "Tem"},   {2, 20, 0, "Temperature"}, {7, 3, 0, "unchanged"},
    };
    for (const auto& c : cases) {
        CWinPropPointInfo info;
        info.m_strPointTag = "Temperature";
        info.m_nDisplayKind = c.kind;
        info.m_wWidth = c.width;
        info.m_wPrecision = c.precision;
        CString text("unchanged");
        DWORD value = 0;
        // The result is false in each row, even when a text was produced, so the return value says
        // nothing about the preview.
        EXPECT_FALSE(info.GetDisplayText(text, value));
        EXPECT_EQ(text, c.expected) << c.kind << " " << c.width << " " << c.precision;
    }
}

TEST(WinPropertiesTest, DisplayPropertiesPackTheirLayouts)
{
    CWinPropTrend trend;
    trend.m_bUsed = trend.m_bEnabled = true;
    trend.m_dwDynamicScale = 5;
    const Bytes trendBytes = PackProp(trend);
    EXPECT_EQ(trendBytes.size(), 5u + 18 + 4 + 4 + 4 + 1);
    EXPECT_EQ(trendBytes.back(), 5);
    CWinPropTrend readTrend;
    EXPECT_TRUE(UnPackProp(readTrend, trendBytes));
    // The scale of 5 is packed as the byte 5 but comes back as 1: on reading, anything other than
    // 0 becomes a plain yes.
    EXPECT_EQ(readTrend.m_dwDynamicScale, 1u);

    CWinPropAlarm alarm;
    alarm.m_bUsed = true;
    alarm.m_dwNumAlarmsOnPage = 12;
    const Bytes alarmBytes = PackProp(alarm);
    EXPECT_EQ(alarmBytes.size(), 5u + 4 + 4 + 6);
    // The alarm count is 12 in memory, yet the four bytes where it might be expected, right after
    // the float size, are 0. The number does not travel in the packed form.
    EXPECT_EQ(Bytes(alarmBytes.begin() + 9, alarmBytes.begin() + 13), Bytes(4, 0));

    CWinPropLine line;
    line.m_bUsed = line.m_bEnabled = true;
    line.AddNode(1, 2);
    line.AddNode(3, 4);
    // Set directly and not through AddNode, to get a fraction, a negative number and a value that
    // does not fit into 16 bits.
    line.m_Nodes[2] = {-1.5f, 70000.0f};
    line.m_wNumNodes = 3;
    const Bytes lineBytes = PackProp(line);
    ASSERT_EQ(lineBytes.size(), 19u);
    // The third node starts at 5 + 2 + 2 * 4 = 15. Each coordinate is truncated and reduced to its
    // low word: -1.5 becomes -1 or FF FF, and 70000 is 0x11170, which leaves 0x1170.
    EXPECT_EQ(Bytes(lineBytes.begin() + 15, lineBytes.end()), (Bytes{0xFF, 0xFF, 0x70, 0x11}));
    CWinPropLine readLine;
    EXPECT_TRUE(UnPackProp(readLine, lineBytes));
    // The word is read without a sign, so the -1 comes back as 65535. Negative coordinates do not
    // survive the packed form.
    EXPECT_EQ(readLine.m_Nodes[2].x, 65535.0f);
}

// Each kind is packed with known names and then read by a resolver that finds none of them. The
// result must report the failure, while the read position still ends up behind the property.
TEST(WinPropertiesTest, UnresolvedReferencesKeepTheNameAndReadOn)
{
    struct Case {
        const char* name;
        std::function<CWinElementProperty*()> make;
        bool result;
    };
    // Sets the name under three indices because some kinds refer to more than one point. It is
    // then used for kinds with fewer references as well.
    auto point = [](CWinElementProperty* prop) {
        CString name("Level");
        prop->SetPointTag(&name, 0);
        prop->SetPointTag(&name, 1);
        prop->SetPointTag(&name, 2);
        prop->m_bUsed = prop->m_bEnabled = true;
        return prop;
    };
    // The fixed fill is the one row that succeeds: without the dynamic flag its point is not
    // looked up, so an unknown name does no harm.
    const std::vector<Case> cases = {
        {"dynamic fill", [&] { auto* p = new CWinPropFill; p->m_bDynamic = true; return point(p); }, false},
        {"fixed fill", [&] { return point(new CWinPropFill); }, true},
        {"visible", [&] { return point(new CWinPropVisible); }, false},
        {"blink", [&] { return point(new CWinPropBlink); }, false},
        {"move x", [&] { return point(new CWinPropMove_X); }, false},
        {"rotate", [&] { return point(new CWinPropRotate); }, false},
        {"point display", [&] { return point(new CWinPropPointInfo); }, false},
        {"image", [&] { auto* p = new CWinPropBitmap; p->m_strImageName = "Level"; return point(p); }, false},
        {"two images", [&] { return point(new CWinPropDyn2Bitmap); }, false},
        {"thumbnail", [&] { auto* p = new CWinPropThumbnail; p->m_strPageName = "Level"; return point(p); }, false},
        {"trend", [&] { return point(new CWinPropTrend); }, false},
        {"bar graph", [&] { return point(new CWinPropBarGraph); }, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CWinElementProperty> source(c.make());
        Resolver numbering;
        const Bytes bytes = PackProp(*source, nullptr, &Resolver::Callback, &numbering);
        std::unique_ptr<CObject> target(source->GetRuntimeClass()->CreateObject());
        auto& read = static_cast<CWinElementProperty&>(*target);
        CString before("Kept");
        read.SetPointTag(&before, 2);
        Resolver unresolved;
        unresolved.unresolved = true;
        ULONGLONG consumed = 0;
        EXPECT_EQ(UnPackProp(read, bytes, &consumed, nullptr, &Resolver::Callback, &unresolved), c.result) << c.name;
        // A failed lookup must not stop the reading. The screen's reader drops the object and goes
        // on from this position, so leftover bytes would be taken for the next property.
        EXPECT_EQ(consumed, bytes.size()) << c.name;
        CString after;
        read.GetPointTag(&after, 2);
        // Not every kind stores a name under index 2, so an empty answer is accepted. Where there
        // is one, it must be the name from before the read.
        if (!c.result && after.GetLength() > 0) {
            EXPECT_EQ(after, "Kept") << c.name;
        }
    }
}

TEST(WinPropertiesTest, NodeTableRefusesMoreThanItHolds)
{
    CWinPropShape shape;
    for (int i = 0; i < CWinPropNodes::kMaxNodes; ++i)
        ASSERT_TRUE(shape.AddNode(i, i));
    // The table holds 128 nodes. One more is refused, and the count and the nodes already there
    // stay as they are.
    EXPECT_FALSE(shape.AddNode(1, 1));
    EXPECT_EQ(shape.m_wNumNodes, 128);

    CWinPropLine empty;
    EXPECT_FALSE(empty.DeleteNode(0));
    empty.AddNode(4, 5);
    EXPECT_TRUE(empty.DeleteNode(0));
    // The result is not a sign of success. With a single node it is true even for index 3, which
    // holds nothing, and the node stays in place. With no nodes, or with two, the result is false.
    EXPECT_TRUE(empty.DeleteNode(3));
    EXPECT_EQ(empty.m_wNumNodes, 1);
    empty.AddNode(6, 7);
    EXPECT_FALSE(empty.DeleteNode(0));

    // A packed count of 129: the nodes are read past, the property refused.
    Bytes packed = UsedBase(EPropType::Shape);
    AppendWord(packed, 129);
    packed.insert(packed.end(), 129 * 4, 0x01);
    // A marker behind the nodes. The reader must stop just before it, which is why one byte is
    // expected to be left over.
    packed.push_back(0x5A);
    CWinPropShape read;
    ULONGLONG consumed = 0;
    EXPECT_FALSE(UnPackProp(read, packed, &consumed));
    EXPECT_EQ(consumed, packed.size() - 1);
    EXPECT_EQ(read.m_wNumNodes, 0);
    // ...and with fewer nodes there than it claims, the data ends early: the
    // end-of-file error, not a failed allocation.
    packed.resize(packed.size() - 100);
    // Stays -1 if nothing is thrown or if the memory exception arrives instead, so the single
    // check after the block rejects both outcomes.
    int cause = -1;
    try {
        UnPackProp(read, packed);
    } catch (CFileException* e) {
        cause = e->m_cause;
        // Exceptions of this library are caught by pointer, and the handler has to release them
        // with Delete.
        e->Delete();
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::endOfFile);

    // A stored count of 129 is a damaged archive.
    Bytes archived = ArchiveBase(1, EPropType::Shape);
    AppendWord(archived, 129);
    // An archived node takes 8 bytes, twice as many as a packed one, because its coordinates are
    // not cut down to words.
    archived.insert(archived.end(), 129 * 8, 0);
    CByteArray data;
    data.SetSize(static_cast<INT_PTR>(archived.size()));
    std::copy(archived.begin(), archived.end(), data.GetData());
    CWinPropShape loaded;
    // Called directly because LoadProp expects success. The damage is reported through the return
    // value, and the node count stays 0.
    EXPECT_FALSE(UnpackObject(&loaded, &data));
    EXPECT_EQ(loaded.m_wNumNodes, 0);

    // A count set beyond the table never reads past it.
    CWinPropLine wild;
    wild.m_bUsed = true;
    wild.m_wNumNodes = 500;
    // Packing limits the count to the table: 5 + 2 + 128 * 4 = 519 bytes, and not the 2007 that
    // 500 nodes would take.
    EXPECT_EQ(PackProp(wild).size(), 5u + 2 + 128 * 4);
    CWinPropLine copy;
    copy = wild;
    // Assignment applies the same limit, so the copy ends up with a valid count although the
    // source still says 500.
    EXPECT_EQ(copy.m_wNumNodes, 128);
}

TEST(WinPropertiesTest, ButtonBusyColourSurvivesTheArchiveOnly)
{
    CWinPropButton button;
    button.MakeRequired();
    button.m_bBusyColour = true;
    button.m_ColourBusy = 0x80;
    CWinPropButton archived;
    LoadProp(archived, ArchiveProp(button));
    EXPECT_TRUE(archived.m_bBusyColour);
    CWinPropButton unpacked;
    EXPECT_TRUE(UnPackProp(unpacked, PackProp(button)));
    // The packed form carries the busy colour but not the flag that switches it on. After reading,
    // the colour is there and the flag is back at its default.
    EXPECT_FALSE(unpacked.m_bBusyColour);
    EXPECT_EQ(unpacked.m_ColourBusy, 0x80u);
}

TEST(WinPropertiesTest, FloatsBeyondTheIntegerRangeConvertLikeThePanel)
{
    EXPECT_EQ(winprop::TruncateFloat(-1.5f), -1);
    EXPECT_EQ(winprop::TruncateFloat(2.9f), 2);
    // The largest value a 32-bit integer holds is 2147483647, so 3e9 does not fit. A plain C++
    // conversion would be undefined here, so the function has to return a fixed result, the same
    // one as for a value that is not a number.
    EXPECT_EQ(winprop::TruncateFloat(3e9f), static_cast<LONG>(0x80000000u));
    EXPECT_EQ(winprop::TruncateFloat(std::nanf("")), static_cast<LONG>(0x80000000u));
    CWinPropMove_X move;
    Bytes bytes = UsedBase(EPropType::Move_X);
    // Zeros for the point reference, the 8 bytes after it and the base position, so that the float
    // lands in the movement field.
    bytes.insert(bytes.end(), 6 + 8 + 2, 0);
    AppendFloat(bytes, 1e20f);
    Append(bytes, {0, 0});
    // A movement out of range is no reason to refuse the property: reading succeeds and the field
    // takes the substitute value.
    EXPECT_TRUE(UnPackProp(move, bytes));
    EXPECT_EQ(move.m_Movement, static_cast<LONG>(0x80000000u));
}

}  // namespace
