/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * A small FUSE file system whose directories give a real reader, through the
 * kernel, what no disk file system gives on demand:
 *
 *   bad/      every read fails with ENAMETOOLONG
 *   long/     names of 255 to 1,024 bytes, the longest FUSE passes on
 *   hostile/  names that hold control bytes, bidirectional controls and
 *             invalid UTF-8
 *
 *   fuse_fs MOUNTPOINT [FUSE OPTIONS...]   serve it (in the foreground)
 *   fuse_fs --names DIR                    print DIR's entries as the file
 *                                          system yields them, each ended
 *                                          by a NUL byte
 */
#define _XOPEN_SOURCE 700 /* S_IFDIR in a strict build */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static const char *const hostile[] = {
    "new\nline", "\033]0;TITLE\007", "cr\rover", "report\342\200\256fdp.exe",
    "bad\377\376", "-q", "caf\303\251", NULL,
};
static const int long_lengths[] = {255, 256, 511, 1000, 1024};
#define NLONG (sizeof long_lengths / sizeof long_lengths[0])
static char *long_names[NLONG];

static void make_long_names(void)
{
    for (size_t i = 0; i < NLONG; i++) {
        long_names[i] = malloc((size_t)long_lengths[i] + 1);
        if (long_names[i] == NULL)
            abort();
        memset(long_names[i], 'a' + (int)i, (size_t)long_lengths[i]);
        long_names[i][long_lengths[i]] = '\0';
    }
}

/* Calls `each` for every name of `dir` in order; returns 0, or -errno. */
static int names(const char *dir, int (*each)(void *, const char *), void *arg)
{
    size_t i;
    if (strcmp(dir, "bad") == 0)
        return -ENAMETOOLONG;
    if (each(arg, ".") != 0 || each(arg, "..") != 0)
        return 0;
    if (strcmp(dir, "") == 0) {
        each(arg, "bad");
        each(arg, "long");
        each(arg, "hostile");
    } else if (strcmp(dir, "long") == 0) {
        for (i = 0; i < NLONG; i++)
            each(arg, long_names[i]);
    } else if (strcmp(dir, "hostile") == 0) {
        for (i = 0; hostile[i] != NULL; i++)
            each(arg, hostile[i]);
    } else {
        return -ENOENT;
    }
    return 0;
}

static int is_dir(const char *path)
{
    return strcmp(path, "/") == 0 || strcmp(path, "/bad") == 0 || strcmp(path, "/long") == 0 ||
           strcmp(path, "/hostile") == 0;
}

static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (!is_dir(path))
        return -ENOENT;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
}

struct fill {
    void *buf;
    fuse_fill_dir_t filler;
};

static int fill_one(void *arg, const char *name)
{
    struct fill *f = arg;
    return f->filler(f->buf, name, NULL, 0, 0);
}

static int fs_readdir(const char *path, void *buf, fuse_fill_dir_t filler, off_t off,
                      struct fuse_file_info *fi, enum fuse_readdir_flags flags)
{
    struct fill f = {buf, filler};
    (void)off;
    (void)fi;
    (void)flags;
    if (!is_dir(path))
        return -ENOENT;
    return names(path + 1, fill_one, &f);
}

static int print_one(void *arg, const char *name)
{
    (void)arg;
    fputs(name, stdout);
    putchar('\0');
    return 0;
}

static const struct fuse_operations ops = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
};

int main(int argc, char **argv)
{
    make_long_names();
    if (argc == 3 && strcmp(argv[1], "--names") == 0) {
        if (names(argv[2], print_one, NULL) != 0)
            return 1;
        return fflush(stdout) == 0 ? 0 : 1;
    }
    return fuse_main(argc, argv, &ops, NULL);
}
