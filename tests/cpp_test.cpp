// SPDX-License-Identifier: BSD-2-Clause
// The C++ interface over the real file system.
#include <veldran/dir.hpp>

#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using support::TempDir;

static_assert(!std::is_copy_constructible_v<veldran::listing>);
static_assert(!std::is_copy_assignable_v<veldran::listing>);
static_assert(std::is_nothrow_move_constructible_v<veldran::listing>);
static_assert(std::is_nothrow_move_assignable_v<veldran::listing>);

namespace {

std::vector<std::string> c_listing(const std::string &path)
{
    std::vector<std::string> names;
    VELDRAN_DIR_cursor *h = nullptr;
    while (const char *n = VELDRAN_DIR_read(&h, path.c_str()))
        names.emplace_back(n);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    return names;
}

// Each std::error_code form clears the code it is given when it succeeds.
TEST(Cpp, ErrorCodeFormsClearTheCodeOnSuccess)
{
    TempDir d;
    d.file("x");
    const std::error_code stale = make_error_code(std::errc::interrupted);
    std::error_code ec = stale;
    veldran::listing l(d.path(), ec);
    EXPECT_FALSE(ec) << "opening";
    int names = 0;
    for (ec = stale; l.next(ec); ec = stale) {
        EXPECT_FALSE(ec) << "reading a name";
        ++names;
    }
    EXPECT_FALSE(ec) << "reading the end";
    EXPECT_EQ(names, 3);
    // A range taken after an error, not yet begun, reports no old error.
    ec = stale;
    auto range = l.names(ec);
    EXPECT_FALSE(ec) << "taking names(ec)";
    EXPECT_TRUE(range.begin() == range.end());
    EXPECT_FALSE(ec) << "names(ec) at the end";
    ec = stale;
    l.close(ec);
    EXPECT_FALSE(ec) << "closing";
    ec = stale;
    l.close(ec);
    EXPECT_FALSE(ec) << "closing again";
}

// Each way through a listing, the range-for over the listing and over
// names(ec) and next(ec), yields what the C interface yields; names(ec) ends
// with the code clear and stays at the end (failures: the fault tests).
TEST(Cpp, EachWayThroughYieldsWhatTheCInterfaceYields)
{
    TempDir d;
    for (const char *n : {".dot", "new\nline", "a", "b c", "\xff\x80"})
        d.file(n);
    const std::vector<std::string> want = c_listing(d.path());

    std::vector<std::string> names;
    for (std::string_view name : veldran::listing(d.path()))
        names.emplace_back(name);
    EXPECT_EQ(names, want) << "the range-for: same names in the same order";

    veldran::listing quiet(d.path());
    std::error_code ec = make_error_code(std::errc::interrupted);
    names.clear();
    for (std::string_view name : quiet.names(ec))
        names.emplace_back(name);
    EXPECT_FALSE(ec);
    EXPECT_EQ(names, want) << "names(ec)";
    EXPECT_TRUE(quiet.names(ec).begin() == quiet.names(ec).end()) << "names(ec) stays at the end";

    veldran::listing l(d.path().c_str(), ec);
    ASSERT_FALSE(ec);
    names.clear();
    while (std::optional<std::string_view> n = l.next(ec))
        names.emplace_back(*n);
    EXPECT_FALSE(ec);
    EXPECT_EQ(names, want) << "next(ec)";
    EXPECT_EQ(l.next(), std::nullopt) << "stays at the end";
    l.close(ec);
    EXPECT_FALSE(ec);

    veldran::listing missing(d / "no such entry", ec);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(missing.names(ec).begin() == missing.names(ec).end());
    EXPECT_FALSE(ec) << "a listing that never opened yields nothing, and no error";
}

class CppOpenFails : public ::testing::TestWithParam<support::OpenFailure> {};

TEST_P(CppOpenFails, ThrowsOrSetsTheErrorCode)
{
    TempDir d;
    std::string path = GetParam().make(d);
    std::error_code expected(GetParam().expected, std::generic_category());
    int fds = support::open_fds();

    EXPECT_TRUE(support::throws_listing_error([&] { veldran::listing l(path); }, expected, "opening", path));

    std::error_code ec = make_error_code(std::errc::interrupted);
    veldran::listing l(path, ec);
    EXPECT_EQ(ec, expected);
    EXPECT_EQ(l.next(), std::nullopt);
    EXPECT_EQ(l.begin(), l.end());
    EXPECT_EQ(support::open_fds(), fds);
}

INSTANTIATE_TEST_SUITE_P(Errors, CppOpenFails, ::testing::ValuesIn(support::open_failures()),
                         support::open_failure_name);

TEST(Cpp, NullPathIsInvalidArgument)
{
    std::error_code ec;
    veldran::listing l(nullptr, ec);
    EXPECT_EQ(ec, std::errc::invalid_argument);
    EXPECT_TRUE(support::throws_listing_error([] { veldran::listing l(static_cast<const char *>(nullptr)); },
                                              make_error_code(std::errc::invalid_argument), "opening", "(null)"));
}

TEST(Cpp, MovedFromListingIsEmpty)
{
    TempDir d;
    d.file("x");
    int fds = support::open_fds();

    veldran::listing a(d.path());
    std::optional<std::string_view> first = a.next();
    ASSERT_TRUE(first);
    std::vector<std::string> names{std::string(*first)};

    veldran::listing b(std::move(a));
    EXPECT_EQ(a.next(), std::nullopt);
    EXPECT_EQ(a.begin(), a.end());
    EXPECT_NO_THROW(a.close());
    for (std::string_view n : b)
        names.emplace_back(n);
    EXPECT_TRUE(support::is_plain_listing(names, d.path())) << "the new owner goes on";

    veldran::listing c(d.path());
    c = std::move(b); // ends c's own listing
    EXPECT_EQ(support::open_fds(), fds + 1);
    c.close();
    EXPECT_EQ(support::open_fds(), fds);
}

// Every way a C++17 caller holds a path opens the same directory, in both
// forms; a path that holds a NUL byte is refused, never shortened.
TEST(Cpp, OpensFromEachPathTypeAndRefusesAnEmbeddedNul)
{
    TempDir d;
    d.file("x");
    const std::vector<std::string> want = support::plain_listing(d.path());
    const std::string path = d.path();
    auto each = [&](auto make) {
        veldran::listing thrown = make(path);
        EXPECT_EQ(support::rest_of(thrown), want);
        std::error_code ec;
        veldran::listing quiet = make(path, ec);
        EXPECT_FALSE(ec);
        EXPECT_EQ(support::rest_of(quiet), want);

        // "DIR\0x" would list DIR if the NUL cut the path short; so would
        // "DIR\0", its NUL the last byte.  The message names the whole path.
        for (const std::string &with_nul : {path + std::string("\0x", 2), path + std::string(1, '\0')}) {
            std::string shown = path + "\\0" + with_nul.substr(path.size() + 1);
            EXPECT_TRUE(support::throws_listing_error([&] { veldran::listing l = make(with_nul); },
                                                      std::error_code(EINVAL, std::generic_category()),
                                                      "opening", shown));
            veldran::listing l = make(with_nul, ec);
            EXPECT_EQ(ec, std::error_code(EINVAL, std::generic_category()));
            EXPECT_EQ(l.next(), std::nullopt);
        }
    };
    each([](const std::string &p, auto &...ec) { return veldran::listing(p, ec...); });
    // A view that ends where its buffer does, with no NUL after it: a read
    // past the view is a heap overflow under AddressSanitizer.
    each([](const std::string &p, auto &...ec) {
        std::unique_ptr<char[]> bytes(new char[p.size()]);
        std::memcpy(bytes.get(), p.data(), p.size());
        return veldran::listing(std::string_view(bytes.get(), p.size()), ec...);
    });
    each([](const std::string &p, auto &...ec) { return veldran::listing(std::filesystem::path(p), ec...); });
}

// An empty view is the empty path, whether or not it points anywhere, and a
// view is opened as far as it reaches, not to the NUL beyond it.
TEST(Cpp, ViewsOpenExactlyTheirBytes)
{
    std::error_code ec;
    for (std::string_view empty : {std::string_view(), std::string_view("")}) {
        veldran::listing quiet(empty, ec);
        EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
        std::optional<std::system_error> e = support::thrown([&] { veldran::listing l(empty); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), std::errc::no_such_file_or_directory);
    }

    TempDir d;
    d.dir("sub");
    d.file("sub/x");
    const std::string spelled = d / "sub/x";
    veldran::listing l(std::string_view(spelled).substr(0, spelled.size() - 2), ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(support::rest_of(l, ec), support::plain_listing(d / "sub"));
}

// What `*it` hands a caller or an algorithm that keeps it is a string of its
// own: later reads, and the end of the listing, leave it as it was.
TEST(Cpp, KeptValuesOwnTheirNames)
{
    TempDir d;
    for (const std::string &n : {std::string("zzz"), std::string(48, 'k'), std::string("mmm")})
        d.file(n);
    const std::vector<std::string> want = c_listing(d.path());

    veldran::listing l(d.path());
    veldran::listing::iterator it = l.begin();
    auto first = *it; // the types: hpp_check.cpp
    EXPECT_EQ(it->size(), first.size());
    auto passed = *it++;
    auto second = *it;
    for (++it; it != l.end(); ++it) {
    }
    EXPECT_EQ((std::vector<std::string>{first, passed, second}),
              (std::vector<std::string>{want[0], want[0], want[1]}));

    veldran::listing m(d.path());
    EXPECT_EQ(std::vector<std::string>(m.begin(), m.end()), want);
}

// The C++17 input-iterator requirements, as an algorithm written against
// them uses the iterator (what `*it++` yields: KeptValuesOwnTheirNames).
template <class In, class Out>
Out copy_by_postincrement(In first, In last, Out out)
{
    while (first != last)
        *out++ = std::string(*first++);
    return out;
}

// *it++ gives the name the iterator passed, from a copy that the increment
// does not overwrite, for the iterators of begin() and of names(ec) alike.
TEST(Cpp, PostIncrementYieldsTheNameItPassed)
{
    TempDir d;
    for (const char *n : {"a", "bb", "ccc"})
        d.file(n);
    veldran::listing l(d.path());
    std::vector<std::string> names;
    copy_by_postincrement(l.begin(), l.end(), std::back_inserter(names));
    EXPECT_EQ(names, c_listing(d.path())) << "begin(): each name once, in the reader's order";

    std::error_code ec;
    veldran::listing quiet(d.path());
    auto r = quiet.names(ec);
    names.clear();
    copy_by_postincrement(r.begin(), r.end(), std::back_inserter(names));
    EXPECT_FALSE(ec);
    EXPECT_EQ(names, c_listing(d.path())) << "names(ec)";
}

TEST(Cpp, NextAfterCloseYieldsNothing)
{
    TempDir d;
    d.file("x");
    veldran::listing l(d.path());
    ASSERT_TRUE(l.next());
    l.close();
    EXPECT_EQ(l.next(), std::nullopt);
    EXPECT_EQ(l.begin(), l.end());

    veldran::listing pending(d.path()); // its first name not yet taken
    pending.close();
    EXPECT_EQ(pending.next(), std::nullopt);
}

// A listing moved before its first name was taken hands that name on, by
// construction and by assignment, also into a listing that was closed.
TEST(Cpp, MovesHandOnThePendingFirstName)
{
    TempDir d;
    for (const char *n : {"a", "b", "c"})
        d.file(n);
    const std::vector<std::string> want = support::plain_listing(d.path());

    veldran::listing a(d.path());
    veldran::listing b(std::move(a));
    EXPECT_EQ(support::rest_of(b), want) << "move construction";
    EXPECT_EQ(a.next(), std::nullopt);

    veldran::listing c(d.path());
    veldran::listing e(d.path());
    e = std::move(c);
    EXPECT_EQ(support::rest_of(e), want) << "move assignment";

    veldran::listing closed(d.path());
    closed.close();
    closed = veldran::listing(d.path());
    EXPECT_EQ(support::rest_of(closed), want) << "assignment into a closed listing";
}

// An iterator taken before a move, from either side, is an end iterator
// afterwards and reads nothing: neither the name it stood on nor any of the
// directory moved in, which the listing it moved into lists whole.  The
// iterators of begin() and of names(ec), by move construction and by move
// assignment.
TEST(Cpp, MovesEndTheIteratorsOfBothSides)
{
    TempDir one, two;
    for (const char *n : {"a", "b", "c"})
        one.file(n);
    for (const char *n : {"x", "y"})
        two.file(n);
    const std::vector<std::string> want_one = support::plain_listing(one.path());
    const std::vector<std::string> want_two = support::plain_listing(two.path());
    std::error_code ec;
    auto check = [&](const char *kind, auto begin_of) {
        SCOPED_TRACE(kind);
        using It = decltype(begin_of(std::declval<veldran::listing &>()));

        veldran::listing a(one.path());
        It from = begin_of(a);
        std::string taken(*from);
        veldran::listing b(std::move(a));
        EXPECT_TRUE(from == It()) << "moved from";
        EXPECT_TRUE(from == begin_of(a)) << "the moved-from listing's own end";
        ++from;
        EXPECT_TRUE(from == It()) << "moved from, then incremented";
        from++;
        EXPECT_TRUE(from == It()) << "moved from, then post-incremented";
        std::vector<std::string> got = support::rest_of(b);
        got.push_back(taken);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want_one) << "the listing moved into goes on where the other stopped";

        veldran::listing c(one.path());
        It into = begin_of(c);
        c = veldran::listing(two.path());
        EXPECT_TRUE(into == It()) << "assigned to";
        ++into;
        EXPECT_TRUE(into == It()) << "assigned to, then incremented";
        It fresh = begin_of(c); // c's current name is now one of two's
        EXPECT_EQ(*into++, "") << "a post-increment of an ended iterator reads nothing";
        EXPECT_TRUE(into == It()) << "assigned to, then post-incremented";
        std::vector<std::string> whole{*fresh};
        for (std::string &n : support::rest_of(c))
            whole.push_back(std::move(n));
        std::sort(whole.begin(), whole.end());
        EXPECT_EQ(whole, want_two) << "the listing moved in, whole";

        // Assigned a listing that has a name of its own: an old iterator's
        // post-increment still reads nothing.
        veldran::listing f(one.path());
        It old = begin_of(f);
        veldran::listing g(two.path());
        EXPECT_FALSE(begin_of(g) == It());
        f = std::move(g);
        EXPECT_EQ(*old++, "") << "assigned a listing with a current name, then post-incremented";
        EXPECT_TRUE(old == It());

        It none;
        ++none;
        none++;
        EXPECT_TRUE(none == It()) << "a default iterator, incremented both ways";

        veldran::listing d(two.path());
        It moved = begin_of(d);
        taken = *moved;
        veldran::listing e(one.path());
        e = std::move(d);
        EXPECT_TRUE(moved == It()) << "moved from by assignment";
        ++moved;
        EXPECT_TRUE(moved == It());
        got = support::rest_of(e);
        got.push_back(taken);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want_two);
    };
    check("iterator", [](veldran::listing &l) { return l.begin(); });
    check("names(ec)", [&](veldran::listing &l) { return l.names(ec).begin(); });
    EXPECT_FALSE(ec);
}

