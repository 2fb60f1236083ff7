/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * printable TEXT: writes TEXT as the C library of this platform would let a
 * terminal show it in the environment's locale: each byte that is not part
 * of a character iswprint calls printable as '?'.  Whether a zero-width or a
 * combining character is printable is the platform's to say; the tool's test
 * asks here, so that it holds on any C library.
 */
#define _XOPEN_SOURCE 700
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

int main(int argc, char **argv)
{
    const char *s;
    size_t left;
    mbstate_t state;
    if (argc != 2) {
        fputs("usage: printable TEXT\n", stderr);
        return 2;
    }
    setlocale(LC_ALL, "");
    s = argv[1];
    left = strlen(s);
    memset(&state, 0, sizeof state);
    while (left > 0) {
        wchar_t wc;
        size_t n = mbrtowc(&wc, s, left, &state);
        int shown = n != (size_t)-1 && n != (size_t)-2 && iswprint((wint_t)wc);
        if (!shown && (n == (size_t)-1 || n == (size_t)-2)) {
            memset(&state, 0, sizeof state);
            n = 1;
        }
        for (size_t i = 0; i < n; i++)
            putchar(shown ? s[i] : '?');
        s += n;
        left -= n;
    }
    putchar('\n');
    return fflush(stdout) == 0 ? 0 : 1;
}
