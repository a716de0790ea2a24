// CFixedAlloc: slots handed out and taken back in any order, blocks that go back to
// the heap when their objects do, a class's own new and delete over one, and the
// sanitizer's watch over its objects.
#include "afx/afx.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own answer to whether its heap gave a pointer.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

class CPooledBase : public CObject {
public:
    ~CPooledBase() override = default;
    char m_bytes[40] = {};
};

class CPooled : public CPooledBase {
    DECLARE_FIXED_ALLOC(CPooled)
public:
    explicit CPooled(int value = 0) : m_value(value) {}
    ~CPooled() override { ++s_destroyed; }
    int m_value;
    static inline int s_destroyed = 0;
    static size_t Blocks() { return FixedAlloc().GetBlockCount(); }
};
IMPLEMENT_FIXED_ALLOC_POOLED(CPooled, 8)

// Larger than its base: the base's new and delete give it the plain heap.
class CLargerPooled : public CPooled {
public:
    char m_more[100] = {};
};

class CThrowsWhenMade : public CPooledBase {
    DECLARE_FIXED_ALLOC(CThrowsWhenMade)
public:
    CThrowsWhenMade() { throw 7; }
    static size_t Blocks() { return FixedAlloc().GetBlockCount(); }
};
IMPLEMENT_FIXED_ALLOC_POOLED(CThrowsWhenMade, 4)

// Declared as the suite's own classes are: pooled in a release build, on the heap in a
// sanitizer build.
class CPooledInRelease : public CPooledBase {
    DECLARE_FIXED_ALLOC(CPooledInRelease)
public:
    static size_t Blocks() { return FixedAlloc().GetBlockCount(); }
};
IMPLEMENT_FIXED_ALLOC(CPooledInRelease, 8)

// Every slot is distinct, aligned and writable whole; a freed slot of a block that
// still holds objects is taken again before any new block, and freed in any order the
// blocks without objects go back (one kept).
TEST(FixedAlloc, SlotsComeBackInAnyOrderAndEmptyBlocksGo)
{
    enum class Order { Forward, Backward, Shuffled, Alternate };
    for (Order order : {Order::Forward, Order::Backward, Order::Shuffled, Order::Alternate}) {
        CFixedAlloc alloc(24, 8);
        std::vector<void*> slots;
        for (int i = 0; i < 100; ++i) {
            void* p = alloc.Alloc();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            std::memset(p, i, 24);
            slots.push_back(p);
        }
        EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
        EXPECT_EQ(alloc.GetBlockCount(), 13u);  // 100 slots, 8 a block
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(static_cast<BYTE*>(slots[i])[23], static_cast<BYTE>(i)) << "no slot overlaps another";
        // Every other slot freed leaves each block half used: they are taken again.
        std::set<void*> freed;
        for (size_t i = 1; i < slots.size(); i += 2) {
            alloc.Free(slots[i]);
            freed.insert(slots[i]);
        }
        for (size_t i = 1; i < slots.size(); i += 2) {
            slots[i] = alloc.Alloc();
            EXPECT_EQ(freed.erase(slots[i]), 1u) << "a freed slot is taken again";
        }
        EXPECT_EQ(alloc.GetBlockCount(), 13u);
        switch (order) {
        case Order::Forward:
            break;
        case Order::Backward:
            std::reverse(slots.begin(), slots.end());
            break;
        case Order::Shuffled:
            std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
            break;
        case Order::Alternate: {
            // Every other slot first, so that every block is left partly used.
            std::vector<void*> alternate;
            for (size_t start : {0, 1})
                for (size_t i = start; i < slots.size(); i += 2)
                    alternate.push_back(slots[i]);
            slots = alternate;
            break;
        }
        }
        for (void* p : slots)
            alloc.Free(p);
        EXPECT_EQ(alloc.GetBlockCount(), 1u) << "only one empty block is kept";
        alloc.Free(nullptr);
        // The kept block serves again.
        void* again = alloc.Alloc();
        EXPECT_EQ(alloc.GetBlockCount(), 1u);
        alloc.Free(again);
    }
}

// A slot takes its object's alignment, not the heap's: the block's address before an
// object of a class aligned to 8 is one pointer, so its slots lie 8 bytes closer; each is
// aligned as asked and writable whole.
TEST(FixedAlloc, SlotsTakeTheirObjectsAlignment)
{
    struct Case {
        size_t size;
        size_t align;
        size_t spacing;
    } const cases[] = {{40, 8, 48}, {40, 16, 64}, {4, 4, 16}, {480, 8, 488}, {24, 8, 32}};
    for (const Case& c : cases) {
        CFixedAlloc alloc(c.size, 4, c.align);
        std::vector<BYTE*> slots;
        for (size_t i = 0; i < 9; ++i) {
            slots.push_back(static_cast<BYTE*>(alloc.Alloc()));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.back()) % c.align, 0u) << c.size;
            std::memset(slots.back(), static_cast<int>(i), c.size);
        }
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ(static_cast<size_t>(slots[i] - slots[i - 1]), c.spacing) << c.size << " bytes, slot " << i;
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i][c.size - 1], static_cast<BYTE>(i)) << "no slot overlaps another";
        EXPECT_EQ(alloc.GetBlockCount(), 3u);
        for (BYTE* p : slots)
            alloc.Free(p);
        EXPECT_EQ(alloc.GetBlockCount(), 1u);
    }
}

