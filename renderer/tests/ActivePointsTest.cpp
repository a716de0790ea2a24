// Point values behind a screen: the simulated ramp, resting values, reading and
// converting, message texts and ranged values.
#include "ActivePoints.h"
#include "DrawScreen.h"

#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The limits il and iu count only when scaled is true; otherwise no scaling record is attached and
// they are ignored. The point belongs to Panel1, the panel the fixture selects, so a test that
// needs a foreign point changes m_PanelName afterwards.
std::unique_ptr<CKSPointRec> MakePoint(const char* tag, int type, bool scaled = false, double il = 0,
                                       double iu = 0)
{
    auto owner = std::make_unique<CKSPointRec>();
    CKSPointRec& point = *owner;
    point.m_TagName = tag;
    point.m_PanelName = "Panel1";
    point.m_DataType = static_cast<CKSPointRec::eData>(type);
    if (scaled) {
        point.m_Scaling.m_bUsed = 1;
        point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
        point.m_Scaling.m_pScaling->m_IL = il;
        point.m_Scaling.m_pScaling->m_IU = iu;
    }
    return owner;
}

struct PictorumActivePoints : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pictorum-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The library is initialised before the project database is created in the fresh folder,
        // and the point list gets its database and panel name last, once there is something to
        // look tags up in.
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, (m_dir + "/project.mdb").c_str()), KSDB_OK);
        points.SetDatabase(m_db);
        points.SetPanelName("Panel1");
    }
    void TearDown() override
    {
        // The list is emptied while its database is still connected, and the folder goes last,
        // after the database file has been let go.
        points.ClearList();
        // TearDown also runs when an assertion stops SetUp early, and then m_db may still be null.
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    // A failed assertion here leaves this helper, not the calling test, which goes on with its
    // next line.
    void Store(const std::unique_ptr<CKSPointRec>& point) { ASSERT_EQ(KSDBWriteRecord(m_db, point.get()), KSDB_OK); }
    // Adding the same tag again does not make a second entry but counts as a further use, which
    // the test of the changed flag relies on.
    void Add(const char* tag)
    {
        CString t(tag);
        points.AddPoint(&t);
    }
    // The result of Find is used without a check, so the tag must have been added before.
    float Value(const char* tag) { return points.Find(tag)->m_Value.As<float>(); }

    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    CActivePoints points{6};
};

TEST_F(PictorumActivePoints, BuildListCountsUsesAndSkipsUnknownTags)
{
    Store(MakePoint("T", CKSPointRec::e16Unsigned));
    // U is stored under Panel2, while both the list and the screen work for Panel1.
    auto other = MakePoint("U", CKSPointRec::e16Unsigned);
    other->m_PanelName = "Panel2";
    Store(other);

    CKSScreenRec screen;
    screen.m_PanelName = "Panel1";
    // Two objects share T and one names U. The list therefore ends with a single entry, T with a
    // use count of 2, and U is left out because its record is in another panel.
    for (const char* tag : {"T", "T", "U"}) {
        auto* info = new CWinObjPointInfo(0, 0);
        CString t(tag);
        info->m_PropPointInfo.SetPointTag(&t, 0);
        screen.m_Objects.AddTail(info);
    }
    points.BuildList(&screen);
    ASSERT_EQ(points.GetCount(), 1);
    EXPECT_EQ(points.Find("T")->m_UseCount, 2);

    UValue value;
    unsigned short type = 0;
    RuntimeQuality quality = RuntimeQuality::Good;
    // A tag outside the list makes the read return false and sets the type to 0xFFFF, so a caller
    // can tell the failure from a real data type.
    CString missing("U");
    EXPECT_FALSE(points.GetPointValue(&missing, &value, &type, &quality, nullptr, nullptr, true, nullptr, nullptr));
    EXPECT_EQ(type, 0xFFFF);
    // Tags are matched with their case: "t" does not find "T".
    CString lower("t");
    EXPECT_FALSE(points.GetPointValue(&lower, &value, &type, &quality, nullptr, nullptr, true, nullptr, nullptr));
}

