// SPDX-License-Identifier: BSD-2-Clause
// The C++ header built with exceptions off: the std::error_code forms and the
// names(ec) range list the directory given and report failures, a missing
// directory, no memory and a path holding a NUL byte among them.  Built with
// THROWING_FORMS, it uses each throwing form, on a line marked as one, and
// each such line must fail to compile for calling what is deleted.
//   hpp_noexcept DIR
#include <veldran/dir.hpp>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

// The listing keeps its path in memory from the non-throwing array new; this
// program's own fails when asked, and otherwise takes what the usual one does,
// which the usual delete[] frees.
static bool fail_array_new;
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept
{
    return fail_array_new ? nullptr : ::operator new[](n);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::error_code ec;
#ifdef THROWING_FORMS
    veldran::listing t(argv[1], ec);
    veldran::listing a(argv[1]);                       // deleted form
    veldran::listing b{std::string(argv[1])};          // deleted form
    veldran::listing c{std::string_view(argv[1])};     // deleted form
    veldran::listing d{std::filesystem::path(argv[1])}; // deleted form
    (void)t.next();                                    // deleted form
    t.close();                                         // deleted form
    (void)t.begin();                                   // deleted form
    (void)t.end();                                     // deleted form
    for (std::string_view name : t)                    // deleted form
        (void)name;
#endif
    veldran::listing l(argv[1], ec);
    int dots = 0, names = 0;
    while (std::optional<std::string_view> name = l.next(ec)) {
        ++names;
        if (*name == "." || *name == "..")
            ++dots;
    }
    l.close(ec);
    if (ec || dots != 2 || names < 3) {
        fprintf(stderr, "listing %s: %s, %d names\n", argv[1], ec.message().c_str(), names);
        return 1;
    }
    veldran::listing r(argv[1], ec);
    int ranged = 0;
    for (std::string_view name : r.names(ec))
        ranged += !name.empty();
    if (ec || ranged != names) {
        fprintf(stderr, "a range-for over %s: %s, %d names\n", argv[1], ec.message().c_str(), ranged);
        return 1;
    }
    veldran::listing missing(std::string(argv[1]) + "/no such entry", ec);
    if (ec != std::errc::no_such_file_or_directory || missing.next(ec) || ec) {
        fprintf(stderr, "a missing directory: %s\n", ec.message().c_str());
        return 1;
    }
    // The two failures an open finds before the system is asked.
    fail_array_new = true;
    veldran::listing no_memory(argv[1], ec);
    fail_array_new = false;
    if (ec != std::errc::not_enough_memory || no_memory.next(ec) || ec) {
        fprintf(stderr, "no memory for the path: %s\n", ec.message().c_str());
        return 1;
    }
    veldran::listing nul(std::string_view("a\0b", 3), ec);
    if (ec != std::errc::invalid_argument || nul.next(ec) || ec) {
        fprintf(stderr, "a path with a NUL byte: %s\n", ec.message().c_str());
        return 1;
    }
    veldran::listing null_path(static_cast<const char *>(nullptr), ec);
    if (ec != std::errc::invalid_argument) {
        fprintf(stderr, "a null path: %s\n", ec.message().c_str());
        return 1;
    }
    veldran::listing empty_view(std::string_view(), ec);
    if (ec != std::errc::no_such_file_or_directory) {
        fprintf(stderr, "an empty view as the path: %s\n", ec.message().c_str());
        return 1;
    }

    // A listing opened from a std::filesystem::path, moved, then assigned
    // over another, lists the same names, taken by post-increment; what it
    // was moved from yields nothing, nor do the iterators of the listing
    // assigned over, nor an ended one.
    veldran::listing from_path(std::filesystem::path(argv[1]), ec);
    veldran::listing moved(std::move(from_path));
    veldran::listing assigned(argv[1], ec);
    veldran::listing::iterator stale = assigned.names(ec).begin();
    assigned = std::move(moved);
    int posted = 0;
    veldran::listing::iterator it = assigned.names(ec).begin();
    while (it != veldran::listing::iterator())
        posted += !(*it++).empty();
    // A listing moved from is empty by contract: reading it is the point.
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    bool nothing = !from_path.next(ec) && !moved.next(ec) && stale == veldran::listing::iterator() &&
                   (*it++).empty() && it == veldran::listing::iterator();
    assigned.close(ec);
    assigned.close(ec);
    if (ec || posted != names || !nothing || assigned.next(ec)) {
        fprintf(stderr, "moved and assigned: %s, %d names, %s\n", ec.message().c_str(), posted,
                nothing ? "nothing from what was moved" : "names from what was moved");
        return 1;
    }
    printf("listed %d names without exceptions, also moved and assigned; no memory, a NUL byte and a "
           "null path refused\n", names);
    return 0;
}
