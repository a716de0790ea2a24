// Packing and unpacking the large bodies of the media and recipe records: a full
// 640 x 480 picture at 32 bits per pixel and a recipe of 10,000 values.
#include "database/KSImageRec.h"
#include "database/KSRecipeRec.h"

#include <benchmark/benchmark.h>

namespace {

// Times a full round trip, Pack and then UnPack through one memory file, for two records with
// large bodies. Each benchmark builds its record once before the loop and hands it to the
// PackAndUnpack template, which passes no callback and counts the packed bytes once per round
// trip.
CKSImageRec FullScreenImage()
{
    CKSImageRec image;
    image.m_TagName = "Background";
    image.m_dwCx = 640;
    image.m_dwCy = 480;
    image.m_BitsPerPixel = 32;
    // Four bytes per pixel at 32 bits: 1,228,800 bytes, to be kept in step with the three fields
    // above.
    image.m_ImageBytes.SetSize(640 * 480 * 4);
    for (INT_PTR i = 0; i < image.m_ImageBytes.GetSize(); ++i)
        image.m_ImageBytes[i] = static_cast<BYTE>(i);
    return image;
}

CKSRecipeRec LongRecipe(DWORD count)
{
    CKSRecipeRec recipe;
    recipe.m_TagName = "Batch";
    recipe.m_TemplateName = "Template";
    for (DWORD i = 0; i < count; ++i)
        recipe.m_Values.AddTail(static_cast<float>(i) * 0.25f);
    recipe.m_NofPointsInTemplate = count;
    return recipe;
}

template <class Rec>
void PackAndUnpack(benchmark::State& state, Rec& record)
{
    Rec back;
    for (auto _ : state) {
        CMemFile file(1 << 20);
        record.Pack(file, nullptr, nullptr, SRecID::ePoint);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(file.GetLength()));
        // Pack leaves the position at the end of the data, so UnPack would find nothing to read
        // without this.
        file.SeekToBegin();
        back.UnPack(file, nullptr, nullptr);
        benchmark::DoNotOptimize(back);
    }
}

void BM_ImagePackUnpack(benchmark::State& state)
{
    CKSImageRec image = FullScreenImage();
    PackAndUnpack(state, image);
}
BENCHMARK(BM_ImagePackUnpack);

void BM_RecipePackUnpack(benchmark::State& state)
{
    CKSRecipeRec recipe = LongRecipe(10000);
    PackAndUnpack(state, recipe);
}
BENCHMARK(BM_RecipePackUnpack);

}  // namespace
