// veldran-ls: print every name in each directory, in the order the system yields them.
#include <veldran/dir.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

const char usage[] =
    "Usage: veldran-ls [-0] [DIR...]\n"
    "List every entry of each DIR (default: .), '.' and '..' included,\n"
    "in the order the system yields them, one name per line.\n"
    "\n"
    "  -0         end each name with a NUL byte instead of a newline\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 if every DIR was listed in full, 1 if any failed, 2 on a usage error.\n";

void complain(const char *dir, int err)
{
    fflush(stdout); // keep the message after the names already listed
    fprintf(stderr, "veldran-ls: %s: %s\n", dir, strerror(err));
}

// Returns false when the directory could not be opened, read or closed.
bool list(const char *dir, char end)
{
    VELDRAN_DIR_cursor *cursor = nullptr;
    const char *name;
    while ((name = VELDRAN_DIR_read(&cursor, dir)) != nullptr) {
        fputs(name, stdout);
        putchar(end);
    }
    int err = errno;
    if (err != 0)
        complain(dir, err);
    if (cursor != nullptr && VELDRAN_DIR_end(&cursor) == 0) {
        if (err == 0)
            complain(dir, errno);
        return false;
    }
    return err == 0;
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
            return fflush(stdout) == 0 ? 0 : 1;
        }
        if (strcmp(arg, "--version") == 0) {
            puts("veldran-ls " VELDRAN_DIR_VERSION);
            return fflush(stdout) == 0 ? 0 : 1;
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
    int ndirs = argc - first;
    if (ndirs == 0) {
        ok = list(".", end);
    } else {
        for (int i = first; i < argc; ++i) {
            if (ndirs > 1) {
                if (i > first && end == '\n')
                    putchar('\n');
                fputs(argv[i], stdout);
                putchar(':');
                putchar(end);
            }
            ok = list(argv[i], end) && ok;
        }
    }

    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "veldran-ls: write error: %s\n", strerror(errno));
        return 1;
    }
    return ok ? 0 : 1;
}
