// CFixedAlloc.
#include "FixedAlloc.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A free slot and every slot's block address are out of bounds for the program, so
// that ASan still reports an object used after its delete or written past its end.
#define KS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
// A free slot's object is poisoned: freeing it again is a double delete.
#define KS_FREED_ALREADY(p) __asan_address_is_poisoned(p)
#else
#define KS_POISON(p, n) ((void)(p), (void)(n))
#define KS_UNPOISON(p, n) ((void)(p), (void)(n))
#define KS_FREED_ALREADY(p) ((void)(p), false)
#endif

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t RoundUp(size_t n, size_t align = kAlign) { return (n + align - 1) / align * align; }
// A power of two from the pointer's alignment to the heap's.
size_t SlotAlign(size_t align)
{
    size_t a = alignof(void*);
    while (a < align && a < kAlign)
        a *= 2;
    return a;
}
}  // namespace

// A slot: the address of its block (so that Free finds it without a search), then
// the object; a free slot links to the next free slot of its block instead (in its
// object's first bytes when the header is one pointer).
struct CFixedAlloc::CSlot {
    CBlock* pBlock;
    CSlot* pNextFree;
};

// A block: its links among the blocks with free slots, its free slots, how many of
// its slots hold an object and how many were ever handed out (the slots beyond are
// taken in order, so a new block needs no free list made).
struct CFixedAlloc::CBlock {
    CBlock* pPrev;
    CBlock* pNext;
    CSlot* pFree;
    size_t nUsed;
    size_t nCarved;
};

