// Recipes and recipe templates: packed bodies and references, value fitting, the
// long count form of the archive, database rows, damaged packed bodies.
#include "DbFixture.h"
#include "PackTestSupport.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"

#include <gtest/gtest.h>

namespace {

// The point count is passed apart from the values, so a test can build a recipe whose list is
// shorter or longer than the template it names. Pack has to settle that difference.
CKSRecipeRec MakeRecipe(const char* name, const char* templateName, std::vector<float> values, DWORD points)
{
    CKSRecipeRec recipe;
    recipe.m_TagName = name;
    recipe.m_PanelName = "Panel1";
    recipe.m_TemplateName = templateName;
    for (float value : values)
        recipe.m_Values.AddTail(value);
    recipe.m_NofPointsInTemplate = points;
    return recipe;
}

CKSRecipeTemplate MakeTemplate(const char* name, DWORD security, std::vector<const char*> points)
{
    CKSRecipeTemplate recipeTemplate;
    recipeTemplate.m_TagName = name;
    recipeTemplate.m_PanelName = "Panel1";
    recipeTemplate.m_Security = security;
    for (const char* point : points)
        recipeTemplate.m_Points.AddTail(point);
    return recipeTemplate;
}

// GetNext returns the current item and moves pos on, and pos turns null after the last one. An
// empty list has a null head position, so it gives an empty vector.
std::vector<float> Values(const CKSRecipeRec& recipe)
{
    std::vector<float> values;
    for (POSITION pos = recipe.m_Values.GetHeadPosition(); pos;)
        values.push_back(recipe.m_Values.GetNext(pos));
    return values;
}

std::vector<std::string> Points(const CKSRecipeTemplate& recipeTemplate)
{
    std::vector<std::string> points;
    for (POSITION pos = recipeTemplate.m_Points.GetHeadPosition(); pos;)
        points.push_back(recipeTemplate.m_Points.GetNext(pos).GetString());
    return points;
}


// Two fixed bytes, then a four-byte template number of 0. When a callback supplies a number, the
// same two bytes stand before it, as with Dword(12) in the callback test.
const PackBytesT kNoTemplateRef = {0x08, 0x00, 0x00, 0x00, 0x00, 0x00};

}  // namespace

// Packing announces the record with its primary keys, which the tables give once
// the library has started.
class RecipeTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test packs a record without
    // its table description.
    void SetUp() override { ASSERT_EQ(KSDBInit(), KSDB_OK); }
};
class RecipeTemplateTest : public RecipeTest {};

