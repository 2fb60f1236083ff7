// SPDX-License-Identifier: BSD-2-Clause
// Hands a listing to a function of another unit, which may be built
// otherwise: then the program must not link.
#include <veldran/dir.hpp>

#include <cstddef>
#include <cstdio>
#include <system_error>

std::size_t count_listing(veldran::listing &dir);

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::error_code ec;
    veldran::listing dir(argv[1], ec);
    std::size_t n = count_listing(dir);
    std::printf("%zu\n", n);
    return !ec && n > 2 ? 0 : 1;
}