void CFixedAlloc::CLock::Wait()
{
    // A holder taken off its core is waited for without burning the core meanwhile.
    while (m_flag.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

CFixedAlloc::CFixedAlloc(size_t nAllocSize, size_t nBlockSize, size_t nAlign)
    : m_nAllocSize(nAllocSize),
      m_nAlign(SlotAlign(nAlign)),
      m_nHeader(RoundUp(sizeof(void*), m_nAlign)),
      m_nSlotSize(m_nHeader + RoundUp(nAllocSize < sizeof(void*) ? sizeof(void*) : nAllocSize, m_nAlign)),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 1)
{
}

CFixedAlloc::~CFixedAlloc()
{
    // Only blocks without objects can go: an object still held keeps its block.
    if (m_pEmpty)
        ::operator delete(m_pEmpty);
}

size_t CFixedAlloc::GetBlockCount() const
{
    CLock lock(*this);
    return m_nBlocks;
}

CFixedAlloc::CBlock* CFixedAlloc::NewBlock()
{
    void* memory = ::operator new(RoundUp(sizeof(CBlock)) + m_nBlockSize * m_nSlotSize);
    auto* block = ::new (memory) CBlock{nullptr, nullptr, nullptr, 0, 0};
    KS_POISON(reinterpret_cast<char*>(memory) + RoundUp(sizeof(CBlock)), m_nBlockSize * m_nSlotSize);
    ++m_nBlocks;
    return block;
}

void CFixedAlloc::Unlink(CBlock* block) noexcept
{
    (block->pPrev ? block->pPrev->pNext : m_pAvailable) = block->pNext;
    if (block->pNext)
        block->pNext->pPrev = block->pPrev;
    block->pPrev = block->pNext = nullptr;
}

void CFixedAlloc::PushFront(CBlock* block) noexcept
{
    block->pPrev = nullptr;
    block->pNext = m_pAvailable;
    if (m_pAvailable)
        m_pAvailable->pPrev = block;
    m_pAvailable = block;
}

void* CFixedAlloc::Alloc()
{
    static_assert(sizeof(CSlot) <= 2 * sizeof(void*), "a free slot's links lie in its header and object");
    CLock lock(*this);
    CBlock* block = m_pAvailable;
    if (!block) {
        block = m_pEmpty ? m_pEmpty : NewBlock();
        m_pEmpty = nullptr;
        PushFront(block);
    }
    CSlot* slot = block->pFree;
    if (slot) {
        KS_UNPOISON(slot, sizeof(CSlot));
        block->pFree = slot->pNextFree;
    } else {
        slot = reinterpret_cast<CSlot*>(reinterpret_cast<char*>(block) + RoundUp(sizeof(CBlock)) +
                                        block->nCarved++ * m_nSlotSize);
        KS_UNPOISON(slot, sizeof(CSlot));
    }
    slot->pBlock = block;
    KS_POISON(slot, m_nHeader);
    if (++block->nUsed == m_nBlockSize)
        Unlink(block);  // full: found again through its slots when one is freed
    void* object = reinterpret_cast<char*>(slot) + m_nHeader;
    KS_UNPOISON(object, m_nAllocSize);
    return object;
}

void CFixedAlloc::Free(void* p) noexcept
{
    if (!p)
        return;
    if (KS_FREED_ALREADY(p)) {
        std::fprintf(stderr, "CFixedAlloc: the object at %p is deleted a second time\n", p);
        std::abort();
    }
    auto* slot = reinterpret_cast<CSlot*>(static_cast<char*>(p) - m_nHeader);
    CBlock* release = nullptr;
    {
        CLock lock(*this);
        KS_UNPOISON(slot, sizeof(CSlot));
        CBlock* block = slot->pBlock;
        const bool wasFull = block->nUsed == m_nBlockSize;
        slot->pNextFree = block->pFree;
        block->pFree = slot;
        KS_POISON(slot, m_nSlotSize);
        --block->nUsed;
        if (wasFull)
            PushFront(block);
        if (block->nUsed != 0)
            return;
        // No object left in the block: one such block is kept for the next Alloc,
        // and any other goes back to the heap (outside the lock).
        Unlink(block);
        if (!m_pEmpty) {
            m_pEmpty = block;
            return;
        }
        --m_nBlocks;
        release = block;
    }
    ::operator delete(release);
}

// ---- small buffers ----------------------------------------------------------------

namespace {
constexpr size_t kSmallStep = kSmallBufferAlign;
constexpr size_t kSmallClasses = kSmallBufferMax / kSmallStep;
static_assert(kSmallBufferMax % kSmallStep == 0, "whole steps");

// Made on first use and never destroyed, as a class's allocator: a buffer freed while
// the program ends still finds its pool.
CFixedAlloc& SmallPool(size_t nBytes)
{
    static CFixedAlloc* pools[kSmallClasses] = {
        new CFixedAlloc(1 * kSmallStep, 256, kSmallBufferAlign), new CFixedAlloc(2 * kSmallStep, 256, kSmallBufferAlign),
        new CFixedAlloc(3 * kSmallStep, 256, kSmallBufferAlign), new CFixedAlloc(4 * kSmallStep, 256, kSmallBufferAlign),
        new CFixedAlloc(5 * kSmallStep, 128, kSmallBufferAlign), new CFixedAlloc(6 * kSmallStep, 128, kSmallBufferAlign),
        new CFixedAlloc(7 * kSmallStep, 128, kSmallBufferAlign), new CFixedAlloc(8 * kSmallStep, 128, kSmallBufferAlign)};
    return *pools[(nBytes - 1) / kSmallStep];
}
}  // namespace

void* AfxAllocSmallBuffer(size_t nBytes)
{
    if (KS_FIXED_ALLOC_POOLS && nBytes != 0 && nBytes <= kSmallBufferMax)
        return SmallPool(nBytes).Alloc();
    return ::operator new(nBytes);
}

void AfxFreeSmallBuffer(void* p, size_t nBytes) noexcept
{
    if (KS_FIXED_ALLOC_POOLS && nBytes != 0 && nBytes <= kSmallBufferMax)
        SmallPool(nBytes).Free(p);
    else
        ::operator delete(p);
}