TEST_F(RecipeTest, PackFitsTheValuesToTheTemplate)
{
    struct Case {
        std::vector<float> values;
        DWORD points;
        std::vector<float> packed;
    };
    // The template's count decides the length: three values against 2 points lose the last one,
    // against 4 points they gain a 0.0f, and against 3 they stay as they are. An empty recipe with
    // 0 points packs just the count.
    const Case cases[] = {
        {{1.5f, 2.5f, 3.5f}, 2, {1.5f, 2.5f}},
        {{1.5f, 2.5f, 3.5f}, 4, {1.5f, 2.5f, 3.5f, 0.0f}},
        {{1.5f, 2.5f, 3.5f}, 3, {1.5f, 2.5f, 3.5f}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        CKSRecipeRec recipe = MakeRecipe("Mix", "T1", c.values, c.points);
        // The body is the name, the template reference, the count and then the floats. For the
        // second case that is 5 + 6 + 4 + 4 * 4 = 31 bytes, with a count of 4 although the recipe
        // was given three values.
        PackBytesT expected = Concat({PackedName("Mix"), kNoTemplateRef, Dword(c.points)});
        for (float value : c.packed)
            expected = Concat({expected, Float(value)});
        EXPECT_EQ(PackToMemory(recipe), expected) << c.points;
        EXPECT_EQ(Values(recipe), c.packed);  // the fitted list stays

        // Every field starts with a value the body does not hold, so anything UnPack fails to
        // replace shows up. The 9.0f has to go even when the packed list is empty.
        CKSRecipeRec back = MakeRecipe("old", "Kept", {9.0f}, 77);
        UnPackFromMemory(expected, back);
        EXPECT_EQ(back.m_TagName, "Mix");
        EXPECT_EQ(Values(back), c.packed);
        EXPECT_EQ(back.m_TemplateName, "Kept");   // no callback, no name for the reference
        // The count read back is the count packed, so the recipe packs again as it came.
        EXPECT_EQ(back.m_NofPointsInTemplate, c.points);
        EXPECT_EQ(PackToMemory(back), expected) << c.points;
    }
}

TEST_F(RecipeTest, TemplateReferenceGoesThroughTheCallback)
{
    CKSRecipeRec recipe = MakeRecipe("Mix", "Batch", {1.0f}, 1);
    PackRecorder recorder;
    // The recorder answers two kinds of question: recordId is the number of the record being
    // packed, which comes back through id, and numbers gives the records it refers to by name.
    recorder.recordId = 5;
    recorder.numbers = {{"Batch", 12}};
    DWORD id = 0;
    const PackBytesT bytes = PackToMemory(recipe, &PackRecorder::Callback, &recorder, &id);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(bytes, Concat({PackedName("Mix"), {0x08, 0x00}, Dword(12), Dword(1), Float(1.0f)}));
    // Two calls are expected, first the recipe itself and then its template. The assertion is
    // fatal because the lines below index both entries.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].type, SRecID::eRecipe);
    EXPECT_EQ(recorder.calls[0].keys, (std::vector<std::string>{"Mix", "Panel1"}));
    EXPECT_EQ(recorder.calls[1].caption, "Recipe Properties");
    // A recipe stores just the template's name. The panel in the key is the recipe's own, so a
    // template is looked up on the same panel as the recipe.
    EXPECT_EQ(recorder.calls[1].keys, (std::vector<std::string>{"Batch", "Panel1"}));
    EXPECT_EQ(recorder.calls[1].type, SRecID::eRecipeTemplate);

    // A template the callback does not know keeps number 0; the caption lets the
    // producer say which recipe refers to it.
    CKSRecipeRec orphan = MakeRecipe("Lost", "Gone", {}, 0);
    PackRecorder unknown;
    EXPECT_EQ(PackToMemory(orphan, &PackRecorder::Callback, &unknown),
              Concat({PackedName("Lost"), kNoTemplateRef, Dword(0)}));
    EXPECT_EQ(unknown.calls[1].caption, "Recipe Properties");

    // Reading: the callback names template 12; an unknown number leaves the name.
    CKSRecipeRec back;
    // The same recorder now works the other way round: number 12 in the bytes leads back to the
    // name "Batch".
    UnPackFromMemory(bytes, back, &PackRecorder::Callback, &recorder);
    EXPECT_EQ(back.m_TemplateName, "Batch");
    EXPECT_EQ(recorder.calls.back().caption, "Recipe Properties");
    // On reading, the callback is handed an empty key list along with the number, and the names it
    // supplies become the reference.
    EXPECT_TRUE(recorder.calls.back().keys.empty());
    CKSRecipeRec notFound = MakeRecipe("x", "Before", {}, 0);
    PackRecorder empty;
    UnPackFromMemory(bytes, notFound, &PackRecorder::Callback, &empty);
    EXPECT_EQ(notFound.m_TemplateName, "Before");
    // The values follow the reference in the body, so this also shows that a reference nobody can
    // name does not stop or shift the rest of the read.
    EXPECT_EQ(Values(notFound), std::vector<float>{1.0f});
}

TEST_F(RecipeTemplateTest, PointsPackAsNumbersOnly)
{
    CKSRecipeTemplate recipeTemplate = MakeTemplate("T1", 0x8001, {"P1", "Unknown", "P3"});
    // Without a callback every point is number 0.
    EXPECT_EQ(PackToMemory(recipeTemplate),
              Concat({PackedName("T1"), Dword(0x8001), Dword(3), Dword(0), Dword(0), Dword(0)}));

    PackRecorder recorder;
    recorder.numbers = {{"P1", 4}, {"P3", 9}};
    const PackBytesT bytes = PackToMemory(recipeTemplate, &PackRecorder::Callback, &recorder);
    // "Unknown" is left unnumbered: 0, not the number of the point before it, which
    // would have the panel write its value to P1.
    EXPECT_EQ(bytes, Concat({PackedName("T1"), Dword(0x8001), Dword(3), Dword(4), Dword(0), Dword(9)}));
    // One call announces the template and one follows for each of the three points, including the
    // unknown one. That is why the loop below starts at index 1.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].type, SRecID::eRecipeTemplate);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(recorder.calls[i].caption, "Recipe Template Properties");
        EXPECT_EQ(recorder.calls[i].type, SRecID::ePoint);
        EXPECT_EQ(recorder.calls[i].keys[1], "Panel1");
    }

    // Reading without a callback consumes the numbers and leaves the list empty.
    CKSRecipeTemplate silent = MakeTemplate("old", 0, {"stale"});
    // The extra byte stands for whatever follows the body in a larger file. UnPack must leave it
    // unread even though it keeps none of the points.
    PackBytesT withTail = Concat({bytes, {0xAB}});
    // This CMemFile works directly on the vector's memory, so withTail has to outlive it and must
    // not be resized meanwhile.
    CMemFile tail(withTail.data(), static_cast<UINT>(withTail.size()));
    silent.UnPack(tail, nullptr, nullptr);
    EXPECT_TRUE(Points(silent).empty());
    EXPECT_EQ(silent.m_Security, 0x8001u);
    // The body is 4 bytes of name, 4 of security, 4 of count and 3 * 4 of point numbers, 24 in
    // all. A reader that skipped the numbers for want of a callback would stop at 12 and throw off
    // the record after it.
    EXPECT_EQ(tail.GetPosition(), bytes.size());

    // With a callback, the points it can name, in order.
    CKSRecipeTemplate named;
    UnPackFromMemory(bytes, named, &PackRecorder::Callback, &recorder);
    EXPECT_EQ(Points(named), (std::vector<std::string>{"P1", "P3"}));  // number 0 names no point
    EXPECT_EQ(recorder.calls.back().caption, "Recipe Template Properties");
}

