// SPDX-License-Identifier: BSD-2-Clause
// Behaviour of a listing against the real file system.
#include <veldran/dir.h>

#include "support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using support::TempDir;

namespace {

// Names that trip up readers that filter, convert or split.
std::vector<std::string> hostile_names()
{
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(char(b));
    return {".hidden", "new\nline", "with space", " lead", "trail ", high,
            std::string(255, 'n'), "-dash", "\t", "\\", "plain"};
}

struct Listing {
    std::vector<std::string> names; // sorted
    int final_errno;
    bool one_address;
};

// Reads `h` to its end, leaving it open.
Listing read_all(VELDRAN_DIR_cursor **h, const std::string &path)
{
    Listing out{{}, 0, true};
    const char *first = nullptr;
    const char *name;
    while ((name = VELDRAN_DIR_read(h, path.c_str())) != nullptr) {
        if (first == nullptr)
            first = name;
        out.one_address = out.one_address && name == first;
        out.names.emplace_back(name);
    }
    out.final_errno = errno;
    std::sort(out.names.begin(), out.names.end());
    return out;
}

// Each directory read to its end, then once more, then ended.
struct Contents {
    const char *what;
    bool hostile; // the hostile names and a subdirectory, or nothing
};

void PrintTo(const Contents &c, std::ostream *os) { *os << c.what; }

class Listed : public ::testing::TestWithParam<Contents> {};

TEST_P(Listed, YieldsEveryEntryOfThePlainReaderThenEndsWithErrnoZero)
{
    TempDir d;
    if (GetParam().hostile) {
        for (const std::string &n : hostile_names())
            d.file(n);
        d.dir("sub");
    }

    VELDRAN_DIR_cursor *h = nullptr;
    Listing l = read_all(&h, d.path());

    EXPECT_EQ(l.final_errno, 0);
    EXPECT_EQ(l.names, support::plain_listing(d.path()));
    EXPECT_NE(std::find(l.names.begin(), l.names.end(), "."), l.names.end());
    EXPECT_NE(std::find(l.names.begin(), l.names.end(), ".."), l.names.end());
    EXPECT_TRUE(l.one_address);
    ASSERT_NE(h, nullptr) << "an exhausted listing stays open";

    // Past the end the reader is asked again; it still has nothing.
    errno = EBUSY;
    EXPECT_EQ(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    EXPECT_EQ(errno, 0);

    VELDRAN_DIR_cursor *before = h;
    errno = EBUSY;
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    EXPECT_EQ(errno, EBUSY) << "a clean close leaves errno alone";
    EXPECT_EQ(h, before) << "end does not write the handle";
}

const Contents contents[] = {{"hostile_names", true}, {"empty", false}};

INSTANTIATE_TEST_SUITE_P(Directories, Listed, ::testing::ValuesIn(contents),
                         [](const ::testing::TestParamInfo<Contents> &i) { return std::string(i.param.what); });

TEST(Listing, TheTextAtTheOneAddressChangesWithEachRead)
{
    TempDir d;
    d.file("a");
    d.file("bbbbbbbb");
    VELDRAN_DIR_cursor *h = nullptr;
    const char *first = VELDRAN_DIR_read(&h, d.path().c_str());
    ASSERT_NE(first, nullptr);
    std::string was = first;
    const char *second = VELDRAN_DIR_read(&h, d.path().c_str());
    ASSERT_EQ(second, first);
    EXPECT_NE(std::string(second), was);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

TEST(Listing, LaterReadsIgnoreThePath)
{
    TempDir a, b;
    a.file("only-in-a");
    b.file("only-in-b");
    VELDRAN_DIR_cursor *h = nullptr;
    ASSERT_NE(VELDRAN_DIR_read(&h, a.path().c_str()), nullptr);
    std::vector<std::string> names;
    while (const char *n = VELDRAN_DIR_read(&h, b.path().c_str()))
        names.emplace_back(n);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "only-in-b"), 0);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

TEST(Listing, NullPathOnAnOpenListingIsRefusedAndSkipsNoEntry)
{
    TempDir d;
    for (int i = 0; i < 20; ++i)
        d.file("f" + std::to_string(i));

    VELDRAN_DIR_cursor *h = nullptr;
    std::vector<std::string> names;
    const char *n;
    while ((n = VELDRAN_DIR_read(&h, d.path().c_str())) != nullptr) {
        names.emplace_back(n);
        VELDRAN_DIR_cursor *before = h;
        EXPECT_EQ(VELDRAN_DIR_read(&h, nullptr), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(h, before);
    }
    EXPECT_EQ(errno, 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, support::plain_listing(d.path()));
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

TEST(Arguments, NullHandleAddressOrPathIsRefusedWithoutTakingAnything)
{
    int fds = support::open_fds();
    VELDRAN_DIR_cursor *h = nullptr;

    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_read(nullptr, "."), nullptr);
    EXPECT_EQ(errno, EINVAL);

    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_read(&h, nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(h, nullptr);

    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_end(nullptr), 0);
    EXPECT_EQ(errno, EINVAL);

    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_end(&h), 0);
    EXPECT_EQ(errno, EINVAL);

    EXPECT_EQ(support::open_fds(), fds);
}

TEST(Listing, EndedEarlyClosesItsDescriptor)
{
    TempDir d;
    d.file("x");
    int fds = support::open_fds();
    VELDRAN_DIR_cursor *h = nullptr;
    ASSERT_NE(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    EXPECT_EQ(support::open_fds(), fds + 1);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    EXPECT_EQ(support::open_fds(), fds);
}

// A directory that cannot be opened: the handle comes back null, errno is the
// open's, nothing is held, and there is nothing to end.
class OpenFails : public ::testing::TestWithParam<support::OpenFailure> {};

TEST_P(OpenFails, LeavesTheHandleNullAndErrnoFromTheOpen)
{
    TempDir d;
    std::string path = GetParam().make(d);
    int fds = support::open_fds();

    VELDRAN_DIR_cursor *h = nullptr;
    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_read(&h, path.c_str()), nullptr);
    EXPECT_EQ(errno, GetParam().expected) << strerror(errno);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(support::open_fds(), fds);

    EXPECT_EQ(VELDRAN_DIR_end(&h), 0);
    EXPECT_EQ(errno, EINVAL);
}

INSTANTIATE_TEST_SUITE_P(RealFaults, OpenFails, ::testing::ValuesIn(support::open_failures()),
                         support::open_failure_name);

// What a first read of `path` left behind, as a child process saw it (ints
// only: the child sends the bytes, and a bool would leave padding).
struct Outcome {
    int name;         // it returned a name
    int err;          // errno after it
    int handle_null;  // the handle was NULL again
    int unprivileged; // the child could run as a user without privileges
};

Outcome outcome(const char *path)
{
    VELDRAN_DIR_cursor *h = nullptr;
    errno = 0;
    bool name = VELDRAN_DIR_read(&h, path) != nullptr;
    return {name, errno, h == nullptr, true};
}

TEST(OpenFailsReal, WithoutPermissionWithEacces)
{
    TempDir d;
    d.dir("locked");
    ASSERT_EQ(chmod((d / "locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);

    std::optional<Outcome> r = support::in_child([&] {
        if (geteuid() == 0) {
            // Root reads anything; drop to an unprivileged user first.
            const struct passwd *pw = getpwnam("nobody");
            uid_t uid = pw ? pw->pw_uid : 65534;
            gid_t gid = pw ? pw->pw_gid : 65534;
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                return Outcome{false, 0, false, false};
        }
        return outcome((d / "locked").c_str());
    });
    ASSERT_TRUE(r) << "the child died";
    if (!r->unprivileged)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_FALSE(r->name);
    EXPECT_EQ(r->err, EACCES) << strerror(r->err);
    EXPECT_TRUE(r->handle_null);
}

} // namespace
