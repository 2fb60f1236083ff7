/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * veldran-dir: list the entries of a directory by name, one name per call.
 * VELDRAN_DIR_read(3) is the reference, with the loop to copy: it skips an
 * over-long name (ENAMETOOLONG with the handle set) and stops at any other
 * error.
 */
#ifndef VELDRAN_DIR_H
#define VELDRAN_DIR_H

#ifdef __cplusplus
extern "C" {
#endif

/* The longest name, in bytes without its terminator, that a cursor holds. */
#define VELDRAN_DIR_NAME_MAX 1024

/* One listing of one directory; opaque. */
typedef struct VELDRAN_DIR_cursor VELDRAN_DIR_cursor;

/*
 * Returns the next entry name of the directory at `path`, or NULL.
 *
 * `*handle` must be NULL before the first call: that call allocates the
 * cursor, stores it in `*handle` and opens `path`.  Later calls continue the
 * same directory; `path` must still be non-NULL but is not otherwise looked at.
 *
 * The name is zero-terminated, owned by the cursor and read-only; every byte
 * after it in the cursor's buffer is zero, through index VELDRAN_DIR_NAME_MAX.
 * It stays valid until the next VELDRAN_DIR_read or VELDRAN_DIR_end on the
 * same cursor; every call returns the same address.  Entries come in the order the
 * system yields them, "." and ".." included.  A call that returns a name
 * leaves errno 0.
 *
 * On NULL, errno tells why:
 *   0             no more entries; the listing stays open.
 *   EINVAL        `handle` or `path` is NULL; nothing was changed.
 *   ENOMEM        the cursor could not be allocated; `*handle` is NULL.
 *   ENAMETOOLONG  with `*handle` non-NULL: the entry's name is longer than
 *                 VELDRAN_DIR_NAME_MAX; the entry is skipped, the listing
 *                 stays open and the next call goes on with the next entry.
 *                 With `*handle` NULL: opendir refused the path as too long.
 *   EIO           also for readdir's own ENAMETOOLONG, which may come back
 *                 on every call and so must not pass for a skipped entry,
 *                 and for an entry whose name starts with a NUL byte: no
 *                 name handed back is empty.
 *   other         from opendir (then `*handle` is NULL again) or readdir
 *                 (then the listing stays open, but the next call is not
 *                 promised to move on: a reader that fails for good fails
 *                 on every call, so stop there).
 * Whenever `*handle` is non-NULL afterwards, call VELDRAN_DIR_end once.
 */
const char *VELDRAN_DIR_read(VELDRAN_DIR_cursor **handle, const char *path);

/*
 * Closes the directory and frees the cursor in `*handle`.
 *
 * Returns 1 on success, leaving errno alone.  Returns 0 with errno set to
 * EINVAL when `handle` or `*handle` is NULL, or to the error from closedir;
 * the cursor is freed either way once `*handle` was non-NULL.
 *
 * `*handle` is not written: it still holds the freed address.  Passing it
 * to either function again is undefined until it is set to NULL.
 */
int VELDRAN_DIR_end(VELDRAN_DIR_cursor **handle);

#ifdef __cplusplus
}
#endif

#endif /* VELDRAN_DIR_H */