TEST_F(RecipeTest, ArchiveUsesTheLongCountFormBeyond65534Values)
{
    struct Case {
        DWORD count;
        PackBytesT countBytes;
    };
    // An MFC archive writes a count below 0xFFFF as one word; otherwise it writes the word 0xFFFF
    // and then the count as four bytes. So 65535 is the first to need the long form, and 70000,
    // which is 0x11170, follows its marker as 70 11 01 00.
    const Case cases[] = {
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        std::vector<float> values(c.count);
        // Each value differs from its neighbours, so a lost or shifted one is noticed. Halves in
        // this range are exact in a float, which lets the lists be compared with plain equality.
        for (DWORD i = 0; i < c.count; ++i)
            values[i] = static_cast<float>(i) * 0.5f;
        CKSRecipeRec recipe = MakeRecipe("Long", "T", values, c.count);
        CKSRecipeRec back;
        const PackBytesT archived = ArchiveRoundTrip(recipe, back);
        // The values are the last thing in the archive at four bytes each, so the count is found
        // by stepping back from the end. For 65534 values that is 262136 bytes plus the 2 of the
        // count. A field archived after the list would break this sum.
        const size_t countAt = archived.size() - c.count * 4 - c.countBytes.size();
        EXPECT_EQ(PackBytesT(archived.begin() + static_cast<long>(countAt),
                             archived.begin() + static_cast<long>(countAt + c.countBytes.size())),
                  c.countBytes);
        EXPECT_EQ(Values(back), values);
        EXPECT_EQ(back.m_TemplateName, "T");
        EXPECT_EQ(back.m_NofPointsInTemplate, c.count);
    }
}

TEST_F(RecipeTest, DumpLines)
{
    CKSRecipeRec recipe = MakeRecipe("Mix", "T1", {1.5f, 0.1f}, 2);
    // The texts are matched character for character, so a label changed in the dump must be
    // changed here too. 0.1f has to print as 0.1 and not with the digits of its binary form.
    EXPECT_EQ(DumpLines(recipe), (std::vector<std::string>{"TagName='Mix'", "PanelName='Panel1'", "Panel Type='-1'",
                                                      "Templare Name='T1'", "m_NofPointsInTemplate='2'",
                                                      "Value 0='1.5'", "Value 1='0.1'"}));
    // The security value is dumped in upper-case hex without a prefix, while the recipe's point
    // count above is decimal.
    CKSRecipeTemplate recipeTemplate = MakeTemplate("T1", 0xBEEF, {"P1", "P2"});
    EXPECT_EQ(DumpLines(recipeTemplate),
              (std::vector<std::string>{"TagName='T1'", "PanelName='Panel1'", "Panel Type='-1'", "m_Security='BEEF'",
                                        "Point 0='P1'", "Point 1='P2'"}));
}

class RecipeDbTest : public DbTest {};

