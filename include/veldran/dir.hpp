// SPDX-License-Identifier: BSD-2-Clause
// veldran-dir for C++17: an owning, move-only listing over the C interface.
//
//     for (std::string_view name : veldran::listing("/etc"))
//         std::cout << name << '\n';
//
// Header-only; it calls nothing but VELDRAN_DIR_read and VELDRAN_DIR_end.
#ifndef VELDRAN_DIR_HPP
#define VELDRAN_DIR_HPP

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "<veldran/dir.hpp> needs C++17 or later; from C or older C++, use <veldran/dir.h>"
#endif

#include <veldran/dir.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace veldran {

// One listing of one directory.  Names come in the order the system yields
// them, "." and ".." included; each view stays valid until the next call on
// the listing.  The destructor ends a listing still open and never throws.
//
// The constructors report only a failure to open the directory.  A failure
// to read, the first read included, comes from next() or the iterator's
// increment, and the listing goes on after it with the following names, as
// the C interface does; so does a name too long for the cursor (ENAMETOOLONG).
class listing {
public:
    class iterator;

    // Opens `path`; throws std::system_error (generic category, the failed
    // call's errno) whose message names the path.
    explicit listing(const char *path) : path_(path != nullptr ? path : "(null)")
    {
        std::error_code ec;
        if (!open(path, ec))
            throw std::system_error(ec, what("opening"));
    }
    explicit listing(const std::string &path) : listing(path.c_str()) {}

    // Opens `path`; on failure sets `ec` and yields nothing.
    listing(const char *path, std::error_code &ec) noexcept { open(path, ec); }
    listing(const std::string &path, std::error_code &ec) noexcept : listing(path.c_str(), ec) {}

    listing(listing &&other) noexcept { swap(other); }
    listing &operator=(listing &&other) noexcept
    {
        listing(std::move(other)).swap(*this); // the old listing ends with the temporary
        return *this;
    }
    listing(const listing &) = delete;
    listing &operator=(const listing &) = delete;

    ~listing()
    {
        if (cursor_ != nullptr)
            VELDRAN_DIR_end(&cursor_);
    }

    // The next name, or std::nullopt at the end; throws std::system_error
    // when reading fails.
    std::optional<std::string_view> next()
    {
        std::error_code ec;
        std::optional<std::string_view> name = next(ec);
        if (ec)
            throw std::system_error(ec, what("reading"));
        return name;
    }

    // The next name, or std::nullopt at the end or, with `ec` set, on failure.
    std::optional<std::string_view> next(std::error_code &ec) noexcept
    {
        ec.clear();
        if (first_ != nullptr)
            return std::string_view(std::exchange(first_, nullptr));
        if (first_errno_ != 0) {
            ec.assign(std::exchange(first_errno_, 0), std::generic_category());
            return std::nullopt;
        }
        if (done_ || cursor_ == nullptr)
            return std::nullopt;
        // The C interface wants a path on every read but looks only at the first.
        if (const char *name = VELDRAN_DIR_read(&cursor_, ""))
            return std::string_view(name);
        if (errno != 0)
            ec.assign(errno, std::generic_category());
        else
            done_ = true;
        return std::nullopt;
    }

    // Ends the listing now; throws std::system_error when the close failed.
    void close()
    {
        std::error_code ec;
        close(ec);
        if (ec)
            throw std::system_error(ec, what("closing"));
    }

    // Ends the listing now; sets `ec` when the close failed.
    void close(std::error_code &ec) noexcept
    {
        ec.clear();
        if (cursor_ != nullptr && VELDRAN_DIR_end(&cursor_) == 0)
            ec.assign(errno, std::generic_category());
        cursor_ = nullptr; // stale after the end
        first_ = nullptr;
        first_errno_ = 0;
        done_ = true;
    }

    iterator begin();
    iterator end() noexcept;

private:
    // The C interface opens on the first read: that read's name, or its
    // error, is kept for the first next().
    bool open(const char *path, std::error_code &ec) noexcept
    {
        ec.clear();
        first_ = VELDRAN_DIR_read(&cursor_, path);
        if (first_ != nullptr)
            return true;
        int err = errno;
        if (cursor_ == nullptr) { // allocation or opendir failed
            ec.assign(err, std::generic_category());
            return false;
        }
        first_errno_ = err;
        done_ = err == 0;
        return true;
    }

    void swap(listing &other) noexcept
    {
        std::swap(cursor_, other.cursor_);
        std::swap(first_, other.first_);
        std::swap(first_errno_, other.first_errno_);
        std::swap(done_, other.done_);
        path_.swap(other.path_);
    }

    std::string what(const char *doing) const
    {
        std::string s = std::string("veldran::listing: ") + doing;
        return path_.empty() ? s : s + " " + path_;
    }

    VELDRAN_DIR_cursor *cursor_ = nullptr;
    const char *first_ = nullptr; // the name the opening read took, not yet returned
    int first_errno_ = 0;         // or the error it gave, not yet reported
    bool done_ = false;
    std::string path_; // for error messages; empty for the error_code form
};

// An input iterator over the names of a listing; incrementing it may throw
// std::system_error.
class listing::iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view *;
    using reference = const std::string_view &;

    iterator() noexcept = default;

    reference operator*() const noexcept { return name_; }
    pointer operator->() const noexcept { return &name_; }

    iterator &operator++()
    {
        if (std::optional<std::string_view> name = owner_->next())
            name_ = *name;
        else
            owner_ = nullptr;
        return *this;
    }
    void operator++(int) { ++*this; }

    friend bool operator==(const iterator &a, const iterator &b) noexcept
    {
        return a.owner_ == b.owner_;
    }
    friend bool operator!=(const iterator &a, const iterator &b) noexcept { return !(a == b); }

private:
    friend class listing;
    explicit iterator(listing *owner) : owner_(owner) { ++*this; }

    listing *owner_ = nullptr;
    std::string_view name_;
};

inline listing::iterator listing::begin() { return iterator(this); }
inline listing::iterator listing::end() noexcept { return iterator(); }

} // namespace veldran

#endif // VELDRAN_DIR_HPP
