// SPDX-License-Identifier: BSD-2-Clause
// Drives a listing with a sequence of calls taken from the input, checking
// every result against a model, over one of two readers:
// - the file system's: a small directory of arbitrary names made from the
//   input, the model what the plain reader says it holds;
// - an injected one (the C library's readdir interposed from here, as the
//   fault tests do): entries described by the input, among them what no
//   file system gives (names of 1,024, 1,025 and more bytes, names that
//   start with a NUL byte) and failing reads, the model what the library's
//   contract says of each.
//
// Input: one byte, whose bit 16 picks the injected reader and whose value
// mod 16 is the number of entries.  For the file system, per name a length
// byte (1 + b mod 255) and that many name bytes (NUL and '/' flipped to 0x80
// and 0xAF).  For the injected reader, per entry a kind byte, mod 6, and its
// bytes: a name (a length byte, 1 + b mod 255, and that many bytes, a NUL
// among them ending the name), 1,024 bytes, 1,025 bytes, 1,025 + 8 b bytes
// (each of these a byte b, repeated), a NUL byte and 1 + b mod 32 more, or a
// failing read (b mod 4: EIO, the reader's own ENAMETOOLONG, EOVERFLOW,
// ENOENT).  Then one byte per call, mod 5: read, read with a null path, read
// with a null handle address, end, read until the end and once past it.
#include <veldran/dir.h>

#include "../tests/fault_core.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "dir_fuzz: %s (errno %d)\n", what, errno);
        abort();
    }
}

// The lowest free descriptor: it moves if a descriptor is leaked.
int lowest_free_fd()
{
    int fd = open("/", O_RDONLY | O_DIRECTORY);
    close(fd);
    return fd;
}

using Counts = std::map<std::string, int>;

// The injected reader's entries, taken in order across listings (they are
// the file system's state, not a listing's), then the end for good.
struct Entry {
    std::string bytes; // as the reader gives them
    int err;           // or the read fails with this errno
};
std::vector<Entry> entries;
size_t next_entry = 0;
bool injecting = false;

} // namespace

// The library's readdir while an injected run lasts; otherwise (the model's
// own reads, the replay's) the C library's.
extern "C" struct dirent *readdir(DIR *d)
{
    static void *real;
    if (real == nullptr)
        real = fault_next_definition(reinterpret_cast<void *>(&readdir));
    if (!injecting)
        return reinterpret_cast<struct dirent *(*)(DIR *)>(real)(d);
    if (next_entry == entries.size())
        return nullptr;
    const Entry &e = entries[next_entry++];
    if (e.err != 0) {
        errno = e.err;
        return nullptr;
    }
    alignas(struct dirent) static unsigned char slot[offsetof(struct dirent, d_name) + 4096];
    return fault_entry(slot, sizeof slot, e.bytes.data(), e.bytes.size());
}

