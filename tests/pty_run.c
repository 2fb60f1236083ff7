/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * pty_run [-o] COMMAND...: runs COMMAND with its standard output and standard
 * error on a new pseudo-terminal and copies every byte the terminal receives
 * to standard output, untranslated and at once.  Exits with COMMAND's status.
 * With -o only standard output goes to the terminal; standard error stays
 * where it was.  A command that has written 16 MiB is killed, as the
 * scripts' file-size limit stops one that writes into a file without end:
 * into a pipe nothing else would.
 */
#define _XOPEN_SOURCE 600
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

static void die(const char *what)
{
    perror(what);
    exit(125);
}

int main(int argc, char **argv)
{
    int master, slave, status;
    const char *name;
    struct termios t;
    pid_t pid;
    char buf[4096];
    ssize_t n;
    long copied = 0;

    int only_out = argc > 1 && strcmp(argv[1], "-o") == 0;
    if (only_out) {
        argc--;
        argv++;
    }
    if (argc < 2) {
        fputs("usage: pty_run [-o] COMMAND...\n", stderr);
        return 125;
    }
    if ((master = posix_openpt(O_RDWR | O_NOCTTY)) < 0 || grantpt(master) != 0 ||
        unlockpt(master) != 0 || (name = ptsname(master)) == NULL)
        die("pty_run: pseudo-terminal");
    if ((slave = open(name, O_RDWR | O_NOCTTY)) < 0)
        die(name);
    /* Bytes as written: no newline becomes CR LF on the way. */
    if (tcgetattr(slave, &t) != 0)
        die("pty_run: tcgetattr");
    t.c_oflag &= ~(tcflag_t)OPOST;
    t.c_lflag &= ~(tcflag_t)ECHO;
    if (tcsetattr(slave, TCSANOW, &t) != 0)
        die("pty_run: tcsetattr");

    if ((pid = fork()) < 0)
        die("pty_run: fork");
    if (pid == 0) {
        close(master);
        if (dup2(slave, STDOUT_FILENO) < 0 || (!only_out && dup2(slave, STDERR_FILENO) < 0))
            _exit(126);
        close(slave);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    close(slave);
    /* What the terminal shows reaches the reader as it arrives. */
    setvbuf(stdout, NULL, _IONBF, 0);
    /* Once the command and all it started are gone, reading fails with EIO. */
    for (;;) {
        n = read(master, buf, sizeof buf);
        if (n > 0) {
            if (fwrite(buf, 1, (size_t)n, stdout) != (size_t)n)
                die("pty_run: stdout");
            copied += (long)n;
            if (copied >= 16L << 20) {
                kill(pid, SIGKILL);
                break;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (fflush(stdout) != 0)
        die("pty_run: stdout");
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            die("pty_run: waitpid");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
