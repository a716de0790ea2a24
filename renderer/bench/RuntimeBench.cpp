// Pictures and the runtime viewer: a full redraw of a screen of transparent
// pictures blended over their background, and reading a screen of a prepared
// panel folder by its number.
#include "DrawScreen.h"

#include "../tests/PanelNumbers.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "records/PackedFile.h"
#include "screenobjects/WinObjData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace ks_render_test;

constexpr DWORD kScreenId = 1;
// With the 100 rectangles below, these make the 112 objects that the name of the second benchmark
// counts.
constexpr int kPictures = 12;
constexpr int kRects = 100;

// A 120 x 90 picture whose left half fades from clear to opaque.
QImage FadingPicture()
{
    // Red and blue stay fixed in step with the loops: x * 2 ends at 238 and y * 2 at 178. Alpha
    // climbs by 4 a column, so x = 63 gives 252, and from x = 64 the cap of 255 keeps it from
    // overflowing a byte.
    QImage picture(120, 90, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(200, x * 2, y * 2, std::min(255, x * 4)));
    return picture;
}

void Pack(const std::string& folder, int database, CKSRecord& record, CPanelNumbers& numbers)
{
    // The number becomes the file name: 1 gives DB0001.zdb for the screen and 10 gives DB0010.zdb
    // for the picture.
    CString name;
    name.Format("DB%04d.zdb", database);
    CPackedFile file(EScreenType::eGraphic640);
    file.Open(folder.c_str(), name, CPackedFile::openCreate | CPackedFile::openWithIndex);
    file.AddRec(&record, &CPanelNumbers::Resolve, &numbers);
    file.CloseFile();
}

// A prepared folder with one screen of pictures and rectangles, and its image.
struct SPreparedPanel {
    std::string folder;
    SPreparedPanel()
    {
        KSDBInit();  // the records' key descriptions name them while they pack
        char pattern[] = "/tmp/pictorum-bench-XXXXXX";
        folder = mkdtemp(pattern);
        CPanelNumbers numbers;
        // The number has to be assigned before Pack runs, because the table goes to AddRec with
        // its resolver. Both benchmarks later ask for the screen by this same kScreenId.
        numbers.Assign(SRecID::eScreen, "Main", kScreenId);
        CKSImageRec image;
        image.m_TagName = "Fade";
        KSImageFromQImage(FadingPicture(), image);
        CKSScreenRec screen;
        screen.m_TagName = "Main";
        screen.m_PanelType = static_cast<int>(EScreenType::eGraphic640);
        for (int i = 0; i < kPictures; ++i) {
            // Four pictures to a row, 150 apart and 120 down, so pictures of 120 x 90 do not
            // overlap: i = 5 lands at (150, 120).
            auto* bitmap = new CWinObjBitmap(static_cast<WORD>((i % 4) * 150), static_cast<WORD>((i / 4) * 120));
            bitmap->m_PropBitmap.m_strImageName = "Fade";
            bitmap->m_PropBitmap.m_bTrans = bitmap->m_PropBitmap.m_bAlpha = true;
            screen.m_Objects.AddTail(bitmap);
        }
        for (int i = 0; i < kRects; ++i) {
            // Twenty to a row, starting below the pictures: i = 45 lands at (150, 416), and the
            // last row ends at 462.
            auto* rect = new CWinObjRect(static_cast<WORD>((i % 20) * 30), static_cast<WORD>(380 + (i / 20) * 18));
            rect->m_PropRect.m_wWidth = 20;
            rect->m_PropRect.m_wHeight = 10;
            rect->m_PropFill.m_bEnabled = rect->m_PropFill.m_bUsed = true;
            screen.m_Objects.AddTail(rect);
        }
        Pack(folder, 1, screen, numbers);
        Pack(folder, 10, image, numbers);
    }
    ~SPreparedPanel() { std::filesystem::remove_all(folder); }
};

void BM_RedrawTwelveTransparentPictures(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the folder still exists while the draw object
    // is torn down.
    SPreparedPanel panel;
    SDrawScreenHost host;
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic640, &host);
    draw.SetRuntimeFolder(panel.folder.c_str());
    // The screen is read once, outside the timed loop, so the figure covers redrawing and no file
    // reading.
    CKSScreenRec* screen = draw.ChangeScreen(kScreenId);
    if (!screen) {
        state.SkipWithError("the prepared screen cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.Redraw(screen));
}
BENCHMARK(BM_RedrawTwelveTransparentPictures)->Unit(benchmark::kMillisecond);

void BM_ChangeScreenOf112Objects(benchmark::State& state)
{
    SPreparedPanel panel;
    SDrawScreenHost host;
    CDrawScreen draw;
    // Setup stays outside the loop here too; what is timed is ChangeScreen itself, asked for the
    // same screen number on each pass.
    draw.Init(EScreenType::eGraphic640, &host);
    draw.SetRuntimeFolder(panel.folder.c_str());
    for (auto _ : state)
        if (!draw.ChangeScreen(kScreenId))
            state.SkipWithError("the prepared screen cannot be read");
}
BENCHMARK(BM_ChangeScreenOf112Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
