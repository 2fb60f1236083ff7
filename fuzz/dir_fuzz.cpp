// SPDX-License-Identifier: BSD-2-Clause
// Builds a small directory of arbitrary names from the input, then drives a
// listing with a sequence of calls taken from the rest of it, checking every
// result against what the plain reader says the directory holds.
//
// Input: one byte for the number of names (mod 16); per name a length byte
// (1 + b mod 255) and that many name bytes (NUL and '/' flipped to 0x80 and
// 0xAF); then one byte per call, mod 5: read, read with a null path, read
// with a null handle address, end, read past the end.
#include <veldran/dir.h>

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

    int names = p < end ? *p++ % 16 : 0;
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
