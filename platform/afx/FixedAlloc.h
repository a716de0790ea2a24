// CFixedAlloc: memory for many objects of one size, taken in blocks of nBlockSize
// slots as the class library's fixed allocator does, and DECLARE_FIXED_ALLOC, which
// gives a class its own operator new and delete over one.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

class CFixedAlloc {
public:
    // Slots of nAllocSize bytes aligned to nAlign (at most the heap's own alignment),
    // nBlockSize of them to a block. A class's objects need only the class's alignment:
    // most of the suite's ask 8, and a slot then takes 8 bytes less.
    CFixedAlloc(size_t nAllocSize, size_t nBlockSize = 64, size_t nAlign = alignof(std::max_align_t));
    ~CFixedAlloc();
    CFixedAlloc(const CFixedAlloc&) = delete;
    CFixedAlloc& operator=(const CFixedAlloc&) = delete;

    size_t GetAllocSize() const { return m_nAllocSize; }
    // One slot; throws std::bad_alloc when no block can be had.
    void* Alloc();
    // Gives back a slot that Alloc gave (null is ignored). A block whose slots are
    // all free again goes back to the heap, all but one kept for the next Alloc, so
    // the memory of a large list goes when the list does.
    void Free(void* p) noexcept;
    // Blocks held now (the tests' view of when memory goes back).
    size_t GetBlockCount() const;

private:
    struct CBlock;
    struct CSlot;
    CBlock* NewBlock();
    void Unlink(CBlock* block) noexcept;
    void PushFront(CBlock* block) noexcept;

    const size_t m_nAllocSize;
    const size_t m_nAlign;
    const size_t m_nHeader;    // the block's address before each object, rounded to m_nAlign
    const size_t m_nSlotSize;  // the slot: its block's address, then the object
    const size_t m_nBlockSize;
    // Blocks with a free slot, the one to take from first; full blocks are known only
    // to their slots.
    CBlock* m_pAvailable = nullptr;
    CBlock* m_pEmpty = nullptr;  // one block of no object kept back
    size_t m_nBlocks = 0;
    // Objects may be made on one thread and freed on another. The lock is held for a
    // few dozen instructions, where a mutex would cost as much as the work it guards.
    class CLock {
    public:
        explicit CLock(const CFixedAlloc& owner) : m_flag(owner.m_lock)
        {
            if (m_flag.test_and_set(std::memory_order_acquire))
                Wait();
        }
        ~CLock() { m_flag.clear(std::memory_order_release); }

    private:
        void Wait();
        std::atomic_flag& m_flag;
    };
    mutable std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
};

// Inside a class declaration: its objects' memory comes from one CFixedAlloc. A class
// derived from it that is larger takes the plain heap (the sizes say which).
#define DECLARE_FIXED_ALLOC(class_name)                                                                          \
public:                                                                                                          \
    static void* operator new(size_t size);                                                                    \
    static void* operator new(size_t, void* p) noexcept { return p; }                                         \
    static void operator delete(void* p, size_t size) noexcept;                                               \
    static void operator delete(void*, void*) noexcept {}                                                     \
                                                                                                                 \
private:                                                                                                         \
    static CFixedAlloc& FixedAlloc();

// In a sanitizer build a class's objects take the plain heap, as the class library's
// debug builds do: ASan's quarantine then sees an object used after its slot would have
// been taken again, and LSan names an object never deleted (a block the allocator holds
// would keep it reachable). IMPLEMENT_FIXED_ALLOC_POOLED pools in every build: the
// allocator's own tests use it.
#if defined(__SANITIZE_ADDRESS__)
#define KS_FIXED_ALLOC_POOLS false
#else
#define KS_FIXED_ALLOC_POOLS true
#endif

// Small buffers (at most kSmallBufferMax bytes: the class library's arrays of a few
// pointers, such as an event's actions) come from slots of eight sizes (8 to 64 bytes,
// aligned to 8), as objects of a fixed-size class do; larger ones, and every one in a
// sanitizer build, from the heap. AfxFreeSmallBuffer must be told the size
// AfxAllocSmallBuffer was asked for.
inline constexpr size_t kSmallBufferMax = 64;
inline constexpr size_t kSmallBufferAlign = 8;
void* AfxAllocSmallBuffer(size_t nBytes);
void AfxFreeSmallBuffer(void* p, size_t nBytes) noexcept;

// The allocator of a standard container over those buffers (stateless: every one is
// equal to every other).
template <class T>
struct CSmallBufferAllocator {
    using value_type = T;
    CSmallBufferAllocator() noexcept = default;
    template <class U>
    CSmallBufferAllocator(const CSmallBufferAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if constexpr (alignof(T) > kSmallBufferAlign)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        else
            return static_cast<T*>(AfxAllocSmallBuffer(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if constexpr (alignof(T) > kSmallBufferAlign)
            ::operator delete(p);
        else
            AfxFreeSmallBuffer(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const CSmallBufferAllocator<U>&) const noexcept
    {
        return true;
    }
};

#define IMPLEMENT_FIXED_ALLOC(class_name, block_size) KS_IMPLEMENT_FIXED_ALLOC(class_name, block_size, KS_FIXED_ALLOC_POOLS)
#define IMPLEMENT_FIXED_ALLOC_POOLED(class_name, block_size) KS_IMPLEMENT_FIXED_ALLOC(class_name, block_size, true)

#define KS_IMPLEMENT_FIXED_ALLOC(class_name, block_size, pools)                                                 \
    CFixedAlloc& class_name::FixedAlloc()                                                                        \
    {                                                                                                            \
        /* Made on first use and never destroyed: objects freed while the program ends still find it. */      \
        static CFixedAlloc* alloc = new CFixedAlloc(sizeof(class_name), block_size, alignof(class_name));                            \
        return *alloc;                                                                                           \
    }                                                                                                            \
    void* class_name::operator new(size_t size)                                                                  \
    {                                                                                                            \
        return (pools) && size == sizeof(class_name) ? FixedAlloc().Alloc() : ::operator new(size);             \
    }                                                                                                            \
    void class_name::operator delete(void* p, size_t size) noexcept                                              \
    {                                                                                                            \
        if ((pools) && size == sizeof(class_name))                                                               \
            FixedAlloc().Free(p);                                                                                \
        else                                                                                                     \
            ::operator delete(p);                                                                                \
    }
