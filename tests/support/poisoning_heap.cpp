// Replacement global operator new/delete that poison freed blocks and never reuse them (see the header).
#include "poisoning_heap.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace poisoning_heap {
namespace {

// These are the marks for Header::state, telling a block given out from one already freed. Any
// other value means the pointer was not made here.
constexpr std::uint32_t kLive = 0x4556494Cu;   // "LIVE"
constexpr std::uint32_t kFreed = 0x45455246u;  // "FREE"
// These bytes of kGuardByte are written just past each block's end and checked on delete.
constexpr std::size_t kGuardSize = 8;
constexpr unsigned char kGuardByte = 0xA5;

// The header sits directly before the caller's bytes, so HeaderOf finds it by stepping back one
// Header.
struct Header {
    std::size_t size;   // the caller's bytes
    Header* next;       // the next retained block (oldest first)
    std::uint32_t offset;  // from the system's block to this header (aligned allocations)
    std::uint32_t state;
};

// Constant-initialised, so that allocations made by other static initialisers find it ready.
SRWLOCK lock = SRWLOCK_INIT;
// Freed blocks are kept, not returned, in a singly linked queue from oldest to newest.
Header* oldest = nullptr;
Header* newest = nullptr;
// Zero means freed blocks are kept without limit.
std::size_t retainLimit = 0;
Stats stats = {};

struct Locked {
    Locked() { AcquireSRWLockExclusive(&lock); }
    ~Locked() { ReleaseSRWLockExclusive(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

unsigned char* UserBytes(Header* header)
{
    return reinterpret_cast<unsigned char*>(header + 1);
}

Header* HeaderOf(void* user)
{
    return static_cast<Header*>(user) - 1;
}

// _Exit ends the process at once, without destructors or atexit handlers, so nothing touches the
// heap after a fault is found.
[[noreturn]] void Fail(const char* what, void* user)
{
    std::fprintf(stderr, "poisoning heap: %s at %p\n", what, user);
    std::fflush(stderr);
    std::_Exit(3);
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    // Alignment 0 from the plain operators, or anything below Header's own alignment, becomes
    // alignof(Header).
    if (alignment < alignof(Header))
        alignment = alignof(Header);
    // This leaves room for the header, up to alignment-1 bytes of padding, and the guard. On a
    // 64-bit build Header is 24 bytes, so 32-byte alignment adds 64 bytes.
    const std::size_t overhead = sizeof(Header) + alignment + kGuardSize;
    if (size > SIZE_MAX - overhead)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, size + overhead));
    if (!raw)
        return nullptr;
    std::uintptr_t user = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
    // The address is rounded up to the alignment. With raw at 0x1000, a 24-byte Header and
    // alignment 32, user goes from 0x1018 to 0x1020, the header lies at 0x1008 and offset is 8.
    user = (user + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    Header* header = HeaderOf(reinterpret_cast<void*>(user));
    header->size = size;
    header->next = nullptr;
    // The offset lets the heap recover the address HeapAlloc returned when the block is finally
    // freed.
    header->offset = static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(header) - raw);
    header->state = kLive;
    std::memset(UserBytes(header) + size, kGuardByte, kGuardSize);
    // The lock covers only the shared counters, since the header is in no list yet.
    Locked hold;
    ++stats.liveBlocks;
    stats.liveBytes += size;
    return UserBytes(header);
}

// The first byte of a retained block that no longer holds the poison, or size when none.
std::size_t FirstWritten(Header* header)
{
    const unsigned char* bytes = UserBytes(header);
    for (std::size_t i = 0; i < header->size; ++i) {
        if (bytes[i] != kPoisonByte)
            return i;
    }
    return header->size;
}

// Caller holds the lock.
bool CheckRetained(Header* header)
{
    // A block passes only when every one of its bytes still holds the poison.
    std::size_t written = FirstWritten(header);
    if (written == header->size)
        return true;
    std::fprintf(stderr, "poisoning heap: block %p of %u bytes written after free (first at offset %u)\n",
                 static_cast<void*>(UserBytes(header)), static_cast<unsigned>(header->size),
                 static_cast<unsigned>(written));
    std::fflush(stderr);
    // The block is re-poisoned so the same write is reported once, not by every later sweep.
    std::memset(UserBytes(header), kPoisonByte, header->size);
    ++stats.writtenAfterFree;
    return false;
}

// Caller holds the lock.
void ReleaseOldestOverLimit()
{
    // Blocks are freed oldest-first until the retained bytes fit the limit. Each one is checked a
    // last time before its memory goes back to the system.
    while (retainLimit && stats.retainedBytes > retainLimit && oldest) {
        Header* header = oldest;
        oldest = header->next;
        if (!oldest)
            newest = nullptr;
        CheckRetained(header);
        --stats.retainedBlocks;
        stats.retainedBytes -= header->size;
        // The state is cleared before HeapFree, so the header no longer reads as freed.
        header->state = 0;
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<unsigned char*>(header) - header->offset);
    }
}

void Release(void* user)
{
    if (!user)
        return;
    Header* header = HeaderOf(user);
    // These checks run before the lock. A double delete is seen because retained blocks stay
    // allocated with their freed mark.
    if (header->state == kFreed)
        Fail("double delete", user);
    if (header->state != kLive)
        Fail("delete of a pointer the heap did not give out", user);
    const unsigned char* guard = UserBytes(header) + header->size;
    for (std::size_t i = 0; i < kGuardSize; ++i) {
        if (guard[i] != kGuardByte)
            Fail("write past the end of a block", user);
    }
    // The block is poisoned outside the lock, because it is still only the caller's until it is
    // queued.
    std::memset(user, kPoisonByte, header->size);
    Locked hold;
    header->state = kFreed;
    header->next = nullptr;
    // The block is appended at the newest end, so the queue stays oldest-first for
    // ReleaseOldestOverLimit.
    if (newest)
        newest->next = header;
    else
        oldest = header;
    newest = header;
    --stats.liveBlocks;
    stats.liveBytes -= header->size;
    ++stats.retainedBlocks;
    stats.retainedBytes += header->size;
    ReleaseOldestOverLimit();
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// A write after free that no test's own sweep reported fails the run when the process ends.
struct ExitSweep {
    ExitSweep() = default;
    ExitSweep(const ExitSweep&) = delete;
    ExitSweep& operator=(const ExitSweep&) = delete;
    // This runs during static destruction after main returns. A write after free that no Verify
    // call caught still ends the run with exit code 3.
    ~ExitSweep()
    {
        if (Verify() != 0)
            Fail("blocks written after free found at exit", nullptr);
    }
};
ExitSweep exitSweep;

}  // namespace

bool Active()
{
    return true;
}

std::size_t Verify()
{
    // Checks every retained block under the lock and returns how many had been written.
    // CheckRetained re-poisons each of those blocks.
    Locked hold;
    std::size_t found = 0;
    for (Header* header = oldest; header; header = header->next) {
        if (!CheckRetained(header))
            ++found;
    }
    return found;
}

Stats GetStats()
{
    Locked hold;
    return stats;
}

void SetRetainLimit(std::size_t bytes)
{
    Locked hold;
    retainLimit = bytes;
    // Lowering the limit frees retained blocks at once until the rest fit.
    ReleaseOldestOverLimit();
}

}  // namespace poisoning_heap

using poisoning_heap::AllocateOrThrow;

// The throwing forms turn a null from Allocate into std::bad_alloc. The nothrow forms return the
// null instead.
void* operator new(std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return poisoning_heap::Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return poisoning_heap::Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return poisoning_heap::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return poisoning_heap::Allocate(size, static_cast<std::size_t>(alignment));
}

// Every delete form goes to Release. The size and alignment arguments are not passed on, because
// the header records both the size and the offset back to the system block.
void operator delete(void* block) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    poisoning_heap::Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    poisoning_heap::Release(block);
}
