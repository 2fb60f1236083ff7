/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * A small FUSE file system whose directories give a real reader, through the
 * kernel, what no disk file system gives on demand:
 *
 *   bad/      every read fails with ENAMETOOLONG
 *   long/     names of 255 to 1,024 bytes, the longest FUSE passes on
 *   hostile/  names that hold control bytes, bidirectional controls and
 *             invalid UTF-8
 *   nul/      a name that starts with a NUL byte among plain ones, which the
 *             kernel passes on (it refuses only '/' and empty names)
 *   endless/  names without end
 *   slow/     one name, then a read that waits until the file named by
 *             $FUSE_FS_RELEASE exists and ends the listing, or after ten
 *             seconds fails with EIO
 *   none/     no entry at all, not even "." and ".."
 *   stalled/  no entry, its first read waiting as slow/'s second does
 *   once      a file (not listed) whose first write after each open fails
 *             with EIO and whose later writes are taken: its size tells
 *             whether anything was written after a failed write
 *
 * It speaks the low-level protocol, since only there a reply's names are
 * bytes with a length of their own rather than C strings.
 *
 *   fuse_fs MOUNTPOINT [FUSE OPTIONS...]   serve it (in the foreground)
 *   fuse_fs --names DIR                    print DIR's entries as the file
 *                                          system yields them, each ended
 *                                          by a NUL byte (not slow/ or
 *                                          endless/)
 */
#define _XOPEN_SOURCE 700 /* S_IFDIR in a strict build */
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

struct name {
    const char *bytes;
    size_t len;
};
#define NAME(s) {s, sizeof s - 1}

static const struct name hostile[] = {
    NAME("new\nline"), NAME("\033]0;TITLE\007"), NAME("cr\rover"), NAME("report\342\200\256fdp.exe"),
    NAME("bad\377\376"), NAME("-q"), NAME("caf\303\251"),
};
static const struct name nul[] = {NAME("a"), NAME("\0z"), NAME("docs:"), NAME("secret")};
static const int long_lengths[] = {255, 256, 511, 1000, 1024};
#define COUNT(a) (sizeof a / sizeof a[0])
static struct name long_names[COUNT(long_lengths)];

/* The directories, by inode number less one; the root is inode 1. */
enum { ROOT = 1, BAD, LONG, HOSTILE, NUL, SLOW, ENDLESS, NONE, STALLED, NINODES = STALLED };
static const struct name dirs[] = {NAME(""),     NAME("bad"),     NAME("long"), NAME("hostile"), NAME("nul"),
                                   NAME("slow"), NAME("endless"), NAME("none"), NAME("stalled")};
#define WAIT 2 /* from entry(): the read must wait for its release */
enum { ONCE = NINODES + 1 };
static off_t once_size;
static int once_failed; /* since the last open */

static void make_long_names(void)
{
    for (size_t i = 0; i < COUNT(long_lengths); i++) {
        char *s = malloc((size_t)long_lengths[i]);
        if (s == NULL)
            abort();
        memset(s, 'a' + (int)i, (size_t)long_lengths[i]);
        long_names[i].bytes = s;
        long_names[i].len = (size_t)long_lengths[i];
    }
}

/* The directories whose names are fixed, by inode number. */
static const struct {
    const struct name *names;
    size_t count;
} fixed[] = {
    [LONG] = {long_names, COUNT(long_names)},
    [HOSTILE] = {hostile, COUNT(hostile)},
    [NUL] = {nul, COUNT(nul)},
};

/* The `index`-th name of directory `ino` into `out`, using `scratch` for a
 * made-up one; 0 when there is none, or -errno when reading fails. */
static int entry(fuse_ino_t ino, uint64_t index, struct name *out, char *scratch, size_t room)
{
    static const struct name dots[] = {NAME("."), NAME("..")};
    if (ino == BAD)
        return -ENAMETOOLONG;
    if (ino == NONE)
        return 0;
    if (ino == STALLED)
        return index == 0 ? WAIT : 0;
    if (index < 2) {
        *out = dots[index];
        return 1;
    }
    index -= 2;
    switch (ino) {
    case ROOT:
        if (index + 2 > NINODES)
            return 0;
        *out = dirs[index + 1];
        return 1;
    case LONG:
    case HOSTILE:
    case NUL:
        if (index >= fixed[ino].count)
            return 0;
        *out = fixed[ino].names[index];
        return 1;
    case SLOW:
        if (index > 1)
            return 0;
        if (index == 1)
            return WAIT;
        *out = (struct name)NAME("first");
        return 1;
    case ENDLESS:
        out->len = (size_t)snprintf(scratch, room, "entry-%020llu", (unsigned long long)index);
        out->bytes = scratch;
        return 1;
    default:
        return -ENOENT;
    }
}

static void dir_attr(fuse_ino_t ino, struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
}

static void file_attr(struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ONCE;
    st->st_mode = S_IFREG | 0666;
    st->st_nlink = 1;
    st->st_size = once_size;
}

static void fs_lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    struct fuse_entry_param e;
    memset(&e, 0, sizeof e);
    if (parent == ROOT && strcmp(name, "once") == 0) {
        e.ino = ONCE;
        file_attr(&e.attr);
        fuse_reply_entry(req, &e);
        return;
    }
    if (parent == ROOT) {
        for (fuse_ino_t ino = BAD; ino <= NINODES; ino++) {
            if (strcmp(name, dirs[ino - 1].bytes) == 0) {
                e.ino = ino;
                dir_attr(ino, &e.attr);
                fuse_reply_entry(req, &e);
                return;
            }
        }
    }
    fuse_reply_err(req, ENOENT);
}

