// A renderer over a fresh project with points of one panel, for the tests of
// the drawing: a 320-pixel panel whose display starts at (80, 20).
#pragma once

#include "DrawScreen.h"

#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "qtui/testing/GuiTestSupport.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rendertest {

// Gives each drawing test a renderer bound to a new project database in a temporary folder of its
// own. SetUp makes the folder, the database and then the renderer, since the host passed to Init
// carries the database pointer and the address of the screen. A test then adds points, sets their
// values, draws, and compares pixels of the image with expected colours. TearDown empties the
// active set before it disconnects and removes the folder.
constexpr COLORREF kBack = RGB(0, 0, 128);
constexpr int kLeft = 80;
constexpr int kTop = 20;

struct SPixel {
    int x, y;
    COLORREF colour;
};

inline std::unique_ptr<CKSPointRec> MakePoint(const char* tag, int type, bool scaled = false, double il = 0,
                                              double iu = 0)
{
    auto point = std::make_unique<CKSPointRec>();
    point->m_TagName = tag;
    point->m_PanelName = "Panel1";
    point->m_DataType = static_cast<CKSPointRec::eData>(type);
    // Without scaled, il and iu are ignored and no scaling block is allocated.
    if (scaled) {
        point->m_Scaling.m_bUsed = 1;
        point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
        point->m_Scaling.m_pScaling->m_IL = il;
        point->m_Scaling.m_pScaling->m_IU = iu;
    }
    return point;
}

template <typename Prop>
void Use(Prop& prop)
{
    prop.m_bEnabled = prop.m_bUsed = true;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/pictorum-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, (m_dir + "/project.mdb").c_str()), KSDB_OK);
        screen.m_TagName = "Main";
        screen.m_PanelName = "Panel1";
        host = SDrawScreenHost{m_db, &screen, 0, 0};
        draw.SetBackgroundColour(kBack);
        draw.Init(EScreenType::eGraphic320, &host);
        draw.GetActivePoints()->SetPanelName("Panel1");
    }
    void TearDown() override
    {
        // The points go while the database is still connected. A test that has disconnected it
        // itself sets m_db to null, which skips the second disconnect.
        draw.GetActivePoints()->ClearList();
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    // A point record of the panel, and its entry in the active set.
    CRuntimePoint* AddPoint(const char* tag, int type, bool scaled = false, double il = 0, double iu = 0)
    {
        auto point = MakePoint(tag, type, scaled, il, iu);
        EXPECT_EQ(KSDBWriteRecord(m_db, point.get()), KSDB_OK);
        CString t(tag);
        // The active set gets only the tag; type and scaling are in the record, so that is written
        // first.
        draw.GetActivePoints()->AddPoint(&t);
        return draw.GetActivePoints()->Find(t);
    }
    template <typename T>
    void SetValue(const char* tag, T value)
    {
        // The tag must already be in the active set, for instance through AddPoint.
        draw.GetActivePoints()->Find(tag)->m_Value.Set<T>(value);
    }
    COLORREF Pixel(int x, int y) const { return FromQRgb(draw.Image().pixel(x, y)); }
    void Expect(const std::vector<SPixel>& pixels, const std::string& what) const
    {
        for (const SPixel& p : pixels)
            EXPECT_EQ(Pixel(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    }
    void Clear() { draw.Canvas().FillRect(RECT{0, 0, 480, 280}, kBack); }
    // Draws one object in the draw-all pass.
    void DrawAll(CWinObjData& object)
    {
        draw.RedrawDrawAll(nullptr);
        draw.DrawSingleElement(&object);
    }
    // The bounding box of the pixels of one colour, or an empty rectangle.
    CRect InkBox(COLORREF colour) const
    {
        // The box starts inside out, so the first hit sets all four sides: a single pixel at (90,
        // 30) gives 90, 30, 91, 31, with right and bottom exclusive. A right side still at -1
        // means no hit.
        CRect box(10000, 10000, -1, -1);
        for (int y = 0; y < draw.Image().height(); ++y)
            for (int x = 0; x < draw.Image().width(); ++x)
                if (Pixel(x, y) == colour)
                    box = CRect(std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                                std::max<LONG>(box.bottom, y + 1));
        return box.right < 0 ? CRect() : box;
    }

    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    CKSScreenRec screen;
    SDrawScreenHost host;
    // Declared last and so destroyed first, while the screen and host it was given still exist.
    CDrawScreen draw;
};

}  // namespace rendertest
