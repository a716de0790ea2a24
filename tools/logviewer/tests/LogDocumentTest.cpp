// The document: level mask, the waiting list and "Empty Log".
#include "LogDocument.h"

#include <gtest/gtest.h>

namespace {

// Takes the list window's place. ShowWaitingRecords does nothing, so records stay in the
// document's waiting list where the tests can count them, and RemoveAllRows only counts its calls.
class FakeView : public ILogView {
public:
    void ShowWaitingRecords() override {}
    void RemoveAllRows() override { ++removals; }
    int removals = 0;
};

std::unique_ptr<CLogObject> Record(LONG level, const char* text = "text")
{
    return std::make_unique<CLogObject>(text, level, "tester");
}

}  // namespace

TEST(LogDocument, LevelMaskDecidesWhatIsShown)
{
    // Level n is governed by bit n - 1, so 0x3 lets levels 1 and 2 through and 0x80000000 lets
    // through level 32 alone. Levels 0, 33, -1 and 0x7FFFFFFF have no bit, so even kAllLevels must
    // reject them.
    const DWORD levels1and2 = 0x3;
    const struct {
        DWORD mask;
        LONG level;
        bool shown;
    } cases[] = {
        {levels1and2, 1, true},
        {levels1and2, 2, true},
        {levels1and2, 3, false},
        {CKestrineTracewellDoc::kAllLevels, 32, true},
        {CKestrineTracewellDoc::kAllLevels, 0, false},
        {CKestrineTracewellDoc::kAllLevels, 33, false},
        {CKestrineTracewellDoc::kAllLevels, -1, false},
        {CKestrineTracewellDoc::kAllLevels, 0x7FFFFFFF, false},
        {0x80000000u, 32, true},
    };
    for (const auto& c : cases) {
        CKestrineTracewellDoc doc;
        doc.SetLevelMask(c.mask);
        doc.AddRecord(Record(c.level));
        EXPECT_EQ(doc.GetWaitingCount(), c.shown ? 1u : 0u) << std::hex << c.mask << " level " << std::dec << c.level;
    }
}

TEST(LogDocument, BurstIsShownInArrivalOrderAfterOnePost)
{
    CKestrineTracewellDoc doc;
    FakeView view;
    int posts = 0;
    doc.SetView(&view, [&] { ++posts; });
    for (int i = 0; i < 100; ++i) {
        CString text;
        text.Format("burst %d", i);
        doc.AddRecord(Record(3, text));
    }
    // Only the first record added to an empty list posts; the other 99 find a post already under
    // way. Posting for each record would flood the message queue during a burst.
    EXPECT_EQ(posts, 1);
    const auto records = doc.TakeWaitingRecords();
    ASSERT_EQ(records.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        CString want;
        want.Format("burst %d", i);
        EXPECT_EQ(records[i]->GetMessage(), want);
    }
    // Taking the records leaves the list empty and allows the next post, which is why one more
    // record brings the count to 2.
    EXPECT_TRUE(doc.TakeWaitingRecords().empty());
    doc.AddRecord(Record(3));
    EXPECT_EQ(posts, 2);
}

TEST(LogDocument, EmptyLogClearsEverythingAndLaterRecordsShowAgain)
{
    CKestrineTracewellDoc doc;
    FakeView view;
    doc.SetView(&view, {});
    doc.AddRecord(Record(1));
    doc.AddRecord(Record(2));
    doc.OnEmptyLog();
    EXPECT_EQ(doc.GetWaitingCount(), 0u);
    EXPECT_EQ(view.removals, 1);
    doc.AddRecord(Record(1));
    EXPECT_EQ(doc.GetWaitingCount(), 1u);
}

TEST(LogDocument, SavedLogHoldsTheWaitingRecordsAndLoadsBack)
{
    CKestrineTracewellDoc doc;
    doc.AddRecord(Record(2, "first"));
    doc.AddRecord(Record(5, "second"));
    CMemFile file;
    {
        // The inner scope destroys the archive first, which flushes its buffer into the file
        // before the bytes are read.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
    }
    std::vector<BYTE> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    ASSERT_GE(bytes.size(), 4u);
    // The file starts with the record count as four bytes, low byte first, so two records give 2,
    // 0, 0, 0.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), (std::vector<BYTE>{2, 0, 0, 0}));

    // With the last byte missing the second record is incomplete, but the first is still shown.
    // Two bytes end inside the count, so no record can be read.
    const struct {
        size_t keep;    // bytes of the file given to the loader
        size_t shown;   // records shown
        bool complete;  // loaded without error
    } cases[] = {{bytes.size(), 2, true}, {bytes.size() - 1, 1, false}, {2, 0, false}};
    for (const auto& c : cases) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
        CMemFile in(part.data(), static_cast<UINT>(part.size()));
        CKestrineTracewellDoc loaded;
        // This record must be gone in each case, even when the load fails inside the count and 0
        // records are expected.
        loaded.AddRecord(Record(1, "emptied by the load"));
        bool complete = true;
        try {
            CArchive ar(&in, CArchive::load);
            loaded.Serialize(ar);
        } catch (CException* e) {
            complete = false;
            // MFC exceptions are caught by pointer, and the handler that ends them has to release
            // them with Delete.
            e->Delete();
        }
        EXPECT_EQ(complete, c.complete) << c.keep;
        const auto records = loaded.TakeWaitingRecords();
        ASSERT_EQ(records.size(), c.shown) << c.keep;
        if (c.shown == 2) {
            EXPECT_STREQ(records[1]->GetMessage(), "second");
            EXPECT_EQ(records[1]->GetLevel(), 5);
        }
    }
}