TEST_F(PictorumActivePoints, DefaultRangeRampsUpThenDown)
{
    Store(MakePoint("A", CKSPointRec::eFloat));
    Add("A");
    CRuntimePoint& p = *points.Find("A");
    // A point without scaling ramps between -100 and 100 and starts at 0. A rise is 1/27 of the
    // range, 200 / 27 = 7.407, so 13 rises reach 96.3.
    const float rise = static_cast<float>(200 * 0.037037037037037035);
    for (int i = 1; i <= 13; ++i) {
        points.SimulateValueChange();
        EXPECT_NEAR(Value("A"), rise * i, 1e-3) << i;
    }
    // The 14th rise would give 103.7; the value is held at 100 and the step turns into a fall of
    // 1/37 of the range, about -5.405.
    points.SimulateValueChange();
    EXPECT_EQ(Value("A"), 100.0f);
    EXPECT_EQ(p.m_Step, static_cast<float>(-200.0 * 0.027027028f));
    EXPECT_NEAR(p.m_Step, -200.0 / 37, 1e-4);
    int falls = 0;
    // The bound of 100 ends the loop if the ramp fails to come down, so the test fails on the
    // count instead of hanging.
    while (Value("A") > -100.0f && falls < 100) {
        points.SimulateValueChange();
        ++falls;
    }
    // In single precision the 37th fall stops just short of the bottom; the
    // 38th reaches it.
    EXPECT_EQ(falls, 38);
    EXPECT_EQ(Value("A"), -100.0f);
    // Reaching the bottom turns the step back into the rise of 200 / 27.
    EXPECT_NEAR(p.m_Step, 200.0 / 27, 1e-4);
    EXPECT_EQ(p.m_Quality, RuntimeQuality::Good);
}

TEST_F(PictorumActivePoints, SmallRangeMovesByOne)
{
    Store(MakePoint("S", CKSPointRec::eFloat, true, 0, 50));
    Add("S");
    CRuntimePoint& p = *points.Find("S");
    std::vector<float> seen;
    // At 50 / 27 = 1.85 a step the top comes after about 27 steps, so 60 leave ample values after
    // it for the checks below.
    for (int i = 0; i < 60; ++i) {
        points.SimulateValueChange();
        seen.push_back(Value("S"));
    }
    // The first step is 50/27; from the top on the ramp moves by one.
    EXPECT_NEAR(seen[0], 50.0 / 27, 1e-4);
    const auto top = std::find(seen.begin(), seen.end(), 50.0f);
    // This has to stop the test on failure, since the next lines read the elements after top.
    ASSERT_NE(top, seen.end());
    EXPECT_EQ(p.m_Step < 0 || *(top + 1) == 49.0f, true);
    EXPECT_EQ(*(top + 1), 49.0f);
    EXPECT_EQ(*(top + 2), 48.0f);
    // The ramp is still falling by one here. From 0.5 that would give -0.5, so the value is held
    // at the lower limit 0 and the step turns to +1.
    p.m_Value.Set<float>(0.5f);
    points.SimulateValueChange();
    EXPECT_EQ(Value("S"), 0.0f);
    EXPECT_EQ(p.m_Step, 1.0f);
}

TEST_F(PictorumActivePoints, ResetRestsAtZeroOrTheNearerLimit)
{
    struct Case {
        const char* tag;
        bool scaled;
        double low, high;
        float value, step;
    };
    // The resting value is 0 if the range holds it, otherwise the limit nearer to 0: 10 for 10..20
    // and -10 for -20..-10. The step then leads into the range, up by 10 / 27 from the lower limit
    // or down by 10 / 37 from the upper one. A range of no width, 5..5, gets a step of 1.
    const std::vector<Case> cases = {
        {"R0", false, 0, 0, 0.0f, 0.0f},
        {"R1", true, 10, 20, 10.0f, static_cast<float>(10 * 0.037037037f)},
        {"R2", true, -20, -10, -10.0f, static_cast<float>(-10 * 0.027027028f)},
        {"R3", true, 5, 5, 5.0f, 1.0f},
    };
    for (const Case& c : cases)
        Store(MakePoint(c.tag, CKSPointRec::eFloat, c.scaled, c.low, c.high));
    for (const Case& c : cases)
        Add(c.tag);
    // With the steps cleared first, a step other than 0 afterwards can only have been set by
    // ResetValues.
    for (const Case& c : cases)
        points.Find(c.tag)->m_Step = 0.0f;
    points.ResetValues();
    for (const Case& c : cases) {
        EXPECT_EQ(Value(c.tag), c.value) << c.tag;
        EXPECT_FLOAT_EQ(points.Find(c.tag)->m_Step, c.step) << c.tag;
    }
}

