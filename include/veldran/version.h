/* SPDX-License-Identifier: BSD-2-Clause */
/* The version of veldran-dir these headers belong to; <veldran/dir.h>
 * includes it.  This is the project's version: the build reads it here. */
#ifndef VELDRAN_DIR_VERSION_H
#define VELDRAN_DIR_VERSION_H

#define VELDRAN_DIR_VERSION_MAJOR 1
#define VELDRAN_DIR_VERSION_MINOR 7
#define VELDRAN_DIR_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH, for #if VELDRAN_DIR_VERSION >= 10600 */
#define VELDRAN_DIR_VERSION \
    (VELDRAN_DIR_VERSION_MAJOR * 10000 + VELDRAN_DIR_VERSION_MINOR * 100 + VELDRAN_DIR_VERSION_PATCH)

#endif /* VELDRAN_DIR_VERSION_H */
