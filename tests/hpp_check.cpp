// SPDX-License-Identifier: BSD-2-Clause
// The C++ header on its own.  Built as C++17 and C++20; below C++17 it must
// stop with its own message (a test compiles it as C++14).
#include <veldran/dir.hpp>

#include <iterator>
#include <type_traits>
#include <utility>

using it = veldran::listing::iterator;
static_assert(std::is_nothrow_constructible_v<veldran::listing, const std::string &, std::error_code &>);
static_assert(std::is_nothrow_constructible_v<veldran::listing, std::string_view, std::error_code &>);
static_assert(std::is_nothrow_constructible_v<veldran::listing, const std::filesystem::path &, std::error_code &>);
static_assert(std::is_constructible_v<veldran::listing, const char *>);
static_assert(!std::is_convertible_v<std::string_view, veldran::listing>, "explicit");
// C++17 input iterator: *it++ is valid and yields the value type, an owning
// string, which is also what `auto x = *it` keeps.
static_assert(std::is_same_v<std::iterator_traits<it>::value_type, std::string>);
static_assert(std::is_convertible_v<decltype(*std::declval<it &>()++), std::string>);
static_assert(std::is_same_v<std::decay_t<decltype(*std::declval<it &>())>, std::string>);
static_assert(std::is_same_v<std::iterator_traits<it>::iterator_category, std::input_iterator_tag>);
// The range of names(ec) has the same iterator; making it throws nothing.
using names_of = decltype(std::declval<veldran::listing &>().names(std::declval<std::error_code &>()));
static_assert(std::is_same_v<decltype(std::declval<names_of &>().begin()), it>);
static_assert(noexcept(std::declval<veldran::listing &>().names(std::declval<std::error_code &>())));

#if __cplusplus >= 202002L
#include <ranges>
static_assert(std::input_iterator<veldran::listing::iterator>);
static_assert(std::is_same_v<std::iter_value_t<veldran::listing::iterator>, std::string>);
static_assert(std::sentinel_for<veldran::listing::iterator, veldran::listing::iterator>);
#if defined(__cpp_lib_ranges)
static_assert(std::ranges::input_range<veldran::listing>);
static_assert(std::ranges::input_range<veldran::listing::name_range>);
#endif
#endif