static void fs_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    struct stat st;
    (void)fi;
    if (ino == ONCE) {
        file_attr(&st);
    } else if (ino < ROOT || ino > NINODES) {
        fuse_reply_err(req, ENOENT);
        return;
    } else {
        dir_attr(ino, &st);
    }
    fuse_reply_attr(req, &st, 0);
}

/* Truncation, as an open with O_TRUNC asks for it. */
static void fs_setattr(fuse_req_t req, fuse_ino_t ino, struct stat *attr, int to_set, struct fuse_file_info *fi)
{
    struct stat st;
    (void)fi;
    if (ino != ONCE) {
        fuse_reply_err(req, EPERM);
        return;
    }
    if (to_set & FUSE_SET_ATTR_SIZE)
        once_size = attr->st_size;
    file_attr(&st);
    fuse_reply_attr(req, &st, 0);
}

static void fs_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    if (ino != ONCE) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    once_failed = 0;
    fi->direct_io = 1; /* each write(2) is one request, as it is made */
    fuse_reply_open(req, fi);
}

static void fs_write(fuse_req_t req, fuse_ino_t ino, const char *buf, size_t size, off_t off,
                     struct fuse_file_info *fi)
{
    (void)buf;
    (void)fi;
    if (ino != ONCE || !once_failed) {
        once_failed = 1;
        fuse_reply_err(req, EIO);
        return;
    }
    if (off + (off_t)size > once_size)
        once_size = off + (off_t)size;
    fuse_reply_write(req, size);
}

/* Whether $FUSE_FS_RELEASE came to exist within fifty seconds: long enough
 * for any load, and only a tool that never shows what it read waits so long. */
static int released(void)
{
    const char *path = getenv("FUSE_FS_RELEASE");
    const struct timespec tick = {0, 50 * 1000 * 1000};
    for (int i = 0; path != NULL && i < 1000; i++) {
        if (access(path, F_OK) == 0)
            return 1;
        nanosleep(&tick, NULL);
    }
    return 0;
}

/* The protocol's directory record: a name of `namelen` bytes, any bytes,
 * padded to 8. */
struct record {
    uint64_t ino;
    uint64_t off;
    uint32_t namelen;
    uint32_t type;
};

static void fs_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    char *buf = calloc(1, size);
    char scratch[64];
    size_t used = 0;
    (void)fi;
    if (buf == NULL) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    for (uint64_t i = (uint64_t)off;; i++) {
        struct name n;
        struct record r;
        int rc = entry(ino, i, &n, scratch, sizeof scratch);
        if (rc < 0 && used == 0) {
            free(buf);
            fuse_reply_err(req, -rc);
            return;
        }
        if (rc == WAIT && used == 0) {
            if (released())
                fuse_reply_buf(req, NULL, 0);
            else
                fuse_reply_err(req, EIO);
            free(buf);
            return;
        }
        if (rc <= 0 || rc == WAIT)
            break;
        size_t len = (sizeof r + n.len + 7) & ~(size_t)7;
        if (used + len > size)
            break;
        r.ino = i + 100; /* never 0, which readers skip */
        r.off = i + 1;
        r.namelen = (uint32_t)n.len;
        r.type = 0;
        memcpy(buf + used, &r, sizeof r);
        memcpy(buf + used + sizeof r, n.bytes, n.len);
        used += len;
    }
    fuse_reply_buf(req, buf, used);
    free(buf);
}

static const struct fuse_lowlevel_ops ops = {
    .lookup = fs_lookup,
    .getattr = fs_getattr,
    .setattr = fs_setattr,
    .open = fs_open,
    .write = fs_write,
    .readdir = fs_readdir,
};

static int serve(int argc, char **argv)
{
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    struct fuse_cmdline_opts opts;
    struct fuse_session *se;
    int rc = 1;
    if (fuse_parse_cmdline(&args, &opts) != 0 || opts.mountpoint == NULL) {
        fprintf(stderr, "usage: fuse_fs MOUNTPOINT [FUSE OPTIONS...]\n");
        return 2;
    }
    se = fuse_session_new(&args, &ops, sizeof ops, NULL);
    if (se != NULL) {
        if (fuse_set_signal_handlers(se) == 0) {
            if (fuse_session_mount(se, opts.mountpoint) == 0) {
                rc = fuse_session_loop(se) == 0 ? 0 : 1;
                fuse_session_unmount(se);
            }
            fuse_remove_signal_handlers(se);
        }
        fuse_session_destroy(se);
    }
    free(opts.mountpoint);
    fuse_opt_free_args(&args);
    return rc;
}

int main(int argc, char **argv)
{
    make_long_names();
    if (argc == 3 && strcmp(argv[1], "--names") == 0) {
        char scratch[64];
        struct name n;
        int rc = 0;
        fuse_ino_t ino = 0;
        for (fuse_ino_t i = BAD; i < SLOW; i++)
            if (strcmp(argv[2], dirs[i - 1].bytes) == 0)
                ino = i;
        for (uint64_t i = 0; ino != 0 && (rc = entry(ino, i, &n, scratch, sizeof scratch)) > 0; i++) {
            fwrite(n.bytes, 1, n.len, stdout);
            putchar('\0');
        }
        return ino != 0 && rc == 0 && fflush(stdout) == 0 ? 0 : 1;
    }
    return serve(argc, argv);
}