// A listing that holds no cursor has nothing to end: its destructor leaves
// errno as it was.
TEST(Cpp, DestroyingAListingWithoutACursorLeavesErrno)
{
    TempDir d;
    std::error_code ec;
    auto never_opened = [&] { return std::make_unique<veldran::listing>(d.path() + "/missing", ec); };
    auto moved_from = [&] {
        auto l = std::make_unique<veldran::listing>(d.path());
        veldran::listing taker(std::move(*l));
        return l;
    };
    auto closed = [&] {
        auto l = std::make_unique<veldran::listing>(d.path());
        l->close();
        return l;
    };
    const std::pair<const char *, std::function<std::unique_ptr<veldran::listing>()>> cases[] = {
        {"never opened", never_opened}, {"moved from", moved_from}, {"closed", closed}};
    for (const auto &[what, make] : cases) {
        std::unique_ptr<veldran::listing> l = make();
        errno = EDOM;
        l.reset();
        EXPECT_EQ(errno, EDOM) << what;
    }
}

// However often a listing moves, an iterator it had stays ended: no count
// of moves comes round again to the one the iterator was made with.
TEST(Cpp, AnIteratorStaysEndedHoweverOftenItsListingMoves)
{
    TempDir d;
    d.file("a");
    veldran::listing a(d.path());
    veldran::listing b(d.path());
    veldran::listing::iterator it = a.begin();
    b = std::move(a);
    // Each move below moves a's count on by one, past 256 and 65,536.
    for (long moves = 1; moves <= 70000; moves += 2) {
        a = std::move(b);
        ASSERT_TRUE(it == veldran::listing::iterator()) << "after " << moves << " moves";
        b = std::move(a);
        ASSERT_TRUE(it == veldran::listing::iterator()) << "after " << moves + 1 << " moves";
    }
    ++it;
    EXPECT_TRUE(it == veldran::listing::iterator());
}

TEST(Cpp, ExceptionFromTheLoopBodyStillEndsTheListing)
{
    TempDir d;
    d.file("x");
    int fds = support::open_fds();
    try {
        for (std::string_view name : veldran::listing(d.path())) {
            (void)name;
            throw std::runtime_error("caller gives up");
        }
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(support::open_fds(), fds);
}

} // namespace
