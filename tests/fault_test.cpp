// SPDX-License-Identifier: BSD-2-Clause
// Faults the file system cannot produce on demand, injected through the
// interposed C library functions in faults_linked.cpp.
#include <veldran/dir.h>
#include <veldran/dir.hpp>

#include "faults_linked.h"
#include "support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

using inject::Read;
using support::TempDir;

namespace {

class Injected : public ::testing::Test {
protected:
    // The library's next closedir closes, then reports `rc` with errno `err`.
    static void arm_close(int rc, int err)
    {
        inject::close_armed = true;
        inject::close_rc = rc;
        inject::close_errno = err;
    }
    void TearDown() override
    {
        inject::fail_next_alloc = false;
        inject::fail_errno = ENOMEM;
        inject::fail_next_new = false;
        inject::reads.clear();
        inject::name_lengths.clear();
        inject::next_length = 0;
        inject::close_armed = false;
    }
    TempDir d;
};

TEST_F(Injected, HeapExhaustedLeavesTheHandleNullWithEnomem)
{
    int fds = support::open_fds();
    VELDRAN_DIR_cursor *h = nullptr;
    // ENOMEM whatever the failed malloc left in errno, nothing included.
    for (int left : {ENOMEM, 0, EAGAIN}) {
        inject::fail_next_alloc = true;
        inject::fail_errno = left;
        EXPECT_EQ(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
        EXPECT_EQ(errno, ENOMEM) << "malloc left errno " << left;
        EXPECT_EQ(h, nullptr);
        EXPECT_FALSE(inject::fail_next_alloc) << "the library did not allocate";
    }
    EXPECT_EQ(support::open_fds(), fds) << "nothing opened without a cursor";

    EXPECT_EQ(VELDRAN_DIR_end(&h), 0);
    EXPECT_EQ(errno, EINVAL);

    // Nothing was left behind: the same handle starts a listing afterwards.
    ASSERT_NE(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

// Whatever becomes of a listing, the library frees each block it took: at
// the end, and when the open fails.
TEST_F(Injected, EveryBlockTakenIsFreed)
{
    long allocs = inject::allocs, frees = inject::frees;
    VELDRAN_DIR_cursor *h = nullptr;
    ASSERT_NE(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    EXPECT_EQ(inject::allocs - allocs, 1);
    EXPECT_EQ(inject::frees - frees, 1) << "a listing ended";
    h = nullptr;
    EXPECT_EQ(VELDRAN_DIR_read(&h, (d.path() + "/missing").c_str()), nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(inject::allocs - allocs, 2);
    EXPECT_EQ(inject::frees - frees, 2) << "an open that failed";
}

TEST_F(Injected, OneAllocationPerListingWhateverItsLength)
{
    for (int i = 0; i < 200; ++i)
        d.file("e" + std::to_string(i));
    TempDir empty;
    for (const std::string &path : {empty.path(), d.path()}) {
        long before = inject::allocs;
        VELDRAN_DIR_cursor *h = nullptr;
        while (VELDRAN_DIR_read(&h, path.c_str()) != nullptr) {
        }
        ASSERT_EQ(errno, 0);
        ASSERT_EQ(VELDRAN_DIR_end(&h), 1);
        EXPECT_EQ(inject::allocs - before, 1) << path;
    }
}

// A reader's own ENAMETOOLONG must not pass for the library's skip, which
// promises that the next read moves on: it is reported as EIO.
TEST_F(Injected, ReaderFailureKeepsTheListingOpenAndThePreviousName)
{
    for (int i = 0; i < 5; ++i)
        d.file("f" + std::to_string(i));
    struct {
        int reader, reported;
    } const cases[] = {{EIO, EIO}, {EBADF, EBADF}, {ENAMETOOLONG, EIO}};
    for (const auto &c : cases) {
        SCOPED_TRACE(strerror(c.reader));
        VELDRAN_DIR_cursor *h = nullptr;
        const char *name = VELDRAN_DIR_read(&h, d.path().c_str());
        ASSERT_NE(name, nullptr);
        std::vector<std::string> names{name};

        inject::reads.push_back({"", c.reader});
        VELDRAN_DIR_cursor *before = h;
        EXPECT_EQ(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
        EXPECT_EQ(errno, c.reported);
        EXPECT_EQ(h, before);
        EXPECT_EQ(std::string(name), names[0]) << "the buffer still holds the previous name";

        // The listing goes on after the failure, skipping nothing.
        while (const char *n = VELDRAN_DIR_read(&h, d.path().c_str()))
            names.emplace_back(n);
        EXPECT_EQ(errno, 0);
        EXPECT_TRUE(support::is_plain_listing(names, d.path()));
        EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    }
}

struct CloseCase {
    int rc, err, expected_errno;
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << "closedir gives " << c.rc << " with errno " << c.err;
}

class CloseFails : public Injected, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseFails, ReleasesTheCursorAndReportsZero)
{
    int fds = support::open_fds();
    VELDRAN_DIR_cursor *h = nullptr;
    ASSERT_NE(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    VELDRAN_DIR_cursor *before = h;

    arm_close(GetParam().rc, GetParam().err);
    errno = 0;
    EXPECT_EQ(VELDRAN_DIR_end(&h), 0);
    EXPECT_EQ(errno, GetParam().expected_errno);
    EXPECT_FALSE(inject::close_armed) << "the library did not close";
    EXPECT_EQ(h, before);
    EXPECT_EQ(support::open_fds(), fds);
}

const CloseCase close_cases[] = {{-1, EIO, EIO}, {-1, EBADF, EBADF}, {1, 0, EINVAL}, {-2, EIO, EINVAL}};

INSTANTIATE_TEST_SUITE_P(Results, CloseFails, ::testing::ValuesIn(close_cases),
                         [](const ::testing::TestParamInfo<CloseCase> &i) {
                             return "rc" + std::string(i.param.rc < 0 ? "_minus_" : "_") +
                                    std::to_string(std::abs(i.param.rc)) + "_errno_" +
                                    std::to_string(i.param.err);
                         });

// The buffer after each read, against what writing it in full would give:
// the name, then zeros through the terminator at VELDRAN_DIR_NAME_MAX.  The
// cursor comes from poisoned memory, so the first read is held to it too.
// A name that is too long is refused with ENAMETOOLONG; one that starts with
// a NUL byte, which would come out empty, with EIO; a NUL later in a name
// ends it there.  A read that yields a name leaves errno 0, whatever it held.
struct Sequence {
    const char *what;
    std::vector<std::string> names;
};

void PrintTo(const Sequence &s, std::ostream *os) { *os << s.what; }

class Buffer : public Injected, public ::testing::WithParamInterface<Sequence> {};

TEST_P(Buffer, HoldsTheNameThenZerosAfterEveryRead)
{
    const size_t max = VELDRAN_DIR_NAME_MAX;
    for (const std::string &n : GetParam().names)
        inject::reads.push_back({n, 0});

    VELDRAN_DIR_cursor *h = nullptr;
    const char *buf = nullptr;
    for (const std::string &n : GetParam().names) {
        std::string model = n.substr(0, n.find('\0'));
        int refusal = model.size() > max ? ENAMETOOLONG : model.empty() ? EIO : 0;
        if (refusal != 0)
            model.clear();
        errno = EDOM;
        const char *got = VELDRAN_DIR_read(&h, d.path().c_str());
        ASSERT_NE(h, nullptr);
        if (refusal == 0) {
            ASSERT_NE(got, nullptr) << n.size() << " bytes";
            EXPECT_EQ(errno, 0);
            buf = got;
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(errno, refusal);
        }
        model.resize(max + 1, '\0');
        if (buf != nullptr) {
            EXPECT_EQ(std::string(buf, max + 1), model) << "after a name of " << n.size() << " bytes";
        }
    }
    errno = EBUSY;
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    EXPECT_EQ(errno, EBUSY) << "a clean end keeps errno across free";
}

const Sequence sequences[] = {
    Sequence{"long_then_short", {std::string(200, 'l'), std::string(3, 's')}},
    Sequence{"short_then_long", {std::string(3, 's'), std::string(200, 'l')}},
    Sequence{"same_name_twice", {std::string(7, 'n'), std::string(7, 'n')}},
    Sequence{"same_length_other_name", {"abcdef", "ghijkl"}},
    Sequence{"longest_then_one_byte", {std::string(VELDRAN_DIR_NAME_MAX, 'x'), "y"}},
    Sequence{"refused_then_short", {"p", std::string(VELDRAN_DIR_NAME_MAX + 1, 'r'), "ab"}},
    Sequence{"refused_first", {std::string(VELDRAN_DIR_NAME_MAX + 1, 'r'), "ab"}},
    // Lengths about the limit, and beyond what file systems here allow.
    Sequence{"255_then_short", {std::string(255, 'L'), "ab"}},
    Sequence{"1023_then_short", {std::string(1023, 'L'), "ab"}},
    Sequence{"1024_then_short", {std::string(1024, 'L'), "ab"}},
    Sequence{"1025_then_short", {std::string(1025, 'L'), "ab"}},
    Sequence{"3000_then_short", {std::string(3000, 'L'), "ab"}},
    Sequence{"nul_first_then_short", {"pq", std::string("\0z", 2), "ab"}},
    Sequence{"empty_first", {"", "ab"}},
    Sequence{"nul_inside_ends_the_name", {"longer", std::string("b\0c", 3), "xy"}}};

INSTANTIATE_TEST_SUITE_P(Sequences, Buffer, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence> &i) { return std::string(i.param.what); });

// Lengths from 1 to one past the longest name in which every ordered pair
// follows once, the one before the other: an Eulerian circuit of the
// complete digraph with loops on them (Hierholzer's walk), 1025 * 1025 + 1 long.
std::vector<unsigned short> every_pair_of_lengths()
{
    const unsigned short most = VELDRAN_DIR_NAME_MAX + 1;
    std::vector<unsigned short> next(most + 1, 1), walk{1}, circuit;
    while (!walk.empty()) {
        unsigned short at = walk.back();
        if (next[at] <= most) {
            walk.push_back(next[at]++);
        } else {
            circuit.push_back(at);
            walk.pop_back();
        }
    }
    std::reverse(circuit.begin(), circuit.end());
    return circuit;
}

// After every pair of consecutive name lengths, the longer after the shorter
// and the other way round, the cursor holds the name and zeros through index
// 1,024 (all zeros after a refused one), and nothing past its block is written.
TEST_F(Injected, EveryPairOfNameLengthsLeavesTheNameThenZeros)
{
    const size_t max = VELDRAN_DIR_NAME_MAX;
    std::vector<unsigned short> lengths = every_pair_of_lengths();
    std::vector<bool> seen((max + 2) * (max + 2));
    for (size_t i = 1; i < lengths.size(); ++i)
        seen[lengths[i - 1] * (max + 2) + lengths[i]] = true;
    for (size_t a = 1; a <= max + 1; ++a)
        for (size_t b = 1; b <= max + 1; ++b)
            ASSERT_TRUE(seen[a * (max + 2) + b]) << "no pair " << a << ", " << b;

    std::string zeros(max + 1, '\0');
    std::string runs[26];
    for (int c = 0; c < 26; ++c)
        runs[c].assign(max, static_cast<char>('a' + c));
    std::string poison(inject::guard, static_cast<char>(inject::poison));
    inject::name_lengths = lengths;
    inject::next_length = 0;
    VELDRAN_DIR_cursor *h = nullptr;
    const char *buf = nullptr;
    for (size_t i = 0; i < lengths.size(); ++i) {
        size_t len = lengths[i];
        const char *got = VELDRAN_DIR_read(&h, d.path().c_str());
        ASSERT_EQ(inject::next_length, i + 1) << "the library read the injected entry";
        if (len <= max) {
            ASSERT_NE(got, nullptr) << "read " << i << ", " << len << " bytes";
            buf = got;
            ASSERT_EQ(memcmp(got, runs[i % 26].data(), len), 0) << "read " << i << ", " << len << " bytes";
        } else {
            ASSERT_EQ(got, nullptr);
            ASSERT_EQ(errno, ENAMETOOLONG);
            len = 0;
        }
        ASSERT_EQ(memcmp(buf + len, zeros.data(), max + 1 - len), 0)
            << "after " << lengths[i - (i > 0)] << " then " << lengths[i] << " bytes";
        ASSERT_EQ(memcmp(inject::last_block + inject::last_block_size, poison.data(), inject::guard), 0)
            << "written past the cursor, after " << lengths[i - (i > 0)] << " then " << lengths[i] << " bytes";
    }
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

// The library's free leaves another number in errno; the open's must survive it.
class OpenFailsDespiteFree : public Injected,
                             public ::testing::WithParamInterface<support::OpenFailure> {};

TEST_P(OpenFailsDespiteFree, ReportsTheOpensErrno)
{
    std::string path = GetParam().make(d);
    VELDRAN_DIR_cursor *h = nullptr;
    EXPECT_EQ(VELDRAN_DIR_read(&h, path.c_str()), nullptr);
    EXPECT_EQ(errno, GetParam().expected) << strerror(errno);
    EXPECT_EQ(h, nullptr);
}

INSTANTIATE_TEST_SUITE_P(RealFaults, OpenFailsDespiteFree,
                         ::testing::ValuesIn(support::open_failures()),
                         support::open_failure_name);

} // namespace

// A record that ends at an unreadable page; then the C++ interface, which
// passes the injected faults on as std::system_error or a set error code.
namespace {

// A record whose name runs on without a NUL up to an unreadable page is
// refused once the name is known to be too long: no byte past the one after
// the longest name is read, or the test dies of the fault.
TEST_F(Injected, OverLongNameIsRefusedWithoutReadingPastTheLimit)
{
    d.file("x");
    VELDRAN_DIR_cursor *h = nullptr;
    inject::reads.push_back({std::string(VELDRAN_DIR_NAME_MAX + 1, 'x'), 0, true});
    EXPECT_EQ(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(VELDRAN_DIR_read(&h, d.path().c_str()), nullptr) << "the listing goes on";
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
}

// A failed read or close, injected, in each form.  The throwing one throws
// a std::system_error whose message names what failed and the whole path,
// whichever form opened the listing; the std::error_code one sets the same
// code.  Both keep the generic category, so that they compare equal to the
// error_code a caller makes from errno.  After a failed read the listing goes
// on; after a failed close it is ended, and the destructor swallows one.
struct Failure {
    const char *what;
    bool close; // or a read
    int err;
};

void PrintTo(const Failure &f, std::ostream *os) { *os << f.what; }

class CppFails : public Injected, public ::testing::WithParamInterface<Failure> {
protected:
    void arm()
    {
        if (GetParam().close)
            arm_close(-1, GetParam().err);
        else
            inject::reads.push_back({"", GetParam().err});
    }
    std::error_code code() const { return {GetParam().err, std::generic_category()}; }
};

TEST_P(CppFails, ThrowsOrSetsTheGenericCodeAndNamesThePath)
{
    const bool close = GetParam().close;
    int fds = support::open_fds();
    for (bool quiet_open : {false, true}) {
        SCOPED_TRACE(quiet_open ? "opened with an error_code" : "opened throwing");
        std::error_code ec;
        veldran::listing l = quiet_open ? veldran::listing(d.path(), ec) : veldran::listing(d.path());
        ASSERT_FALSE(ec);
        ASSERT_TRUE(l.next()) << "the name the opening read took";
        arm();
        EXPECT_TRUE(support::throws_listing_error([&] { close ? l.close() : (void)l.next(); }, code(),
                                                  close ? "closing" : "reading", d.path()));
        if (close) {
            EXPECT_NO_THROW(l.close()) << "already ended";
            EXPECT_EQ(l.next(), std::nullopt);
        } else {
            EXPECT_TRUE(l.next()) << "the listing goes on after a failed read";
        }
    }

    {
        veldran::listing m(d.path());
        ASSERT_TRUE(m.next());
        arm();
        std::error_code ec;
        if (close)
            m.close(ec);
        else
            EXPECT_EQ(m.next(ec), std::nullopt);
        EXPECT_EQ(ec, code());
        if (!close) {
            EXPECT_TRUE(m.next(ec)) << "the listing goes on after a failed read";
            EXPECT_FALSE(ec);
        }
    }
    {
        veldran::listing swallowed(d.path());
        if (close)
            arm();
    }
    EXPECT_FALSE(inject::close_armed);
    EXPECT_EQ(support::open_fds(), fds);
}

// EPERM is errno 1: a failure, however near to the 0 of the end.
const Failure failures[] = {{"read_eio", false, EIO}, {"read_eperm", false, EPERM}, {"close_eio", true, EIO},
                            {"close_ebadf", true, EBADF}};

INSTANTIATE_TEST_SUITE_P(Calls, CppFails, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure> &i) { return std::string(i.param.what); });

// The end of a listing is final: next() asks the reader no more, though it
// would now give a name.
TEST_F(Injected, CppEndIsFinal)
{
    std::error_code ec;
    veldran::listing l(d.path(), ec);
    while (l.next(ec))
        ;
    ASSERT_FALSE(ec);
    inject::reads.push_back({"late", 0});
    EXPECT_EQ(l.next(ec), std::nullopt);
    EXPECT_FALSE(ec);
    EXPECT_EQ(inject::reads.size(), 1u) << "the reader was asked after the end";

    // Also where the end is the first read, which the listing makes on opening.
    inject::reads.clear();
    inject::reads.push_back({"", 0, false, true});
    inject::reads.push_back({"late", 0});
    veldran::listing empty(d.path(), ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(empty.next(ec), std::nullopt);
    EXPECT_FALSE(ec);
    EXPECT_EQ(inject::reads.size(), 1u) << "the reader was asked after an end that came first";
}

// A range-for stops at the exception; an increment that throws, prefix or
// postfix, leaves the current name as it was.
TEST_F(Injected, CppIteratorIncrementThrowsAndKeepsTheName)
{
    veldran::listing m(d.path());
    inject::reads.push_back({"", EIO});
    EXPECT_THROW(for (std::string_view n : m) (void)n, std::system_error);

    veldran::listing p(d.path());
    veldran::listing::iterator it = p.begin();
    const std::string was = *it;
    inject::reads.push_back({"", EIO});
    EXPECT_THROW(++it, std::system_error);
    EXPECT_EQ(*it, was);
    inject::reads.push_back({"", EIO});
    EXPECT_THROW(it++, std::system_error);
    EXPECT_EQ(*it, was);
}

// The range for a loop without exceptions ends at the first failure with
// the code set; after an over-long name, as after any failure, a new range
// goes on with the following name.
TEST_F(Injected, CppNamesRangeEndsAtTheFirstFailure)
{
    for (int i = 0; i < 3; ++i)
        d.file("f" + std::to_string(i));
    for (const Read &fault : {Read{"", EIO}, Read{std::string(VELDRAN_DIR_NAME_MAX + 1, 'x'), 0}}) {
        SCOPED_TRACE(fault.err != 0 ? "a reader's error" : "an over-long name");
        std::errc expected = fault.err != 0 ? std::errc::io_error : std::errc::filename_too_long;
        veldran::listing l(d.path());
        std::error_code ec;
        std::vector<std::string> names;
        for (std::string_view n : l.names(ec)) {
            names.emplace_back(n);
            if (names.size() == 1)
                inject::reads.push_back(fault);
        }
        EXPECT_EQ(ec, expected);
        EXPECT_EQ(names.size(), 1u) << "the name before the failure, then the end";
        for (std::string_view n : l.names(ec))
            names.emplace_back(n);
        EXPECT_FALSE(ec);
        EXPECT_TRUE(support::is_plain_listing(names, d.path())) << "a new range goes on";
    }
}

// The directory opens but its first read fails: the constructor succeeds, the
// first next() reports the failure, and the following names come after it.
struct FirstRead {
    const char *what;
    Read read;
    std::errc expected;
};

void PrintTo(const FirstRead &f, std::ostream *os) { *os << f.what; }

class CppFirstRead : public Injected, public ::testing::WithParamInterface<FirstRead> {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            d.file("f" + std::to_string(i));
    }
    void arm() { inject::reads.push_back(GetParam().read); }
};

TEST_P(CppFirstRead, FailureComesFromNextAndTheListingGoesOn)
{
    arm();
    veldran::listing thrower(d.path());
    {
        std::optional<std::system_error> e = support::thrown([&] { thrower.next(); });
        ASSERT_TRUE(e) << "no exception";
        EXPECT_EQ(e->code(), GetParam().expected);
    }
    EXPECT_TRUE(support::is_plain_listing(support::rest_of(thrower), d.path()));

    arm();
    std::error_code ec;
    veldran::listing quiet(d.path(), ec);
    ASSERT_FALSE(ec) << "the directory opened";
    EXPECT_EQ(quiet.next(ec), std::nullopt);
    EXPECT_EQ(ec, GetParam().expected);
    EXPECT_TRUE(support::is_plain_listing(support::rest_of(quiet, ec), d.path()));
    EXPECT_FALSE(ec);
}

// Closed before its first read's failure was reported, a listing reports
// nothing more: the failure belonged to the listing that was closed.
TEST_P(CppFirstRead, CloseDropsThePendingFailure)
{
    arm();
    std::error_code ec;
    veldran::listing l(d.path(), ec);
    ASSERT_FALSE(ec);
    l.close(ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(l.next(ec), std::nullopt);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(l.begin(), l.end());
}

TEST_P(CppFirstRead, FailureComesFromTheIteratorsIncrement)
{
    arm();
    veldran::listing l(d.path());
    EXPECT_THROW(l.begin(), std::system_error);
    std::vector<std::string> names;
    for (std::string_view n : l)
        names.emplace_back(n);
    EXPECT_TRUE(support::is_plain_listing(names, d.path())) << "a new begin() goes on";
}

const FirstRead first_reads[] = {
    {"reader_error", {"", EIO}, std::errc::io_error},
    {"name_too_long", {std::string(VELDRAN_DIR_NAME_MAX + 1, 'x'), 0}, std::errc::filename_too_long}};

INSTANTIATE_TEST_SUITE_P(Cases, CppFirstRead, ::testing::ValuesIn(first_reads),
                         [](const ::testing::TestParamInfo<FirstRead> &i) { return std::string(i.param.what); });

// A listing that cannot keep a copy of its path reports ENOMEM and opens
// nothing, in both forms.
TEST_F(Injected, CppNoMemoryForThePathOpensNothing)
{
    d.dir("a-name-too-long-for-a-short-string");
    const std::string path = d / "a-name-too-long-for-a-short-string";
    int fds = support::open_fds();
    std::error_code ec;
    inject::fail_next_new = true;
    veldran::listing l(path, ec);
    EXPECT_FALSE(inject::fail_next_new) << "storing the path took no allocation";
    EXPECT_EQ(ec, std::errc::not_enough_memory);
    EXPECT_EQ(support::open_fds(), fds) << "the directory was opened";
    EXPECT_EQ(l.next(ec), std::nullopt);
    EXPECT_FALSE(ec);

    inject::fail_next_new = true;
    std::optional<std::system_error> e = support::thrown([&] { veldran::listing m(path); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->code(), std::errc::not_enough_memory);
    EXPECT_EQ(support::open_fds(), fds);
}

// A listing whose first read failed, moved before that error was reported,
// reports it from its new owner and then goes on.
TEST_F(Injected, CppMovesHandOnThePendingFirstError)
{
    d.file("x");
    auto check = [&](veldran::listing &l, const char *how) {
        EXPECT_TRUE(support::throws_listing_error([&] { l.next(); }, std::error_code(EIO, std::generic_category()),
                                                  "reading", d.path()))
            << how;
        std::error_code ec;
        EXPECT_TRUE(support::is_plain_listing(support::rest_of(l, ec), d.path())) << how;
        EXPECT_FALSE(ec) << how;
    };
    inject::reads.push_back({"", EIO});
    veldran::listing a(d.path());
    veldran::listing b(std::move(a));
    check(b, "move construction");

    inject::reads.push_back({"", EIO});
    veldran::listing c(d.path());
    veldran::listing e(d.path());
    e = std::move(c);
    check(e, "move assignment");
}

} // namespace
