// SPDX-License-Identifier: BSD-2-Clause
// The C++ header on its own.  Built as C++17 and C++20; below C++17 it must
// stop with its own message (a test compiles it as C++14).
#include <veldran/dir.hpp>

#include <type_traits>

static_assert(std::is_nothrow_constructible_v<veldran::listing, const std::string &, std::error_code &>);

#if __cplusplus >= 202002L
#include <iterator>
#include <ranges>
static_assert(std::input_iterator<veldran::listing::iterator>);
static_assert(std::sentinel_for<veldran::listing::iterator, veldran::listing::iterator>);
#if defined(__cpp_lib_ranges)
static_assert(std::ranges::input_range<veldran::listing>);
#endif
#endif
