// Poisoning heap for test executables: freed blocks are filled and kept, so any touch after free shows.
//
// Opt-in per executable: add tests/support/poisoning_heap.cpp to the executable's own sources (not
// to a library it links); it then replaces the global operator new and delete of the whole program.
//
// Each block is a header (size, state, link), the caller's bytes and an 8-byte tail guard.
// - delete fills the caller's bytes with kPoisonByte and keeps the block: it is never handed out
//   again, so a stale pointer reads the poison (0xFEFEFEFE is no valid address in a 32-bit process)
//   and a stale write changes it.
// - A double delete, a pointer the heap never gave out or an overwritten tail guard is reported on
//   stderr at the delete, and the process ends at once with status 3.
// - Writes after free are found by Verify() and, at the latest, when the process exits: a written
//   block that no Verify() call has reported ends the process with status 3.
// Thread-safe; usable from static initialisers.
#pragma once

#include <cstddef>

namespace poisoning_heap {

constexpr unsigned char kPoisonByte = 0xFE;

struct Stats {
    std::size_t liveBlocks;      // given out and not deleted
    std::size_t liveBytes;       // the callers' bytes of those blocks
    std::size_t retainedBlocks;  // deleted, poisoned and kept
    std::size_t retainedBytes;
    std::size_t writtenAfterFree;  // blocks found written after free so far (each counted once)
};

// True in an executable that links the heap (false only through a stand-in that does not).
bool Active();

// Checks the poison of every retained block. Each block found written is reported on stderr with
// its size and first changed offset, poisoned again (so it is reported once), and counted; the
// return value is the number found by this sweep.
std::size_t Verify();

Stats GetStats();

// Bounds the memory the heap keeps: 0 (the default) keeps every freed block for the process's
// life. Otherwise, once the retained bytes pass the limit, the oldest retained blocks are checked
// (as by Verify) and given back to the system, which may then reuse their addresses.
void SetRetainLimit(std::size_t bytes);

}  // namespace poisoning_heap