TEST_F(RecipeDbTest, RecipesAndTemplatesAreStoredUnderLongNames)
{
    const std::string name(40, 'r');  // wider than the 20 characters of other records' names
    // 70000 values need the long count form, so this takes 280000 bytes of floats and that form
    // through the database as well.
    std::vector<float> values(70000, 2.25f);
    CKSRecipeRec recipe = MakeRecipe(name.c_str(), "T1", values, 70000);
    // An unset panel type is -1, so 9 proves that the field is really stored and read.
    recipe.m_PanelType = 9;
    ASSERT_EQ(KSDBWriteRecord(m_db, &recipe), KSDB_OK);
    CKSRecipeTemplate recipeTemplate = MakeTemplate(name.c_str(), 7, {"P1", "P2", "P3"});
    ASSERT_EQ(KSDBWriteRecord(m_db, &recipeTemplate), KSDB_OK);
    Reopen();

    CKSRecipeRec back;
    // Name and panel make up the primary key, so they are all that ReadRecord needs. The other
    // fields stay at their defaults until the read fills them.
    back.m_TagName = name.c_str();
    back.m_PanelName = "Panel1";
    ASSERT_EQ(KSDBReadRecord(m_db, &back), KSDB_OK);
    EXPECT_EQ(Values(back), values);
    EXPECT_EQ(back.m_TemplateName, "T1");
    EXPECT_EQ(back.m_NofPointsInTemplate, 70000u);
    EXPECT_EQ(back.m_PanelType, 9);

    CKSRecipeTemplate templateBack;
    templateBack.m_TagName = name.c_str();
    templateBack.m_PanelName = "Panel1";
    ASSERT_EQ(KSDBReadRecord(m_db, &templateBack), KSDB_OK);
    EXPECT_EQ(Points(templateBack), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(templateBack.m_Security, 7u);

    for (CRuntimeClass* cls : {RUNTIME_CLASS(CKSRecipeRec), RUNTIME_CLASS(CKSRecipeTemplate)}) {
        EXPECT_EQ(CKSRecord::GetFieldWidth(cls, "TagName"), 255);
        EXPECT_EQ(CKSRecord::GetTableInfo(cls)->GetNumFields(1), 2);
    }
}

class RecipePackTest : public PackedFolderTest {};

TEST_F(RecipePackTest, PackedFileRoundTripAndDamagedBodies)
{
    CKSRecipeTemplate recipeTemplate = MakeTemplate("T1", 3, {"P1", "P2"});
    CKSRecipeRec recipe = MakeRecipe("Mix", "T1", {1.0f, 2.0f}, 2);
    CKSRecipeTemplate templateReader;
    CKSRecipeRec recipeReader;
    struct Kind {
        const char* name;
        CKSRecord* record;
        CKSRecord* reader;
        size_t countAt;  // where the item count sits in the frame
    };
    // Eight bytes stand before the body. In the template the count follows the packed "T1" (4
    // bytes) and the security (4), at offset 16; in the recipe it follows "Mix" (5) and the
    // template reference (6), at 19. A change to either layout has to be carried over here.
    const Kind kinds[] = {{"template", &recipeTemplate, &templateReader, 8 + 4 + 4},
                          {"recipe", &recipe, &recipeReader, 8 + 5 + 6}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        PackRecorder recorder;
        PackAll({kind.record}, recorder);
        ExpectEveryCutFails(*kind.reader);
        const PackBytesT good = ReadFile(Zdb());
        // A count far beyond the frame is refused before anything is read for it.
        PackBytesT bad = good;
        // At four bytes an item this count makes 0x100000000 bytes, which wraps to 0 in 32 bits. A
        // size check done in 32-bit arithmetic would therefore let it pass.
        const PackBytesT huge = Dword(0x40000000);
        std::copy(huge.begin(), huge.end(), bad.begin() + static_cast<long>(kind.countAt));
        WriteFile(Zdb(), bad);
        EXPECT_EQ(ReadFirst(*kind.reader), KSDB_FILE_ERROR + CFileException::endOfFile);
        // Putting the good bytes back shows that the same reader still works after a refused body.
        // It also loads the values that are checked after the loop.
        WriteFile(Zdb(), good);
        EXPECT_EQ(ReadFirst(*kind.reader), 0u);
    }
    EXPECT_EQ(Values(recipeReader), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(templateReader.m_Security, 3u);
}