TEST_F(PictorumActivePoints, SimulatedReadsConvertToTheDataType)
{
    struct Case {
        const char* tag;
        int type;
        float simulated;
        double expected;
    };
    // The fraction is cut off first and the rest fitted to the type. A bit keeps the lowest bit,
    // so 3.7 gives 3 and then 1, while 4.2 gives 4 and then 0. Sixteen unsigned bits wrap, -1.5
    // becoming -1 and then 65535; eight bits turn 257 into 1. The 32-bit unsigned type differs:
    // -2.9 loses its sign and gives 2. A float passes unchanged.
    const std::vector<Case> cases = {
        {"B", CKSPointRec::eBit, 3.7f, 1},          {"B2", CKSPointRec::eBit, 4.2f, 0},
        {"W", CKSPointRec::e16Unsigned, 3.7f, 3},   {"W2", CKSPointRec::e16Unsigned, -1.5f, 65535},
        {"I", CKSPointRec::e16Signed, -1.5f, -1},   {"L", CKSPointRec::e32Signed, -2.9f, -2},
        {"D", CKSPointRec::e32Unsigned, -2.9f, 2}, {"C", CKSPointRec::e8Unsigned, 257.9f, 1},
        {"F", CKSPointRec::eFloat, -2.5f, -2.5},
    };
    for (const Case& c : cases) {
        Store(MakePoint(c.tag, c.type));
        Add(c.tag);
        // Set here: the project keeps only the types the panel offers.
        points.Find(c.tag)->m_Record.m_DataType = static_cast<CKSPointRec::eData>(c.type);
        points.Find(c.tag)->m_Value.Set<float>(c.simulated);
        // The point itself is marked Bad, yet the read below has to report Good: a simulated value
        // does not take over the stored quality.
        points.Find(c.tag)->m_Quality = RuntimeQuality::Bad;
        UValue value;
        unsigned short type = 0;
        RuntimeQuality quality = RuntimeQuality::Bad;
        // These points have no scaling, so the scaled result is expected to equal the converted
        // value.
        float scaled = 0;
        CString tag(c.tag);
        ASSERT_TRUE(points.GetPointValue(&tag, &value, &type, &quality, nullptr, nullptr, true, nullptr, &scaled));
        EXPECT_EQ(type, c.type) << c.tag;
        EXPECT_EQ(quality, RuntimeQuality::Good) << c.tag;
        EXPECT_DOUBLE_EQ(ValueAsNumber(value, c.type), c.expected) << c.tag;
        EXPECT_FLOAT_EQ(scaled, static_cast<float>(c.expected)) << c.tag;
    }
}

TEST_F(PictorumActivePoints, ChangedFlagLastsForEveryUse)
{
    Store(MakePoint("T", CKSPointRec::e16Unsigned));
    Add("T");
    // The second Add makes two uses, as if two objects showed the point.
    Add("T");
    CRuntimePoint& p = *points.Find("T");
    points.SimulateValueChange();
    ASSERT_TRUE(p.m_bChanged);
    UValue value;
    // Each read uses up one of the two uses. The flag survives the first, so the second object
    // still learns of the change, and is cleared by the second.
    p.GetCurrentValue(&value, true);
    EXPECT_TRUE(p.m_bChanged);
    p.GetCurrentValue(&value, true);
    EXPECT_FALSE(p.m_bChanged);
}

