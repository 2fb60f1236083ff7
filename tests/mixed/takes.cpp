// SPDX-License-Identifier: BSD-2-Clause
// Takes a listing from another unit.
#include <veldran/dir.hpp>

#include <cstddef>
#include <string_view>
#include <system_error>

std::size_t count_listing(veldran::listing &dir)
{
    std::error_code ec;
    std::size_t n = 0;
    for (std::string_view name : dir.names(ec))
        n += !name.empty();
    return ec ? 0 : n;
}
