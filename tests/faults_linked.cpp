// SPDX-License-Identifier: BSD-2-Clause
#include "faults_linked.h"

#include "fault_core.h"

#include <veldran/dir.h>

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include <sys/mman.h>
#include <unistd.h>

// Older systems (NetBSD 6) name anonymous mappings only so.
#if !defined(MAP_ANONYMOUS) && defined(MAP_ANON)
#define MAP_ANONYMOUS MAP_ANON
#endif

namespace inject {
bool fail_next_alloc = false;
int fail_errno = ENOMEM;
bool fail_next_new = false;
long allocs = 0;
std::deque<Read> reads;
std::vector<unsigned short> name_lengths;
size_t next_length = 0;
unsigned char *last_block = nullptr;
size_t last_block_size = 0;
bool close_armed = false;
unsigned char poison = 0xA5;
int free_errno = EDOM;
long frees = 0;
int close_rc = 0;
int close_errno = 0;
} // namespace inject

namespace {

// fault_next_definition, looked up once into *slot.  A plain pointer, not a
// guarded static; racing lookups store the same value.
void *cached_next_definition(void **slot, void *self)
{
    void *next = __atomic_load_n(slot, __ATOMIC_RELAXED);
    if (next == nullptr) {
        next = fault_next_definition(self);
        __atomic_store_n(slot, next, __ATOMIC_RELAXED);
    }
    return next;
}

// No function-local statics here: their guards would call into a sanitizer's
// runtime before it is up.  Racing lookups store the same value.
void *library_base;

bool from_library(void *caller)
{
    void *base = __atomic_load_n(&library_base, __ATOMIC_RELAXED);
    Dl_info info;
    if (base == nullptr) {
        void *fn = dlsym(RTLD_DEFAULT, "VELDRAN_DIR_read");
        if (fn == nullptr || dladdr(fn, &info) == 0)
            return false;
        base = info.dli_fbase;
        __atomic_store_n(&library_base, base, __ATOMIC_RELAXED);
    }
    return dladdr(caller, &info) != 0 && info.dli_fbase == base;
}

// dlsym may allocate while the real allocator is still being looked up; such
// early requests are served from here and never freed.
alignas(max_align_t) unsigned char early[16384];
size_t early_used = 0;
bool resolving = false;

void *early_alloc(size_t n)
{
    n = (n + alignof(max_align_t) - 1) & ~(alignof(max_align_t) - 1);
    if (early_used + n > sizeof early)
        abort();
    void *p = early + early_used;
    early_used += n;
    return p;
}

bool is_early(void *p) { return p >= early && p < early + sizeof early; }

using malloc_fn = void *(*)(size_t);
using calloc_fn = void *(*)(size_t, size_t);
using realloc_fn = void *(*)(void *, size_t);
using free_fn = void (*)(void *);
malloc_fn real_malloc;
calloc_fn real_calloc;
realloc_fn real_realloc;
free_fn real_free;

void resolve_allocator()
{
    resolving = true;
    real_malloc = reinterpret_cast<malloc_fn>(fault_next_definition(reinterpret_cast<void *>(&malloc)));
    real_calloc = reinterpret_cast<calloc_fn>(fault_next_definition(reinterpret_cast<void *>(&calloc)));
    real_realloc = reinterpret_cast<realloc_fn>(fault_next_definition(reinterpret_cast<void *>(&realloc)));
    real_free = reinterpret_cast<free_fn>(fault_next_definition(reinterpret_cast<void *>(&free)));
    resolving = false;
}

enum class Alloc { other, library, fail };

// What an allocation made by `caller` is to do.
Alloc classify(void *caller)
{
    if (!from_library(caller))
        return Alloc::other;
    ++inject::allocs;
    if (!inject::fail_next_alloc)
        return Alloc::library;
    inject::fail_next_alloc = false;
    return Alloc::fail;
}

} // namespace

