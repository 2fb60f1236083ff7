// SPDX-License-Identifier: BSD-2-Clause
// veldran-dir for C++17: an owning, move-only listing over the C interface.
//
//     for (std::string_view name : veldran::listing("/etc"))
//         std::cout << name << '\n';
//
// Header-only; it calls nothing but VELDRAN_DIR_read and VELDRAN_DIR_end.
// Built without exceptions, it offers only the std::error_code forms; the
// throwing ones, the iterator among them, are deleted.
#ifndef VELDRAN_DIR_HPP
#define VELDRAN_DIR_HPP

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "<veldran/dir.hpp> needs C++17 or later; from C or older C++, use <veldran/dir.h>"
#endif

#include <veldran/dir.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace veldran {

// The class differs with exceptions and without, and with libstdc++'s old
// (copy-on-write) string, which it holds; each build's is in an inline
// namespace of its own, so that units built differently and linked into one
// program never share a definition.  A listing cannot pass between them:
// what names it differs, and such a program does not link.
#if defined(__GLIBCXX__) && defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI == 0
#if defined(__cpp_exceptions)
inline namespace with_exceptions_cow_string {
#else
inline namespace without_exceptions_cow_string {
#endif
#elif defined(__cpp_exceptions)
inline namespace with_exceptions {
#else
inline namespace without_exceptions {
#endif

// One listing of one directory.  Names come in the order the system yields
// them, "." and ".." included; each view stays valid until the next call on
// the listing.  The destructor ends a listing still open and never throws.
// A listing moved from, or closed, yields nothing; moving or assigning a
// listing ends the iterators of both sides.
//
// The constructors report only a failure to open the directory.  A failure
// to read, the first read included, comes from next() or the iterator's
// increment; the listing stays open.  Which failures a loop may go on after
// is in the ERRORS of veldran_listing(3).
class listing {
public:
    // Open `path`; on failure set `ec` and yield nothing.
    listing(const char *path, std::error_code &ec) noexcept
    {
        open(path, path != nullptr ? std::strlen(path) : 0, ec);
    }
    listing(const std::string &path, std::error_code &ec) noexcept { open(path.data(), path.size(), ec); }
    listing(std::string_view path, std::error_code &ec) noexcept { open(view_data(path), path.size(), ec); }
    listing(const std::filesystem::path &path, std::error_code &ec) noexcept
        : listing(std::string_view(path.native()), ec)
    {
    }

    // Moving or assigning a listing ends the iterators of both sides, and the
    // names they handed out.
    listing(listing &&other) noexcept { swap(other); }
    listing &operator=(listing &&other) noexcept
    {
        listing old(std::move(other));
        old.swap(*this); // the old listing ends with `old`
        return *this;
    }
    listing(const listing &) = delete;
    listing &operator=(const listing &) = delete;

    ~listing()
    {
        if (cursor_ != nullptr)
            VELDRAN_DIR_end(&cursor_);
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

    // An input iterator over the names of a listing.  `*it` refers to the
    // listing's current name, valid until the listing's next read; the value
    // type is std::string, so that what an algorithm keeps (std::ranges::max,
    // `auto x = *it`) owns its name.  An iterator of begin() throws
    // std::system_error from an increment whose read fails, leaving the
    // current name as it was; one of names(ec) ends there with `ec` set.
    // Once its listing has moved, an iterator is an end one and reads nothing.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string *;
        using reference = const std::string &;

        iterator() noexcept = default;

        reference operator*() const noexcept { return owner_->current_; }
        pointer operator->() const noexcept { return &owner_->current_; }

        iterator &operator++()
        {
            std::optional<std::string_view> name;
            if (owner_unless_ended() != nullptr) {
#if defined(__cpp_exceptions)
                name = ec_ != nullptr ? owner_->next(*ec_) : owner_->next();
#else
                name = owner_->next(*ec_); // begin() is deleted: only names(ec) makes one
#endif
            }
            if (name)
                owner_->set_current_name(*name);
            else
                owner_ = nullptr;
            return *this;
        }

        // What `*it++` yields: the name that was current, which the increment
        // replaces, so that the C++17 input-iterator requirements hold.
        class postfix {
        public:
            const std::string &operator*() const noexcept { return name_; }

        private:
            friend class iterator;
            explicit postfix(const std::string &name) : name_(name) {}
            std::string name_;
        };
        postfix operator++(int)
        {
            postfix old(owner_unless_ended() != nullptr ? owner_->current_ : std::string());
            ++*this;
            return old;
        }

        friend bool operator==(const iterator &a, const iterator &b) noexcept
        {
            return a.owner_unless_ended() == b.owner_unless_ended();
        }
        friend bool operator!=(const iterator &a, const iterator &b) noexcept { return !(a == b); }

    private:
        friend class listing;
        iterator(listing *owner, std::error_code *ec) : owner_(owner), ec_(ec), moves_(owner->moves_)
        {
            ++*this;
        }
        // Null at the end, and once the owner has moved.
        const listing *owner_unless_ended() const noexcept
        {
            return owner_ != nullptr && owner_->moves_ == moves_ ? owner_ : nullptr;
        }

        listing *owner_ = nullptr;
        std::error_code *ec_ = nullptr; // null: the increment throws
        unsigned long long moves_ = 0;  // the owner's count when this was made
    };

    // What names(ec) returns: begin() reads the first name, or sets `ec`.
    class name_range {
    public:
        iterator begin() { return iterator(owner_, ec_); }
        iterator end() noexcept { return iterator(); }

    private:
        friend class listing;
        name_range(listing *owner, std::error_code *ec) noexcept : owner_(owner), ec_(ec) {}
        listing *owner_;
        std::error_code *ec_;
    };

    // The names, for a range-for that throws nothing of its own:
    //
    //     for (std::string_view name : dir.names(ec))
    //
    // It ends at the end of the listing with `ec` clear, or at the first
    // failure, an over-long name included, with `ec` set.  `ec` must
    // outlive the loop.
    name_range names(std::error_code &ec) noexcept
    {
        ec.clear();
        return name_range(this, &ec);
    }

    // Everything that throws, or without exceptions is deleted, is here.
#if defined(__cpp_exceptions)
    // Open `path`; throw std::system_error (generic category, the failed
    // call's errno) whose message names the path.  A path that holds a NUL
    // byte cannot reach the system whole and is refused with EINVAL.
    explicit listing(const char *path) { open_or_throw(path, path != nullptr ? std::strlen(path) : 0); }
    explicit listing(const std::string &path) { open_or_throw(path.data(), path.size()); }
    explicit listing(std::string_view path) { open_or_throw(view_data(path), path.size()); }
    explicit listing(const std::filesystem::path &path) : listing(std::string_view(path.native())) {}

    // The next name, or std::nullopt at the end; throws std::system_error
    // when reading fails.
    std::optional<std::string_view> next()
    {
        std::error_code ec;
        std::optional<std::string_view> name = next(ec);
        if (ec)
            throw std::system_error(ec, message("reading"));
        return name;
    }

    // Ends the listing now; throws std::system_error when the close failed.
    void close()
    {
        std::error_code ec;
        close(ec);
        if (ec)
            throw std::system_error(ec, message("closing"));
    }

    // The names, whose increments throw.
    iterator begin() { return iterator(this, nullptr); }
    iterator end() noexcept { return iterator(); }

private:
    void open_or_throw(const char *path, std::size_t len)
    {
        std::error_code ec;
        if (!open(path, len, ec))
            throw std::system_error(ec, message("opening"));
    }

public:
#else
    // Without exceptions: the std::error_code forms above.
    explicit listing(const char *path) = delete;
    explicit listing(const std::string &path) = delete;
    explicit listing(std::string_view path) = delete;
    explicit listing(const std::filesystem::path &path) = delete;
    std::optional<std::string_view> next() = delete;
    void close() = delete;
    iterator begin() = delete; // names(ec) instead
    iterator end() noexcept = delete;
#endif

private:
    // The iterators' current name, in storage reused from one name to the
    // next: a name no longer than the last is copied over it, which the
    // C++ library's assign() does with more checks than a name needs.
    void set_current_name(std::string_view name)
    {
        if (name.size() <= current_.size()) {
            std::string::traits_type::copy(&current_[0], name.data(), name.size());
            current_.erase(name.size());
        } else {
            current_.assign(name.data(), name.size());
        }
    }

    // An empty view may carry no pointer at all; it is the empty path.
    static const char *view_data(std::string_view path) noexcept
    {
        return path.data() != nullptr ? path.data() : "";
    }

    // The C interface opens on the first read: that read's name, or its
    // error, is kept for the first next().
    bool open(const char *path, std::size_t len, std::error_code &ec) noexcept
    {
        ec.clear();
        // The path as given, for messages; stored without throwing, so that
        // no memory is ENOMEM with exceptions or without.
        const char *shown = path != nullptr ? path : "(null)";
        std::size_t shown_len = path != nullptr ? len : 6;
        path_.reset(new (std::nothrow) char[shown_len + 1]);
        if (path_ == nullptr) {
            ec.assign(ENOMEM, std::generic_category());
            return false;
        }
        std::memcpy(path_.get(), shown, shown_len);
        path_[shown_len] = '\0';
        path_len_ = shown_len;
        if (path != nullptr && std::memchr(path, '\0', len) != nullptr) {
            ec.assign(EINVAL, std::generic_category());
            return false;
        }
        first_ = VELDRAN_DIR_read(&cursor_, path != nullptr ? path_.get() : nullptr);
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

    // Every move goes through here; the count is not swapped but moves on
    // on both sides, which ends the iterators of each.
    void swap(listing &other) noexcept
    {
        ++moves_;
        ++other.moves_;
        std::swap(cursor_, other.cursor_);
        std::swap(first_, other.first_);
        std::swap(first_errno_, other.first_errno_);
        std::swap(done_, other.done_);
        path_.swap(other.path_);
        std::swap(path_len_, other.path_len_);
        current_.swap(other.current_);
    }

    // What failed and the whole path, a NUL byte in it shown as \0, so that
    // the message can neither name a shorter path nor lose the reason that
    // follows.
    std::string message(const char *doing) const
    {
        std::string s = std::string("veldran::listing: ") + doing + " ";
        for (std::size_t i = 0; i < path_len_; ++i) {
            if (path_[i] == '\0')
                s += "\\0";
            else
                s += path_[i];
        }
        return s;
    }

    VELDRAN_DIR_cursor *cursor_ = nullptr;
    const char *first_ = nullptr; // the name the opening read took, not yet returned
    int first_errno_ = 0;         // or the error it gave, not yet reported
    bool done_ = false;
    std::unique_ptr<char[]> path_; // as given, for messages
    std::size_t path_len_ = 0;
    unsigned long long moves_ = 0; // moves into or out of this listing
    // The iterators' current name: kept here, not in an iterator, so that what
    // `*it` gives lives as long as the listing's next read, however short the
    // iterator's own life; its storage is reused from one name to the next.
    std::string current_;
};

} // inline namespace
} // namespace veldran

#endif // VELDRAN_DIR_HPP
