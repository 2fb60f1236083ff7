// SPDX-License-Identifier: BSD-2-Clause
#include "variants.h"

#include <veldran/dir.h>
#include <veldran/dir.hpp>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif
#ifdef VELDRAN_DIR_BENCH_GLIB
#include <glib.h>
#endif

namespace bench {

namespace {

[[noreturn]] void fail(const char *what, const char *path)
{
    perror(path);
    fprintf(stderr, "%s failed\n", what);
    exit(1);
}

Result plain_readdir(const char *path)
{
    Result r{0, 0};
    DIR *d = opendir(path);
    if (d == nullptr)
        fail("opendir", path);
    while (const struct dirent *e = readdir(d)) {
        ++r.entries;
        r.sum += static_cast<unsigned char>(e->d_name[0]);
    }
    closedir(d);
    return r;
}

Result library(const char *path)
{
    Result r{0, 0};
    VELDRAN_DIR_cursor *h = nullptr;
    while (const char *name = VELDRAN_DIR_read(&h, path)) {
        ++r.entries;
        r.sum += static_cast<unsigned char>(name[0]);
    }
    if (errno != 0 || h == nullptr || VELDRAN_DIR_end(&h) != 1)
        fail("VELDRAN_DIR_read", path);
    return r;
}

// The C loop that keeps each name in a std::string, reused, as a caller
// that owns its names must: the floor under the C++ range-for, whose value
// type owns its name.
Result library_string(const char *path)
{
    Result r{0, 0};
    VELDRAN_DIR_cursor *h = nullptr;
    std::string kept;
    while (const char *name = VELDRAN_DIR_read(&h, path)) {
        kept.assign(name);
        ++r.entries;
        r.sum += static_cast<unsigned char>(kept[0]);
    }
    if (errno != 0 || h == nullptr || VELDRAN_DIR_end(&h) != 1)
        fail("VELDRAN_DIR_read", path);
    return r;
}

// The C++ range-for: the iterator copies each name into a string of its own.
Result library_cpp(const char *path)
{
    Result r{0, 0};
    try {
        veldran::listing l(path);
        for (std::string_view name : l) {
            ++r.entries;
            r.sum += static_cast<unsigned char>(name[0]);
        }
        l.close();
    } catch (const std::system_error &) {
        fail("veldran::listing", path);
    }
    return r;
}

#ifdef __linux__
// The floor: the system call every reader sits on, with a 1 MiB buffer.
struct linux_dirent64 {
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1]; // really as long as the record
};

Result raw_getdents64(const char *path)
{
    static std::vector<char> buf(1 << 20);
    Result r{0, 0};
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("open", path);
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf.data(), buf.size());
        if (n < 0)
            fail("getdents64", path);
        if (n == 0)
            break;
        for (long off = 0; off < n;) {
            const auto *e = reinterpret_cast<const linux_dirent64 *>(buf.data() + off);
            ++r.entries;
            r.sum += static_cast<unsigned char>(e->d_name[0]);
            off += e->d_reclen;
        }
    }
    close(fd);
    return r;
}
#endif

// directory_iterator skips "." and ".."; count them as the others yield them.
Result std_filesystem(const char *path)
{
    Result r{2, '.' * 2};
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(path, ec)) {
        ++r.entries;
        r.sum += static_cast<unsigned char>(e.path().filename().native()[0]);
    }
    if (ec)
        fail("directory_iterator", path);
    return r;
}

#ifdef VELDRAN_DIR_BENCH_GLIB
// g_dir_read_name skips "." and ".." too.
Result glib(const char *path)
{
    Result r{2, '.' * 2};
    GDir *d = g_dir_open(path, 0, nullptr);
    if (d == nullptr)
        fail("g_dir_open", path);
    while (const char *name = g_dir_read_name(d)) {
        ++r.entries;
        r.sum += static_cast<unsigned char>(name[0]);
    }
    g_dir_close(d);
    return r;
}
#endif

// What each is, as the report defines it.
const Variant all[] = {
    {"readdir", plain_readdir, "the plain readdir loop, the baseline"},
    {"veldran", library, "the library's C loop over VELDRAN_DIR_read"},
    {"veldran_string", library_string, "the library's C loop, keeping each name in a reused std::string"},
    {"veldran_cpp", library_cpp, "the C++ range-for over veldran::listing, each name copied into the iterator's string"},
#ifdef __linux__
    {"getdents64", raw_getdents64, "the getdents64 system call with a 1 MiB buffer: the floor under every reader"},
#endif
    {"std_filesystem", std_filesystem, "std::filesystem::directory_iterator"},
#ifdef VELDRAN_DIR_BENCH_GLIB
    {"glib", glib, "GLib's g_dir_read_name"},
#endif
};

} // namespace

const Variant *variants(size_t *count)
{
    *count = sizeof all / sizeof all[0];
    return all;
}

} // namespace bench