extern "C" {

void *malloc(size_t n)
{
    if (real_malloc == nullptr) {
        if (resolving)
            return early_alloc(n);
        resolve_allocator();
    }
    switch (classify(__builtin_return_address(0))) {
    case Alloc::other:
        return real_malloc(n);
    case Alloc::library: {
        auto *p = static_cast<unsigned char *>(real_malloc(n + inject::guard));
        if (p == nullptr)
            return p;
        inject::last_block = p;
        inject::last_block_size = n;
        return memset(p, inject::poison, n + inject::guard);
    }
    case Alloc::fail:
        break;
    }
    if (inject::fail_errno != 0)
        errno = inject::fail_errno;
    return nullptr;
}

// An optimiser may fuse the library's malloc and memset into calloc.
void *calloc(size_t n, size_t size)
{
    if (real_calloc == nullptr) {
        if (resolving)
            return memset(early_alloc(n * size), 0, n * size);
        resolve_allocator();
    }
    switch (classify(__builtin_return_address(0))) {
    case Alloc::other:
        return real_calloc(n, size);
    case Alloc::library: {
        // One object only, as the library asks for one cursor.
        size_t bytes = n * size;
        auto *p = static_cast<unsigned char *>(real_calloc(1, bytes + inject::guard));
        if (p == nullptr)
            return p;
        inject::last_block = p;
        inject::last_block_size = bytes;
        memset(p + bytes, inject::poison, inject::guard);
        return p;
    }
    case Alloc::fail:
        break;
    }
    if (inject::fail_errno != 0)
        errno = inject::fail_errno;
    return nullptr;
}

void *realloc(void *p, size_t n)
{
    if (real_realloc == nullptr)
        resolve_allocator();
    if (is_early(p)) {
        void *q = real_malloc(n);
        size_t left = size_t(early + sizeof early - static_cast<unsigned char *>(p));
        if (q != nullptr)
            memcpy(q, p, n < left ? n : left);
        return q;
    }
    return real_realloc(p, n);
}

// The library never calls it, but libc++abi takes an exception's memory so;
// defined here, it comes from the heap that free below returns it to, also
// where a sanitizer linked into this binary serves an allocator of its own.
void *aligned_alloc(size_t align, size_t n)
{
    static void *next;
    using aligned_alloc_fn = void *(*)(size_t, size_t);
    auto real = reinterpret_cast<aligned_alloc_fn>(
        cached_next_definition(&next, reinterpret_cast<void *>(&aligned_alloc)));
    return real(align, n);
}

void free(void *p)
{
    if (p == nullptr || is_early(p))
        return;
    if (real_free == nullptr)
        resolve_allocator();
    real_free(p);
    // Only once the library is known: looking it up may itself free.
    if (__atomic_load_n(&library_base, __ATOMIC_RELAXED) != nullptr &&
        from_library(__builtin_return_address(0))) {
        ++inject::frees;
        errno = inject::free_errno;
    }
}

struct dirent *readdir(DIR *d)
{
    static void *next;
    auto real = reinterpret_cast<struct dirent *(*)(DIR *)>(
        cached_next_definition(&next, reinterpret_cast<void *>(&readdir)));
    bool lengths = inject::next_length < inject::name_lengths.size();
    if ((!lengths && inject::reads.empty()) || !from_library(__builtin_return_address(0)))
        return real(d);
    if (lengths) {
        // Only the name and its terminator change from one read to the next.
        alignas(struct dirent) static unsigned char made[offsetof(struct dirent, d_name) + 4096];
        size_t i = inject::next_length++;
        size_t len = inject::name_lengths[i];
        auto *e = reinterpret_cast<struct dirent *>(made);
        e->d_ino = 1;
        char *name = reinterpret_cast<char *>(made) + offsetof(struct dirent, d_name);
        memset(name, 'a' + static_cast<int>(i % 26), len);
        name[len] = '\0';
        return e;
    }

    inject::Read r = inject::reads.front();
    inject::reads.pop_front();
    if (r.end)
        return nullptr;
    if (r.err != 0) {
        errno = r.err;
        return nullptr;
    }
    if (r.at_page_end) {
        // Two pages, the second unreadable; the record ends where it begins,
        // unaligned as that may leave it, so it is written as bytes.
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = offsetof(struct dirent, d_name) + r.name.size();
        auto *pages = static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (pages == MAP_FAILED || size > page || mprotect(pages + page, page, PROT_NONE) != 0)
            abort();
        char *rec = pages + page - size;
        struct dirent head;
        memset(&head, 0, sizeof head);
        head.d_ino = 1;
        memcpy(rec, &head, offsetof(struct dirent, d_name));
        memcpy(rec + offsetof(struct dirent, d_name), r.name.data(), r.name.size());
        return reinterpret_cast<struct dirent *>(rec); // left mapped: the library may keep it until the next read
    }
    // Room for names longer than any file system allows.
    alignas(struct dirent) static unsigned char slot[offsetof(struct dirent, d_name) + 4096];
    return fault_entry(slot, sizeof slot, r.name.data(), r.name.size());
}

int closedir(DIR *d)
{
    static void *next;
    auto real = reinterpret_cast<int (*)(DIR *)>(
        cached_next_definition(&next, reinterpret_cast<void *>(&closedir)));
    if (!inject::close_armed || !from_library(__builtin_return_address(0)))
        return real(d);
    inject::close_armed = false;
    real(d);
    errno = inject::close_errno;
    return inject::close_rc;
}

} // extern "C"

void *operator new(size_t n)
{
    if (inject::fail_next_new) {
        inject::fail_next_new = false;
        throw std::bad_alloc();
    }
    if (void *p = malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

// The array and nothrow forms too, so that every allocation the C++ header
// makes comes here, also where a checker such as valgrind replaces the C++
// library's own.
void *operator new[](size_t n) { return operator new(n); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept
{
    try {
        return operator new(n);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void operator delete[](void *p) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
