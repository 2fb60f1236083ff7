// SPDX-License-Identifier: BSD-2-Clause
// Built with exceptions, linked with a unit built without them: each lists
// the same directory through its own range-for.
#include <veldran/dir.hpp>

#include <cstddef>
#include <cstdio>
#include <string_view>

std::size_t count_without_exceptions(const char *path);

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::size_t with = 0;
    for (std::string_view name : veldran::listing(argv[1]))
        with += !name.empty();
    std::size_t without = count_without_exceptions(argv[1]);
    std::printf("%zu %zu\n", with, without);
    return with > 2 && with == without ? 0 : 1;
}
