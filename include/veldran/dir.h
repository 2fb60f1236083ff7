/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * veldran-dir: list the entries of a directory by name, one name per call.
 * VELDRAN_DIR_read(3) is the reference.
 */
#ifndef VELDRAN_DIR_H
#define VELDRAN_DIR_H

#include <veldran/version.h>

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
 * `*handle` must be NULL before the first call, which allocates the cursor,
 * stores it in `*handle` and opens `path`; later calls go on with the same
 * directory (`path` must not be NULL, but is not looked at).  The name is
 * owned by the cursor, zero-terminated and read-only; it stays valid until
 * the next VELDRAN_DIR_read or VELDRAN_DIR_end on the same cursor.  Entries
 * come in the order the system yields them, "." and ".." included.
 *
 * NULL with errno 0 is the end of the directory; NULL with any other errno
 * is a failure, after which a listing may or may not go on: see the ERRORS
 * of VELDRAN_DIR_read(3), which also has the loop to copy.  Whenever
 * `*handle` is non-NULL afterwards, end the listing once with
 * VELDRAN_DIR_end.
 */
const char *VELDRAN_DIR_read(VELDRAN_DIR_cursor **handle, const char *path);

/*
 * Closes the directory and frees the cursor in `*handle`, whatever the
 * result: 1 on success, or 0 with errno set.  `*handle` is not written; it
 * holds a freed address, to be set to NULL before any new listing.
 */
int VELDRAN_DIR_end(VELDRAN_DIR_cursor **handle);

#ifdef __cplusplus
}
#endif

#endif /* VELDRAN_DIR_H */
