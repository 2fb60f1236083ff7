// SPDX-License-Identifier: BSD-2-Clause
// veldran-ls: print every name in each directory, in the order the system yields them.
#include <veldran/dir.h>

#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

namespace {

#define VELDRAN_LS_STR(n) #n
#define VELDRAN_LS_VERSION(major, minor, patch) \
    VELDRAN_LS_STR(major) "." VELDRAN_LS_STR(minor) "." VELDRAN_LS_STR(patch)
const char version_line[] = "veldran-ls " VELDRAN_LS_VERSION(
    VELDRAN_DIR_VERSION_MAJOR, VELDRAN_DIR_VERSION_MINOR, VELDRAN_DIR_VERSION_PATCH);

const char usage[] =
    "Usage: veldran-ls [-0qw] [--] [DIR...]\n"
    "       veldran-ls [-0qw] --help | --version [ARG...]\n"
    "List every entry of each DIR (default: .), '.' and '..' included,\n"
    "in the order the system yields them, one name per line.\n"
    "\n"
    "  -0         end each name with a NUL byte instead of a newline\n"
    "  -q         write each byte that is not part of a printable character, or is\n"
    "             part of a bidirectional control, as '?' (the default when\n"
    "             standard output is a terminal)\n"
    "  -w         write names byte for byte, also to a terminal\n"
    "  --help     show this help and exit, whatever follows it\n"
    "  --version  show the version and exit, whatever follows it\n"
    "\n"
    "With several DIRs each block starts with the heading 'DIR:' and blocks are\n"
    "separated by an empty line (with -0, an empty record).\n"
    "\n"
    "Exit status: 0 if every DIR was listed in full, 1 if anything failed,\n"
    "2 on a usage error.\n"
    "Listing stops at the first failed write to standard output.\n";

// Whether names and paths are escaped on each stream.
bool escape_out;
bool escape_err;
// Whether standard output is a terminal, which is shown each name as soon
// as it is read, whatever ends it.
bool flush_each;

// Messages are escaped with -q or on a terminal; -w is about names only.
// `escape` is what the options chose: 1 for -q, 0 for -w, -1 for neither.
bool messages_escaped(int escape)
{
    return escape == 1 || isatty(STDERR_FILENO);
}
// Whether a write to standard output failed, and that write's errno: once
// the output is lost, nothing more is read, so that a directory without end
// cannot keep the tool running into a full disk or a closed pipe.
bool output_lost;
int output_errno;

// Takes a write's result; returns whether the output is still there.  No
// write follows a lost one, so the errno kept is that write's.
bool output_ok(int rc)
{
    if (rc == EOF) {
        output_lost = true;
        output_errno = errno;
    }
    return !output_lost;
}

// The bidirectional controls, which iswprint may call printable although a
// terminal that applies the bidirectional algorithm reorders what follows.
bool reorders(wchar_t wc)
{
    return (wc >= 0x202A && wc <= 0x202E) || (wc >= 0x2066 && wc <= 0x2069) || wc == 0x200E ||
           wc == 0x200F || wc == 0x061C;
}

// Writes `s`, each byte that is not part of a printable character of the
// locale, or is part of a bidirectional control, as '?', so that no name can
// drive or reorder the terminal it is shown on.
int put_escaped(const char *s, FILE *f)
{
    size_t left = strlen(s);
    mbstate_t state;
    memset(&state, 0, sizeof state);
    while (left > 0) {
        wchar_t wc;
        size_t n = mbrtowc(&wc, s, left, &state);
        if (n == (size_t)-1 || n == (size_t)-2) { // invalid or cut short: one byte
            memset(&state, 0, sizeof state);
            n = 1;
            if (putc('?', f) == EOF)
                return EOF;
        } else if (iswprint(static_cast<wint_t>(wc)) && !reorders(wc)) {
            if (fwrite(s, 1, n, f) != n)
                return EOF;
        } else {
            for (size_t i = 0; i < n; ++i)
                if (putc('?', f) == EOF)
                    return EOF;
        }
        s += n;
        left -= n;
    }
    return 0;
}

// Whether `arg` is the long option `name`: 1 as it stands, -1 with an
// "=ARGUMENT" that it does not take, 0 if it is another.
int long_option(const char *arg, const char *name)
{
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0)
        return 0;
    if (arg[n] == '\0')
        return 1;
    return arg[n] == '=' ? -1 : 0;
}

int put_text(const char *s, FILE *f, bool escape)
{
    return escape ? put_escaped(s, f) : fputs(s, f);
}

bool put_name(const char *s)
{
    return output_ok(put_text(s, stdout, escape_out));
}

bool put_byte(char c)
{
    return output_ok(putchar(c));
}

// Ends a heading or a name; on a terminal that is where it is shown.
bool put_end(char end)
{
    if (!put_byte(end))
        return false;
    if (flush_each)
        output_ok(fflush(stdout));
    return !output_lost;
}