TEST_F(PictorumActivePoints, MessagesFollowTheLowFourBits)
{
    auto point = MakePoint("M", CKSPointRec::e16Unsigned);
    // Sixteen texts, msg0 to msg15, one for each value that four bits can hold.
    for (int i = 0; i < 16; ++i)
        point->m_Messages.Add(CString("msg") + CString(std::to_string(i).c_str()));
    Store(point);
    Store(MakePoint("N", CKSPointRec::e16Unsigned));
    Add("M");
    Add("N");
    CString tag("M"), text;
    // With false the result is a filler of 34 letters M instead of one of the stored messages.
    points.GetPointMessage(&tag, &text, false);
    EXPECT_EQ(text, CString(std::string(34, 'M').c_str()));
    // 18 is 16 + 2; the low four bits leave 2, which picks msg2.
    points.Find("M")->m_Value.Set<float>(18.0f);
    points.GetPointMessage(&tag, &text, true);
    EXPECT_EQ(text, "msg2");
    // A point without messages and a tag that is not in the list both give a single space, not an
    // empty text.
    CString none("N");
    points.GetPointMessage(&none, &text, true);
    EXPECT_EQ(text, " ");
    CString unknown("X");
    points.GetPointMessage(&unknown, &text, true);
    EXPECT_EQ(text, " ");
}

TEST_F(PictorumActivePoints, RangedValueMapsTheRawRange)
{
    Store(MakePoint("R", CKSPointRec::e32Signed, true, 0, 1000));
    Store(MakePoint("P", CKSPointRec::e32Signed));
    Add("R");
    Add("P");
    UValue live;
    // Stored as a 32-bit integer to match the data type of R and P.
    live.Set<int32_t>(250);
    CString r("R"), p("P");
    points.SetPointValue(&r, live, RuntimeQuality::Good, COleDateTime(), 0.0f);
    float result = -1;
    // 250 is a quarter of the raw range 0..1000, so it maps to a quarter of 0..40, which is 10.
    EXPECT_TRUE(points.RangedValue(&r, 0, 40, &result, false));
    EXPECT_FLOAT_EQ(result, 10.0f);
    // Equal output limits leave nothing to map: the call returns false but still writes the lower
    // limit, 5.
    EXPECT_FALSE(points.RangedValue(&r, 5, 5, &result, false));
    EXPECT_FLOAT_EQ(result, 5.0f);
    // P has no scaling and so no raw range; again the answer is false with the lower limit, 3, as
    // the result.
    points.SetPointValue(&p, live, RuntimeQuality::Good, COleDateTime(), 0.0f);
    EXPECT_FALSE(points.RangedValue(&p, 3, 40, &result, false));
    EXPECT_FLOAT_EQ(result, 3.0f);
    // The value is unchanged and could be mapped, but bad quality alone makes the call fail.
    points.SetPointValue(&r, live, RuntimeQuality::Bad, COleDateTime(), 0.0f);
    EXPECT_FALSE(points.RangedValue(&r, 0, 40, &result, false));
    CString name;
    // Names are indexed from 0: with two points, 1 is the last valid index and 2 is refused.
    EXPECT_TRUE(points.GetPointName(1, &name));
    EXPECT_FALSE(points.GetPointName(2, &name));
}

TEST_F(PictorumActivePoints, EachRedrawStepsOrRestsTheScreensPoints)
{
    Store(MakePoint("T", CKSPointRec::eFloat));
    CKSScreenRec screen;
    screen.m_PanelName = "Panel1";
    auto* info = new CWinObjPointInfo(0, 0);
    CString tag("T");
    info->m_PropPointInfo.SetPointTag(&tag, 0);
    screen.m_Objects.AddTail(info);

    const SDrawScreenHost host{m_db, &screen, 0, 0};
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic320, &host);
    // The list is built from the screen's objects before the first redraw, since the redraws below
    // step the points in it.
    draw.GetPointList(&screen);
    CActivePoints& set = *draw.GetActivePoints();
    ASSERT_EQ(set.GetCount(), 1);
    // In test mode a redraw moves the points one step, so two redraws give 2 * 7.407 = 14.81.
    draw.m_bSimulate = 1;
    draw.Redraw(&screen);
    draw.Redraw(&screen);
    EXPECT_NEAR(set.Find("T")->m_Value.As<float>(), 2 * 200.0 / 27, 1e-4);
    draw.m_bSimulate = 0;
    // With test mode off, a redraw puts the value back to its resting value, 0 for the default
    // range.
    draw.Redraw(&screen);
    EXPECT_EQ(set.Find("T")->m_Value.As<float>(), 0.0f);
    // Building the list again for the same screen starts the use count afresh: it stays 1 and does
    // not grow to 2.
    draw.GetPointList(&screen);
    EXPECT_EQ(set.Find("T")->m_UseCount, 1);
}

}  // namespace
