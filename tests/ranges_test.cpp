// SPDX-License-Identifier: BSD-2-Clause
// The C++20 algorithms over a listing: what they keep owns its name, also
// when the listing they walked is gone, and what they hand back by reference
// lives as long as the listing's current name.
#include <veldran/dir.hpp>

#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <string>
#include <vector>

namespace {

TEST(Ranges, ValueKeepingAlgorithmsReturnOwningNames)
{
#if defined(__cpp_lib_ranges)
    support::TempDir d;
    for (const std::string &n : {std::string("zzz"), std::string(48, 'k'), std::string("mmm")})
        d.file(n);
    const std::vector<std::string> want = support::plain_listing(d.path()); // sorted

    // Each walks a temporary listing, ended before its result is looked at.
    EXPECT_EQ(std::ranges::max(veldran::listing(d.path())), want.back());
    EXPECT_EQ(std::ranges::min(veldran::listing(d.path())), want.front());
    auto [lo, hi] = std::ranges::minmax(veldran::listing(d.path()));
    EXPECT_EQ(lo, want.front());
    EXPECT_EQ(hi, want.back());

    veldran::listing l(d.path());
    std::vector<std::string> kept(l.begin(), l.end());
    std::ranges::sort(kept);
    EXPECT_EQ(kept, want);

    // What `*` of a temporary iterator gives, kept as a view or a reference,
    // lives until the listing's next read (AddressSanitizer tells otherwise).
    const std::string wanted(48, 'k');
    veldran::listing dir(d.path());
    std::string_view hit = *std::ranges::find_if(dir, [&](std::string_view n) { return n == wanted; });
    EXPECT_EQ(hit, wanted);
    veldran::listing again(d.path());
    const std::string &first = *again.begin();
    EXPECT_TRUE(std::ranges::binary_search(want, first)) << first;

    // The same over the range without exceptions, whose iterator is the same.
    std::error_code ec;
    veldran::listing quiet(d.path());
    EXPECT_EQ(std::ranges::max(quiet.names(ec)), want.back());
    EXPECT_FALSE(ec);
    veldran::listing quiet_again(d.path());
    auto names = quiet_again.names(ec);
    std::vector<std::string> kept_quietly(names.begin(), names.end());
    std::ranges::sort(kept_quietly);
    EXPECT_EQ(kept_quietly, want);
#else
    GTEST_SKIP() << "this C++ library has no <ranges> algorithms";
#endif
}

} // namespace
