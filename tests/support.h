// SPDX-License-Identifier: BSD-2-Clause
// Shared helpers for the tests: temporary trees, the plain reader's view of a
// directory, descriptor counting and running a check in a child process.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace support {

// A directory under TMPDIR (or /tmp) that is removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/veldran-test.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            abort();
        path_ = buf.data();
    }
    ~TempDir()
    {
        chmod(path_.c_str(), 0700);
        nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    void file(const std::string &name) const
    {
        int fd = open((*this / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0 || close(fd) != 0)
            abort();
    }
    void dir(const std::string &name) const
    {
        if (mkdir((*this / name).c_str(), 0755) != 0)
            abort();
    }

private:
    static int remove_one(const char *p, const struct stat *, int, struct FTW *)
    {
        remove(p);
        return 0;
    }
    std::string path_;
};

// What the plain reader yields for `path`, sorted, for comparing as a multiset.
inline std::vector<std::string> plain_listing(const std::string &path)
{
    std::vector<std::string> names;
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        abort();
    while (const struct dirent *e = readdir(d))
        names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// What is left of a listing (a veldran::listing), sorted: read by next(), or
// by next(ec) when given `ec`.
template <class Listing, class... Code>
std::vector<std::string> rest_of(Listing &l, Code &...ec)
{
    std::vector<std::string> names;
    while (auto n = l.next(ec...))
        names.emplace_back(*n);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether `names`, in any order, are what the plain reader yields for `path`.
inline ::testing::AssertionResult is_plain_listing(std::vector<std::string> names,
                                                   const std::string &path)
{
    std::sort(names.begin(), names.end());
    const std::vector<std::string> want = plain_listing(path);
    if (names == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(names)
                                         << ", where the plain reader yields "
                                         << ::testing::PrintToString(want);
}

// The std::system_error that `fn` throws, or nothing when it throws none.
template <class Fn>
std::optional<std::system_error> thrown(Fn fn)
{
    try {
        fn();
    } catch (const std::system_error &e) {
        return e;
    }
    return std::nullopt;
}

// That `fn` throws std::system_error with `code`, its message saying what the
// listing was doing, the path and the reason.
template <class Fn>
::testing::AssertionResult throws_listing_error(Fn fn, std::error_code code, const char *doing,
                                                const std::string &path)
{
    std::optional<std::system_error> e = thrown(fn);
    if (!e)
        return ::testing::AssertionFailure() << "no exception";
    std::string want = std::string("veldran::listing: ") + doing + " " + path + ": " + code.message();
    if (e->code() != code || e->what() != want)
        return ::testing::AssertionFailure() << "threw " << e->code() << ", \"" << e->what()
                                             << "\", not " << code << ", \"" << want << "\"";
    return ::testing::AssertionSuccess();
}

// Paths that cannot be opened as a directory, each made real in a fresh
// TempDir, with the errno that opening them gives.
struct OpenFailure {
    const char *what;
    std::string (*make)(const TempDir &);
    int expected;
};

inline void PrintTo(const OpenFailure &f, std::ostream *os) { *os << f.what; }

inline std::string open_failure_name(const ::testing::TestParamInfo<OpenFailure> &i)
{
    std::string s = i.param.what;
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

inline const std::vector<OpenFailure> &open_failures()
{
    static const std::vector<OpenFailure> rows{
        {"missing", [](const TempDir &d) { return d / "missing"; }, ENOENT},
        {"regular file",
         [](const TempDir &d) {
             d.file("file");
             return d / "file";
         },
         ENOTDIR},
        {"name too long", [](const TempDir &d) { return d / std::string(300, 'x'); },
         ENAMETOOLONG},
        {"symlink loop",
         [](const TempDir &d) {
             if (symlink("b", (d / "a").c_str()) != 0 || symlink("a", (d / "b").c_str()) != 0)
                 abort();
             return d / "a";
         },
         ELOOP},
    };
    return rows;
}

// Descriptors open in this process, probed one by one (portable, unlike /proc).
inline int open_fds()
{
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    int limit = rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > 65536 ? 65536 : int(rl.rlim_cur);
    int n = 0;
    for (int fd = 0; fd < limit; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            ++n;
    return n;
}

// Runs `fn` in a forked child and returns what it returned, or nothing when
// the child died.  Used where a check must change process-wide state (uid,
// limits).  The child sends the value's bytes, so it must be trivially
// copyable and have no padding, whose bytes no one sets.
template <class Fn>
auto in_child(Fn fn) -> std::optional<decltype(fn())>
{
    using Result = decltype(fn());
    static_assert(std::is_trivially_copyable_v<Result> &&
                  std::has_unique_object_representations_v<Result>);
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result result = fn();
        ssize_t w = write(fds[1], &result, sizeof result);
        _exit(w == sizeof result ? 0 : 1);
    }
    close(fds[1]);
    Result result;
    bool got = read(fds[0], &result, sizeof result) == sizeof result;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

} // namespace support
