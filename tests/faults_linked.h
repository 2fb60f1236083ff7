// SPDX-License-Identifier: BSD-2-Clause
// Faults injected into the library from the test side, for fault_test; see
// fault_core.h.  The test binary
// defines malloc, calloc, readdir and closedir itself, and operator new (its
// array and nothrow forms included); the shipped library
// binds to them ahead of the C library, and they forward to the C library
// unless a test has armed a fault.  Only calls made from inside the library
// are affected, so the test's own use of the same functions is left alone.
//
// Two faults are always on, since the library must cope with them anywhere:
// its malloc hands out memory filled with `poison`, not zeros, and its free
// leaves `free_errno` in errno, as a C library's free may.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace inject {

// The next allocation that the library makes fails, leaving `fail_errno` in
// errno, or with 0 errno as it was: the C standard asks a malloc for none.
extern bool fail_next_alloc;
extern int fail_errno;
// The next operator new of the test binary, the C++ header's included, throws
// std::bad_alloc.
extern bool fail_next_new;
// Allocations the library has made so far, and blocks it has freed.
extern long allocs;
extern long frees;

// Results for the library's next readdir calls, taken in order; while empty,
// the real reader answers.
struct Read {
    std::string name; // yielded as an entry when err is 0
    int err;          // otherwise readdir fails with this errno
    // The record placed so that the name's last byte is the last readable
    // one: the next page cannot be read.
    bool at_page_end = false;
    // readdir ends here, errno untouched: a directory without a single entry.
    bool end = false;
};
extern std::deque<Read> reads;

// While `next_length` is short of the end of `name_lengths`, the library's
// readdir yields the next of these lengths as a name, read i (from 0) made
// of the byte 'a' + i % 26, before `reads` is looked at.
extern std::vector<unsigned short> name_lengths;
extern size_t next_length;

// The last block the library allocated, and its size; `guard` bytes past
// it, filled with `poison`, show whether the library wrote past its block.
extern unsigned char *last_block;
extern size_t last_block_size;
constexpr size_t guard = 64;

// When armed, the library's next closedir closes the stream for real but
// reports `close_rc` with errno `close_errno`.
extern bool close_armed;
extern int close_rc;
extern int close_errno;

extern unsigned char poison;
extern int free_errno;

} // namespace inject
