// SPDX-License-Identifier: BSD-2-Clause
// Built with -fno-exceptions, as a library of the program might be.
#include <veldran/dir.hpp>

#include <cstddef>
#include <string_view>
#include <system_error>

std::size_t count_without_exceptions(const char *path)
{
    std::error_code ec;
    veldran::listing dir(path, ec);
    std::size_t n = 0;
    for (std::string_view name : dir.names(ec))
        n += !name.empty();
    return ec ? 0 : n;
}
