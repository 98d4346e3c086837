#include "engine/core/BlockPool.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define CARFACTORY_POOL_BLOCKS 0
#else
#define CARFACTORY_POOL_BLOCKS 1
#endif

namespace engine {
namespace {

// Each block starts with this header; the caller's memory follows it, 16-byte aligned.
struct Header {
    std::uint32_t magic;
    std::uint16_t sizeClass;  // kLarge: a block of its own from the heap
    std::uint16_t alignment;
    void* base;  // what the heap gave, for a large block
#if UINTPTR_MAX == 0xffffffffu
    std::uint32_t padding;  // 32-bit pointers (WebAssembly): the header still takes 16 bytes
#endif
};
static_assert(sizeof(Header) == 16);

constexpr std::uint32_t kMagic = 0x706f6f6cu;
constexpr std::uint16_t kLarge = 0xffff;
// Block sizes, header included. Fine steps where the physics library's objects and arrays
// cluster, so that a block wastes little.
constexpr std::array<std::size_t, 23> kClassBytes = {
    48,  64,   80,   96,   128,  160,  192,  256,  320,  384,   512,  640,
    768, 1024, 1280, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384};
constexpr std::size_t kSlabBytes = 16 * 1024;
constexpr std::size_t kMinBlocksPerSlab = 4;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClassBytes.size()> free{};
    std::array<std::size_t, kClassBytes.size()> freeCount{};
    bool filled = false;
    BlockPoolStats stats;
};

Pool& ThePool() {
    // Never destroyed: a library may free blocks from static destructors.
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t BlocksPerSlab(std::size_t c) {
    const std::size_t n = kSlabBytes / kClassBytes[c];
    return n < kMinBlocksPerSlab ? kMinBlocksPerSlab : n;
}

void AddSlab(Pool& pool, std::size_t c) {
    const std::size_t bytes = kClassBytes[c];
    const std::size_t n = BlocksPerSlab(c);
    auto* slab = static_cast<unsigned char*>(::operator new (bytes* n, std::align_val_t{16}));
    pool.stats.slabBytes += bytes * n;
    ++pool.stats.heapCalls;
    for (std::size_t i = 0; i < n; ++i) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + i * bytes);
        block->next = pool.free[c];
        pool.free[c] = block;
    }
    pool.freeCount[c] += n;
    pool.stats.freeBlocks += n;
}

void* AllocateLarge(std::size_t size, std::size_t alignment) {
    const std::size_t align = alignment < 16 ? 16 : alignment;
    // The header sits just below the caller's memory, which keeps the alignment.
    const std::size_t lead = align < sizeof(Header) ? sizeof(Header) : align;
    auto* base = static_cast<unsigned char*>(::operator new (size + lead, std::align_val_t{align}));
    auto* header = reinterpret_cast<Header*>(base + lead - sizeof(Header));
    header->magic = kMagic;
    header->sizeClass = kLarge;
    header->alignment = static_cast<std::uint16_t>(align);
    header->base = base;
    return base + lead;
}

}  // namespace

void* BlockAllocate(std::size_t size, std::size_t alignment) {
    const std::size_t need = size + sizeof(Header);
    std::size_t c = 0;
    while (c < kClassBytes.size() && kClassBytes[c] < need) ++c;
    Pool& pool = ThePool();
    if (!CARFACTORY_POOL_BLOCKS || alignment > 16 || c == kClassBytes.size()) {
        void* p = AllocateLarge(size, alignment);
        const std::lock_guard lock(pool.mutex);
        ++pool.stats.largeBlocks;
        ++pool.stats.heapCalls;
        return p;
    }
    const std::lock_guard lock(pool.mutex);
    if (!pool.filled) {
        // One slab of every class up front, so that a size first asked for on an event frame
        // is already there.
        pool.filled = true;
        for (std::size_t k = 0; k < kClassBytes.size(); ++k) AddSlab(pool, k);
    }
    if (pool.free[c] == nullptr) AddSlab(pool, c);
    FreeBlock* block = pool.free[c];
    pool.free[c] = block->next;
    --pool.freeCount[c];
    --pool.stats.freeBlocks;
    // Refill early, keeping half a slab in hand: what an event takes (a part hooked, a contact
    // begun, a routine started) then comes from the free list, and the heap is reached while a
    // scene is built.
    if (pool.freeCount[c] < BlocksPerSlab(c) / 2) AddSlab(pool, c);
    auto* header = reinterpret_cast<Header*>(block);
    header->magic = kMagic;
    header->sizeClass = static_cast<std::uint16_t>(c);
    header->alignment = 16;
    header->base = nullptr;
    return header + 1;
}

void BlockReserve(std::size_t size, std::size_t count) {
    if (!CARFACTORY_POOL_BLOCKS || count == 0) return;
    const std::size_t need = size + sizeof(Header);
    std::size_t c = 0;
    while (c < kClassBytes.size() && kClassBytes[c] < need) ++c;
    if (c == kClassBytes.size()) return;
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    // Handing out `count` blocks must not take the class below what BlockAllocate keeps in
    // hand, or the last of them would refill it.
    const std::size_t want = count + BlocksPerSlab(c) / 2;
    while (pool.freeCount[c] < want) AddSlab(pool, c);
}

void BlockFree(void* p) noexcept {
    if (p == nullptr) return;
    auto* header = static_cast<Header*>(p) - 1;
    if (header->magic != kMagic) {
        // Made by the physics library's default allocator before the pool was installed as
        // its allocator: that one keeps the heap's pointer just below the block.
        std::free(static_cast<void**>(p)[-1]);
        return;
    }
    Pool& pool = ThePool();
    if (header->sizeClass == kLarge) {
        void* base = header->base;
        const std::size_t align = header->alignment;
        header->magic = 0;
        ::operator delete (base, std::align_val_t{align});
        const std::lock_guard lock(pool.mutex);
        --pool.stats.largeBlocks;
        return;
    }
    const std::size_t c = header->sizeClass;
    header->magic = 0;
    auto* block = reinterpret_cast<FreeBlock*>(header);
    const std::lock_guard lock(pool.mutex);
    block->next = pool.free[c];
    pool.free[c] = block;
    ++pool.freeCount[c];
    ++pool.stats.freeBlocks;
}

BlockPoolStats GetBlockPoolStats() {
    Pool& pool = ThePool();
    const std::lock_guard lock(pool.mutex);
    return pool.stats;
}

bool BlockPoolReusesBlocks() {
    return CARFACTORY_POOL_BLOCKS != 0;
}

}  // namespace engine