namespace {

Counts plain(const char *path)
{
    Counts c;
    DIR *d = opendir(path);
    check(d != nullptr, "plain opendir");
    while (const struct dirent *e = readdir(d))
        ++c[e->d_name];
    closedir(d);
    return c;
}

struct Listing {
    VELDRAN_DIR_cursor *handle = nullptr;
    Counts yielded;
    const char *address = nullptr;
    bool exhausted = false;
};

// One read with a valid handle address and path, checked against the model.
void read_one(Listing &l, const char *path, const Counts &model)
{
    bool was_open = l.handle != nullptr;
    const char *name = VELDRAN_DIR_read(&l.handle, path);
    if (!was_open) {
        check(l.handle != nullptr && name != nullptr, "opening read yields a name");
        l = Listing{l.handle, {}, nullptr, false};
    }
    if (name == nullptr) {
        check(errno == 0, "end of listing leaves errno 0");
        check(l.handle != nullptr, "an exhausted listing stays open");
        check(l.exhausted || l.yielded == model, "listing ends after every entry");
        l.exhausted = true;
        return;
    }
    check(!l.exhausted, "no name after the end");
    check(l.address == nullptr || l.address == name, "one address per listing");
    // The whole buffer: the name, then zeros through the terminator.
    size_t len = strlen(name);
    for (size_t i = len; i <= VELDRAN_DIR_NAME_MAX; ++i)
        check(name[i] == '\0', "buffer is zero after the name");
    l.address = name;
    auto it = model.find(name);
    check(it != model.end(), "name exists");
    check(++l.yielded[name] <= it->second, "name not repeated");
}

// One read of the injected reader, checked against what the contract says
// of the entry it meets: its name up to the first NUL, then zeros; a name
// over VELDRAN_DIR_NAME_MAX bytes refused with ENAMETOOLONG and the buffer
// cleared; one that starts with NUL refused with EIO, as is the reader's own
// ENAMETOOLONG; the reader's other errors as they are, the name kept; past
// the entries, the end.  The listing stays open throughout.
struct Injected {
    VELDRAN_DIR_cursor *handle = nullptr;
    const char *address = nullptr;
    std::string shown; // what the buffer holds
};

void read_injected(Injected &l, const char *path)
{
    bool was_open = l.handle != nullptr;
    size_t at = next_entry;
    const char *name = VELDRAN_DIR_read(&l.handle, path);
    int err = errno;
    check(l.handle != nullptr, "an injected listing stays open");
    if (!was_open) {
        l.address = nullptr;
        l.shown.clear();
    }
    if (at == entries.size()) {
        check(name == nullptr && err == 0, "past the entries, the end");
    } else if (entries[at].err != 0) {
        int want = entries[at].err == ENAMETOOLONG ? EIO : entries[at].err;
        check(name == nullptr && err == want, "a failing read as the contract says");
    } else {
        std::string want(entries[at].bytes.c_str()); // up to the first NUL
        if (want.empty()) {
            check(name == nullptr && err == EIO, "a name that starts with NUL refused with EIO");
            l.shown.clear();
        } else if (want.size() > VELDRAN_DIR_NAME_MAX) {
            check(name == nullptr && err == ENAMETOOLONG, "an over-long name refused");
            l.shown.clear();
        } else {
            check(name != nullptr && want == name, "the name up to its first NUL");
            check(l.address == nullptr || l.address == name, "one address per listing");
            l.address = name;
            l.shown = want;
        }
    }
    if (l.address != nullptr) {
        check(l.shown.compare(0, std::string::npos, l.address, l.shown.size()) == 0, "the buffer holds its name");
        for (size_t i = l.shown.size(); i <= VELDRAN_DIR_NAME_MAX; ++i)
            check(l.address[i] == '\0', "buffer is zero after the name");
    }
}

void parse_entries(const uint8_t *&p, const uint8_t *end, int count)
{
    static const int errors[] = {EIO, ENAMETOOLONG, EOVERFLOW, ENOENT};
    entries.clear();
    next_entry = 0;
    for (int i = 0; i < count && end - p >= 2; ++i) {
        int kind = *p++ % 6;
        uint8_t b = *p++;
        char fill = b != 0 ? char(b) : 'x';
        Entry e{{}, 0};
        switch (kind) {
        case 0:
            for (size_t len = 1 + b % 255; len > 0 && p < end; --len, ++p)
                e.bytes.push_back(char(*p));
            if (e.bytes.empty())
                e.bytes = "n";
            break;
        case 1:
            e.bytes.assign(VELDRAN_DIR_NAME_MAX, fill);
            break;
        case 2:
            e.bytes.assign(VELDRAN_DIR_NAME_MAX + 1, fill);
            break;
        case 3:
            e.bytes.assign(VELDRAN_DIR_NAME_MAX + 1 + 8 * size_t(b), fill);
            break;
        case 4:
            e.bytes.assign(1, '\0');
            e.bytes.append(1 + b % 32, 'z');
            break;
        default:
            e.err = errors[b % 4];
            break;
        }
        entries.push_back(e);
    }
}

void run_injected(const uint8_t *p, const uint8_t *end, const char *dir)
{
    const int fds = lowest_free_fd();
    Injected l;
    injecting = true;
    for (; p < end; ++p) {
        switch (*p % 5) {
        case 0:
            read_injected(l, dir);
            break;
        case 1: {
            VELDRAN_DIR_cursor *before = l.handle;
            check(VELDRAN_DIR_read(&l.handle, nullptr) == nullptr && errno == EINVAL, "null path refused");
            check(l.handle == before, "null path changes nothing");
            break;
        }
        case 2:
            check(VELDRAN_DIR_read(nullptr, dir) == nullptr && errno == EINVAL, "null handle address refused");
            break;
        case 3:
            if (l.handle != nullptr) {
                check(VELDRAN_DIR_end(&l.handle) == 1, "end succeeds");
                l = Injected{};
            }
            break;
        case 4:
            while (next_entry < entries.size())
                read_injected(l, dir);
            read_injected(l, dir);
            break;
        }
    }
    if (l.handle != nullptr)
        check(VELDRAN_DIR_end(&l.handle) == 1, "final end succeeds");
    injecting = false;
    check(lowest_free_fd() == fds, "no descriptor leaked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *p = data, *end = data + size;
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/veldran-fuzz.XXXXXX";
    std::vector<char> buf(tmpl.c_str(), tmpl.c_str() + tmpl.size() + 1);
    char *dir = buf.data();
    check(mkdtemp(dir) != nullptr, "mkdtemp");
    int dfd = open(dir, O_RDONLY | O_DIRECTORY);
    check(dfd >= 0, "open fixture");

    int first = p < end ? *p++ : 0;
    if (first & 16) {
        parse_entries(p, end, first % 16);
        run_injected(p, end, dir);
        close(dfd);
        check(rmdir(dir) == 0, "fixture removed");
        return 0;
    }
    int names = first % 16;
    for (int i = 0; i < names && p < end; ++i) {
        size_t len = 1 + *p++ % 255;
        std::string name;
        for (; len > 0 && p < end; --len, ++p)
            name.push_back(*p == 0 || *p == '/' ? char(*p ^ 0x80) : char(*p));
        if (!name.empty())
            close(openat(dfd, name.c_str(), O_CREAT | O_WRONLY, 0644)); // "." and ".." just fail
    }
    const Counts model = plain(dir);
    const int fds = lowest_free_fd();

    Listing l;
    for (; p < end; ++p) {
        switch (*p % 5) {
        case 0:
            read_one(l, dir, model);
            break;
        case 1: {
            VELDRAN_DIR_cursor *before = l.handle;
            check(VELDRAN_DIR_read(&l.handle, nullptr) == nullptr && errno == EINVAL,
                  "null path refused");
            check(l.handle == before, "null path changes nothing");
            break;
        }
        case 2:
            check(VELDRAN_DIR_read(nullptr, dir) == nullptr && errno == EINVAL,
                  "null handle address refused");
            check(VELDRAN_DIR_end(nullptr) == 0 && errno == EINVAL, "end of null address refused");
            break;
        case 3:
            if (l.handle == nullptr) {
                check(VELDRAN_DIR_end(&l.handle) == 0 && errno == EINVAL, "end of null handle");
            } else {
                VELDRAN_DIR_cursor *before = l.handle;
                check(VELDRAN_DIR_end(&l.handle) == 1, "end succeeds");
                check(l.handle == before, "end leaves the handle");
                l = Listing{};
                check(lowest_free_fd() == fds, "end closes the descriptor");
            }
            break;
        case 4:
            do
                read_one(l, dir, model);
            while (!l.exhausted);
            read_one(l, dir, model);
            break;
        }
    }
    if (l.handle != nullptr)
        check(VELDRAN_DIR_end(&l.handle) == 1, "final end succeeds");
    check(lowest_free_fd() == fds, "no descriptor leaked");

    for (const auto &kv : model)
        unlinkat(dfd, kv.first.c_str(), 0);
    close(dfd);
    check(rmdir(dir) == 0, "fixture removed");
    return 0;
}
