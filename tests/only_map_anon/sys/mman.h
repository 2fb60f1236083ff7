/* SPDX-License-Identifier: BSD-2-Clause */
/* The system's <sys/mman.h> as older systems have it (NetBSD 6): anonymous
 * mappings named MAP_ANON only. */
#include_next <sys/mman.h>

#ifdef MAP_ANONYMOUS
enum { only_map_anon_value = MAP_ANONYMOUS };
#undef MAP_ANONYMOUS
#undef MAP_ANON
#define MAP_ANON only_map_anon_value
#endif
