// SPDX-License-Identifier: BSD-2-Clause
// Built with exceptions, linked with a unit built otherwise: each lists the
// same directory through its own range-for.
#include <veldran/dir.hpp>

#include <cstddef>
#include <cstdio>
#include <string_view>

std::size_t count_in_other_unit(const char *path);

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::size_t here = 0;
    for (std::string_view name : veldran::listing(argv[1]))
        here += !name.empty();
    std::size_t other = count_in_other_unit(argv[1]);
    std::printf("%zu %zu\n", here, other);
    return here > 2 && here == other ? 0 : 1;
}
