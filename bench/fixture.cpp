// SPDX-License-Identifier: BSD-2-Clause
#include "fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace bench {

namespace {

bool writable_dir(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(p.c_str(), W_OK) == 0;
}

// Subtracts "." and "..", which readdir yields too, so an empty directory gives 0; one that cannot
// be opened gives -1.
long count_entries(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return -1;
    long n = 0;
    while (readdir(d) != nullptr)
        ++n;
    closedir(d);
    return n - 2;
}

} // namespace

std::string fixture_root(const std::string &fallback)
{
    std::string root;
    // An empty variable counts as unset.
    if (const char *env = getenv("VELDRAN_DIR_BENCH_DIR"); env && *env)
        root = env;
    else if (writable_dir("/dev/shm") && fs_type("/dev/shm") == "tmpfs")
        root = "/dev/shm/veldran-dir-bench";
    else
        root = fallback + "/bench-fixtures";
    // The result is ignored because the directory may already exist; if it could not be made, the
    // open in fixture() fails and ends the program.
    mkdir(root.c_str(), 0755);
    return root;
}

std::string fs_type(const std::string &path)
{
#ifdef __linux__
    struct statfs sf;
    if (statfs(path.c_str(), &sf) != 0)
        return "unknown";
    switch (sf.f_type) {
    case TMPFS_MAGIC: return "tmpfs";
    case EXT4_SUPER_MAGIC: return "ext4";
    case BTRFS_SUPER_MAGIC: return "btrfs";
    case XFS_SUPER_MAGIC: return "xfs";
    case OVERLAYFS_SUPER_MAGIC: return "overlayfs";
    // A type without a case is given as its number in hex.
    default: {
        char buf[32];
        snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(sf.f_type));
        return buf;
    }
    }
#else
    (void)path;
    return "unknown";
#endif
}

std::string fixture(const std::string &root, long n)
{
    std::string dir = root + "/n" + std::to_string(n);
    // Only the number of entries is compared, not their names. A missing directory counts as -1,
    // so for n = 0 it is still made.
    if (count_entries(dir) == n)
        return dir;
    mkdir(dir.c_str(), 0755);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd < 0) {
        perror(dir.c_str());
        exit(1);
    }
    // Names of realistic length; openat on the directory keeps path lookups short.
    char name[32];
    for (long i = 0; i < n; ++i) {
        snprintf(name, sizeof name, "file-%08ld.dat", i);
        // Without O_EXCL a file that already exists is simply opened, so a part-filled directory
        // is completed: with the first 400 of 1000 present, the loop adds the other 600.
        int fd = openat(dfd, name, O_CREAT | O_WRONLY, 0644);
        if (fd < 0) {
            perror(name);
            exit(1);
        }
        close(fd);
    }
    close(dfd);
    return dir;
}

} // namespace bench
