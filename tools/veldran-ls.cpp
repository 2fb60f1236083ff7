// SPDX-License-Identifier: BSD-2-Clause
// veldran-ls: print every name in each directory, in the order the system yields them.
#include <veldran/dir.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

const char usage[] =
    "Usage: veldran-ls [-0] [--] [DIR...]\n"
    "List every entry of each DIR (default: .), '.' and '..' included,\n"
    "in the order the system yields them, one name per line.\n"
    "\n"
    "  -0         end each name with a NUL byte instead of a newline\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "With several DIRs each block starts with the heading 'DIR:' and blocks are\n"
    "separated by an empty line (with -0, an empty record).\n"
    "\n"
    "Exit status: 0 if every DIR was listed in full, 1 if anything failed, 2 on a usage error.\n";

void complain(const char *dir, const char *what, int err)
{
    fflush(stdout); // keep the message after the names already listed
    if (what != nullptr)
        fprintf(stderr, "veldran-ls: %s: %s: %s\n", dir, what, strerror(err));
    else
        fprintf(stderr, "veldran-ls: %s: %s\n", dir, strerror(err));
}

// Writes the output and reports a failure to write it, as a listing does.
int finish(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "veldran-ls: write error: %s\n", strerror(errno));
        return 1;
    }
    return status;
}

// Lists one directory; returns false when any of it failed.  Nothing goes to
// standard output for a directory that cannot be opened.  `blocks` counts the
// blocks printed so far, for the separator before a heading.
bool list(const char *dir, char end, bool heading, int &blocks)
{
    VELDRAN_DIR_cursor *cursor = nullptr;
    const char *name = VELDRAN_DIR_read(&cursor, dir);
    int err = errno;
    if (cursor == nullptr) {
        complain(dir, nullptr, err);
        return false;
    }
    if (heading) {
        if (blocks > 0)
            putchar(end); // an empty line, or with -0 an empty record
        fputs(dir, stdout);
        putchar(':');
        putchar(end);
    }
    ++blocks;

    bool ok = true;
    for (;;) {
        if (name != nullptr) {
            fputs(name, stdout);
            putchar(end);
        } else if (err == ENAMETOOLONG) {
            // The library skipped the entry and the listing goes on.
            complain(dir, "entry skipped", err);
            ok = false;
        } else {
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
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    char end = '\n';
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        const char *arg = argv[first];
        if (strcmp(arg, "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(arg, "--help") == 0) {
            fputs(usage, stdout);
            return finish(0);
        }
        if (strcmp(arg, "--version") == 0) {
            puts("veldran-ls " VELDRAN_DIR_VERSION);
            return finish(0);
        }
        if (strcmp(arg, "-0") == 0) {
            end = '\0';
            continue;
        }
        fprintf(stderr, "veldran-ls: unknown option '%s'\nTry 'veldran-ls --help'.\n", arg);
        return 2;
    }

    static char buf[1 << 16];
    setvbuf(stdout, buf, _IOFBF, sizeof buf);

    bool ok = true;
    int blocks = 0;
    int ndirs = argc - first;
    if (ndirs == 0) {
        ok = list(".", end, false, blocks);
    } else {
        // Every argument from here on is a directory, even one that starts with '-'.
        for (int i = first; i < argc; ++i)
            ok = list(argv[i], end, ndirs > 1, blocks) && ok;
    }
    return finish(ok ? 0 : 1);
}
