// SPDX-License-Identifier: BSD-2-Clause
// Built as a library of the program might be: without exceptions, or with
// the other string ABI.  Only the std::error_code forms, which every build has.
#include <veldran/dir.hpp>

#include <cstddef>
#include <string>
#include <system_error>

std::size_t count_in_other_unit(const char *path)
{
    std::error_code ec;
    veldran::listing dir(path, ec);
    std::size_t n = 0;
    // Through the iterators' std::string, which differs between string ABIs.
    for (auto it = dir.names(ec).begin(); it != veldran::listing::iterator(); ++it)
        n += !it->empty();
    return ec ? 0 : n;
}