void complain(const char *dir, const char *what, int err)
{
    if (!output_lost)
        output_ok(fflush(stdout)); // keep the message after the names already listed
    fputs("veldran-ls: ", stderr);
    put_text(dir, stderr, escape_err);
    if (what != nullptr)
        fprintf(stderr, ": %s: %s\n", what, strerror(err));
    else
        fprintf(stderr, ": %s\n", strerror(err));
}

// Writes the output and reports a failure to write it, as a listing does.
int finish(int status)
{
    if (!output_lost)
        output_ok(fflush(stdout));
    if (output_lost) {
        fprintf(stderr, "veldran-ls: write error: %s\n", strerror(output_errno));
        return 1;
    }
    return status;
}

// Lists one directory; returns false when any of it failed, or the output
// was output_lost, which ends the listing at once.  Nothing goes to standard output
// for a directory that cannot be opened.  `blocks` counts the blocks printed
// so far, for the separator before a heading.
bool list(const char *dir, char end, bool heading, int &blocks)
{
    VELDRAN_DIR_cursor *cursor = nullptr;
    const char *name = VELDRAN_DIR_read(&cursor, dir);
    int err = errno;
    if (cursor == nullptr) { // ENAMETOOLONG here is the open's, not a skipped entry
        complain(dir, nullptr, err);
        return false;
    }
    // An empty line, or with -0 an empty record, before each heading but the first.
    if (heading)
        (blocks == 0 || put_byte(end)) && put_name(dir) && put_byte(':') && put_end(end);
    ++blocks;

    bool ok = true;
    while (!output_lost) {
        if (name != nullptr) {
            put_name(name) && put_end(end);
        } else if (err == ENAMETOOLONG) {
            // The library skipped the entry and the listing goes on.
            complain(dir, "entry skipped", err);
            ok = false;
        } else {
            // Any other error may come back on every read: stop here.
            if (err != 0) {
                complain(dir, nullptr, err);
                ok = false;
            }
            break;
        }
        name = VELDRAN_DIR_read(&cursor, dir);
        err = errno;
    }
    if (VELDRAN_DIR_end(&cursor) == 0) {
        complain(dir, nullptr, errno);
        ok = false;
    }
    return ok && !output_lost;
}

} // namespace

int main(int argc, char **argv)
{
    setlocale(LC_ALL, "");
    char end = '\n';
    int escape = -1; // -1: when standard output is a terminal
    int first_operand = 1;
    for (; first_operand < argc && argv[first_operand][0] == '-' && argv[first_operand][1] != '\0';
         ++first_operand) {
        const char *arg = argv[first_operand];
        if (strcmp(arg, "--") == 0) {
            ++first_operand;
            break;
        }
        int help = long_option(arg, "--help");
        int version = long_option(arg, "--version");
        if (help == 1) {
            output_ok(fputs(usage, stdout));
            return finish(0);
        }
        if (version == 1) {
            output_ok(puts(version_line));
            return finish(0);
        }
        if (help == -1 || version == -1) {
            // As getopt_long words it.
            fprintf(stderr, "veldran-ls: option '%s' doesn't allow an argument\n"
                            "Try 'veldran-ls --help'.\n", help == -1 ? "--help" : "--version");
            return 2;
        }
        if (arg[1] == '-') {
            // As getopt_long words it, escaped as any text from the command line.
            fputs("veldran-ls: unrecognized option '", stderr);
            put_text(arg, stderr, messages_escaped(escape));
            fputs("'\nTry 'veldran-ls --help'.\n", stderr);
            return 2;
        }
        for (const char *o = arg + 1; *o != '\0'; ++o) {
            if (*o == '0') {
                end = '\0';
            } else if (*o == 'q') {
                escape = 1;
            } else if (*o == 'w') {
                escape = 0;
            } else {
                // As getopt words it, but with the whole character, or one
                // byte where the bytes there form none; it may come from a
                // hostile file name.
                mbstate_t state;
                memset(&state, 0, sizeof state);
                size_t n = mbrlen(o, strlen(o), &state);
                if (n > MB_LEN_MAX) // invalid, or cut short
                    n = 1;
                char bad[MB_LEN_MAX + 1];
                memcpy(bad, o, n);
                bad[n] = '\0';
                fputs("veldran-ls: invalid option -- '", stderr);
                put_text(bad, stderr, messages_escaped(escape));
                fputs("'\nTry 'veldran-ls --help'.\n", stderr);
                return 2;
            }
        }
    }
    escape_out = escape == -1 ? isatty(STDOUT_FILENO) : escape == 1;
    escape_err = messages_escaped(escape);

    // A file or a pipe gets whole blocks; a terminal each name as it is read.
    static char buf[1 << 16];
    setvbuf(stdout, buf, _IOFBF, sizeof buf);
    flush_each = isatty(STDOUT_FILENO);

    bool ok = true;
    int blocks = 0;
    int ndirs = argc - first_operand;
    if (ndirs == 0) {
        ok = list(".", end, false, blocks);
    } else {
        // Every argument from here on is a directory, even one that starts with '-'.
        for (int i = first_operand; i < argc && !output_lost; ++i)
            ok = list(argv[i], end, ndirs > 1, blocks) && ok;
    }
    return finish(ok ? 0 : 1);
}
