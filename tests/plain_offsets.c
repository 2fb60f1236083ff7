/* SPDX-License-Identifier: BSD-2-Clause */
/* The width of the offsets that a reader built without asking for 64-bit
 * ones has: the build's request is taken back before any header. */
#undef _FILE_OFFSET_BITS
#include <stddef.h>
#include <sys/types.h>

size_t plain_offset_bits(void);

size_t plain_offset_bits(void) { return sizeof(off_t) * 8; }
