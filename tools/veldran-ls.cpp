// SPDX-License-Identifier: BSD-2-Clause
// veldran-ls: print every name in each directory, in the order the system yields them.
#include <veldran/dir.h>

#include <errno.h>
#include <getopt.h>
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

// Messages are escaped with -q or on a terminal; -w is about names only.
// `escape` is what the options chose: 1 for -q, 0 for -w, -1 for neither.
bool messages_escaped(int escape)
{
    return escape == 1 || isatty(STDERR_FILENO);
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

int put_text(const char *s, FILE *f, bool escape)
{
    return escape ? put_escaped(s, f) : fputs(s, f);
}

// Standard output as the options and the streams made it, and whether a
// write to it failed, with that write's errno: once the output is lost,
// nothing more is read, so that a directory without end cannot keep the tool
// running into a full disk or a closed pipe.
struct output {
    bool escape_names = false;    // on standard output
    bool escape_messages = false; // the paths in messages on standard error
    bool flush_each = false;      // a terminal is shown each name as it is read
    bool lost = false;
    int lost_errno = 0;

    // Takes a write's result; returns whether the output is still there.  No
    // write follows a lost one, so the errno kept is that write's.
    bool ok(int rc)
    {
        if (rc == EOF) {
            lost = true;
            lost_errno = errno;
        }
        return !lost;
    }
    bool name(const char *s) { return ok(put_text(s, stdout, escape_names)); }
    bool byte(char c) { return ok(putchar(c)); }
    // Ends a heading or a name; on a terminal that is where it is shown.
    bool end(char c)
    {
        if (!byte(c))
            return false;
        if (flush_each)
            ok(fflush(stdout));
        return !lost;
    }

    void complain(const char *dir, const char *what, int err)
    {
        if (!lost)
            ok(fflush(stdout)); // keep the message after the names already listed
        fputs("veldran-ls: ", stderr);
        put_text(dir, stderr, escape_messages);
        if (what != nullptr)
            fprintf(stderr, ": %s: %s\n", what, strerror(err));
        else
            fprintf(stderr, ": %s\n", strerror(err));
    }

    // Writes the output and reports a failure to write it, as a listing does.
    int finish(int status)
    {
        if (!lost)
            ok(fflush(stdout));
        if (lost) {
            fprintf(stderr, "veldran-ls: write error: %s\n", strerror(lost_errno));
            return 1;
        }
        return status;
    }
};

// Lists one directory; returns false when any of it failed, or when the
// output was lost, which ends the listing at once.  Nothing goes to standard
// output for a directory that cannot be opened.  `blocks` counts the blocks
// printed so far, for the separator before a heading.
bool list(output &out, const char *dir, char end, bool heading, int &blocks)
{
    VELDRAN_DIR_cursor *cursor = nullptr;
    const char *name = VELDRAN_DIR_read(&cursor, dir);
    int err = errno;
    if (cursor == nullptr) { // ENAMETOOLONG here is the open's, not a skipped entry
        out.complain(dir, nullptr, err);
        return false;
    }
    // An empty line, or with -0 an empty record, before each heading but the first.
    if (heading)
        (blocks == 0 || out.byte(end)) && out.name(dir) && out.byte(':') && out.end(end);
    ++blocks;

    bool ok = true;
    while (!out.lost) {
        if (name != nullptr) {
            out.name(name) && out.end(end);
        } else if (err == ENAMETOOLONG) {
            // The library skipped the entry and the listing goes on.
            out.complain(dir, "entry skipped", err);
            ok = false;
        } else {
            // Any other error may come back on every read: stop here.
            if (err != 0) {
                out.complain(dir, nullptr, err);
                ok = false;
            }
            break;
        }
        name = VELDRAN_DIR_read(&cursor, dir);
        err = errno;
    }
    if (VELDRAN_DIR_end(&cursor) == 0) {
        out.complain(dir, nullptr, errno);
        ok = false;
    }
    return ok && !out.lost;
}

// What getopt_long returns for the long options.
enum { opt_help = 1, opt_version };
const option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};
// '+': the options end at the first operand, as POSIX has it.
const char short_options[] = "+0qw";

// The usage errors, worded as getopt_long words them but with the offending
// text escaped as any text from the command line: it may come from a hostile
// file name.  `arg` is the argument that getopt_long refused.
int usage_error(const char *arg, int escape)
{
    bool escaped = messages_escaped(escape);
    if (arg[1] == '-') {
        if (optopt == opt_help || optopt == opt_version) {
            fprintf(stderr, "veldran-ls: option '%s' doesn't allow an argument\n",
                    optopt == opt_help ? "--help" : "--version");
        } else {
            fputs("veldran-ls: unrecognized option '", stderr);
            put_text(arg, stderr, escaped);
            fputs("'\n", stderr);
        }
    } else {
        // The first byte of the cluster that is no option, shown as the whole
        // character it starts, or alone where the bytes there form none.
        const char *o = arg + 1 + strspn(arg + 1, short_options + 1);
        mbstate_t state;
        memset(&state, 0, sizeof state);
        size_t n = mbrlen(o, strlen(o), &state);
        if (n > MB_LEN_MAX) // invalid, or cut short
            n = 1;
        char bad[MB_LEN_MAX + 1];
        memcpy(bad, o, n);
        bad[n] = '\0';
        fputs("veldran-ls: invalid option -- '", stderr);
        put_text(bad, stderr, escaped);
        fputs("'\n", stderr);
    }
    fputs("Try 'veldran-ls --help'.\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    setlocale(LC_ALL, "");
    output out;
    char end = '\n';
    int escape = -1; // -1: when standard output is a terminal
    // The messages are the tool's own (usage_error).
    opterr = 0;
    for (;;) {
        int at = optind; // the argument read next, where a refused one is
        int c = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case '0':
            end = '\0';
            break;
        case 'q':
            escape = 1;
            break;
        case 'w':
            escape = 0;
            break;
        case opt_help:
            out.ok(fputs(usage, stdout));
            return out.finish(0);
        case opt_version:
            out.ok(puts(version_line));
            return out.finish(0);
        default:
            return usage_error(argv[at], escape);
        }
    }
    out.escape_names = escape == -1 ? isatty(STDOUT_FILENO) : escape == 1;
    out.escape_messages = messages_escaped(escape);

    // A file or a pipe gets whole blocks; a terminal each name as it is read.
    static char buf[1 << 16];
    setvbuf(stdout, buf, _IOFBF, sizeof buf);
    out.flush_each = isatty(STDOUT_FILENO);

    bool ok = true;
    int blocks = 0;
    int ndirs = argc - optind;
    if (ndirs == 0) {
        ok = list(out, ".", end, false, blocks);
    } else {
        // Every argument from here on is a directory, even one that starts with '-'.
        for (int i = optind; i < argc && !out.lost; ++i)
            ok = list(out, argv[i], end, ndirs > 1, blocks) && ok;
    }
    return out.finish(ok ? 0 : 1);
}
