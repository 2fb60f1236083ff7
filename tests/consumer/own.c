/* SPDX-License-Identifier: BSD-2-Clause */
/* A parent project's own library, of no stated type. */
int own_answer(void);
int own_answer(void) { return 42; }