// Small buffers of every size up to the bound and beyond are distinct, aligned and
// writable whole, and go back whatever their order; in a sanitizer build they are the
// heap's, so that ASan and LSan watch them.
TEST(FixedAlloc, SmallBuffersOfEverySize)
{
    std::vector<std::pair<BYTE*, size_t>> buffers;
    for (size_t size = 1; size <= kSmallBufferMax + 40; size += 3) {
        auto* p = static_cast<BYTE*>(AfxAllocSmallBuffer(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kSmallBufferAlign, 0u) << size;
        std::memset(p, static_cast<int>(size), size);
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__sanitizer_get_ownership(p)) << size;
#endif
        buffers.emplace_back(p, size);
    }
    for (const auto& [p, size] : buffers)
        EXPECT_TRUE(std::all_of(p, p + size, [size = size](BYTE b) { return b == static_cast<BYTE>(size); })) << size;
    std::shuffle(buffers.begin(), buffers.end(), std::mt19937(3));
    for (const auto& [p, size] : buffers)
        AfxFreeSmallBuffer(p, size);
    // The arrays of the class library keep their elements there.
    CDWordArray values;
    for (DWORD i = 0; i < 100; ++i) {
        values.Add(i);
        ASSERT_EQ(values.GetAt(static_cast<INT_PTR>(i) / 2), i / 2);
    }
}

// Objects made and deleted through a base pointer reach their class's allocator; a
// larger derived class and arrays use the heap; a constructor that throws gives its
// slot back.
TEST(FixedAlloc, ClassNewAndDeleteKeepEveryDeleteRight)
{
    ASSERT_LE(CPooled::Blocks(), 1u);
    {
        std::vector<std::unique_ptr<CObject>> objects;
        for (int i = 0; i < 20; ++i)
            objects.emplace_back(new CPooled(i));
        EXPECT_EQ(CPooled::Blocks(), 3u);  // 20 objects, 8 a block (a kept empty block is used first)
        objects.emplace_back(new CLargerPooled);
        EXPECT_EQ(CPooled::Blocks(), 3u) << "the larger class takes no slot";
        auto array = std::make_unique<CPooled[]>(3);
        array[2].m_value = 5;
        const int destroyed = CPooled::s_destroyed;
        objects.clear();
        EXPECT_EQ(CPooled::s_destroyed, destroyed + 21);
    }
    EXPECT_LE(CPooled::Blocks(), 1u);
    const size_t throwing = CThrowsWhenMade::Blocks();
    for (int i = 0; i < 10; ++i)
        EXPECT_THROW(new CThrowsWhenMade, int);
    EXPECT_LE(CThrowsWhenMade::Blocks(), std::max<size_t>(throwing, 1));
}

// Objects made on one thread and deleted on another, by several threads at once.
TEST(FixedAlloc, ThreadsMakeAndFreeAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kObjects = 20000;
    std::vector<std::vector<CPooled*>> made(kThreads);
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t) {
        makers.emplace_back([&, t] {
            for (int i = 0; i < kObjects; ++i)
                made[static_cast<size_t>(t)].push_back(new CPooled(t * kObjects + i));
        });
    }
    for (auto& thread : makers)
        thread.join();
    std::vector<std::thread> freers;
    for (int t = 0; t < kThreads; ++t) {
        freers.emplace_back([&, t] {
            // Each thread frees another's objects, checking that none was overwritten.
            const auto& list = made[static_cast<size_t>((t + 1) % kThreads)];
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(list[i]->m_value, ((t + 1) % kThreads) * kObjects + static_cast<int>(i));
                delete list[i];
            }
        });
    }
    for (auto& thread : freers)
        thread.join();
    EXPECT_LE(CPooled::Blocks(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build the suite's classes take the heap, so that LSan names an object
// never deleted and ASan's quarantine sees one used after its delete.
TEST(FixedAlloc, SanitizerBuildsGiveTheSuitesClassesTheHeap)
{
    auto object = std::make_unique<CPooledInRelease>();
    EXPECT_TRUE(__sanitizer_get_ownership(object.get()));
    EXPECT_EQ(CPooledInRelease::Blocks(), 0u);
    auto pooled = std::make_unique<CPooled>();
    EXPECT_FALSE(__sanitizer_get_ownership(pooled.get())) << "the pooled form still pools";
}
#else
TEST(FixedAlloc, ReleaseBuildsPoolTheSuitesClasses)
{
    auto object = std::make_unique<CPooledInRelease>();
    EXPECT_EQ(CPooledInRelease::Blocks(), 1u);
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer still sees an object used after its delete, a write past its end and
// a second delete.
TEST(FixedAllocDeathTest, SanitizerSeesUseAfterDeleteOverrunAndSecondDelete)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* object = new CPooled(3);
            delete object;
            volatile int value = object->m_value;
            (void)value;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* object = new CPooled(3);
            auto* bytes = reinterpret_cast<volatile char*>(object);
            bytes[sizeof(CPooled) + 4] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* object = new CPooled(3);
            delete object;
            delete object;  // its destructor or the allocator sees it
        },
        "use-after-poison|deleted a second time");
}
#endif

}  // namespace
