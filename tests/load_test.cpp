// SPDX-License-Identifier: BSD-2-Clause
// Many threads, a directory that changes while it is read, and running out of
// descriptors.
#include <veldran/dir.h>

#include "support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

using support::TempDir;

namespace {

// The names a listing of a directory may give, each with a slot, so that a
// listing is tallied without allocating, and the threads' many names cost
// the library's time rather than a map's.
class Tally {
public:
    Tally(const std::string &path, std::vector<std::string> names)
        : path_(path), names_(std::move(names))
    {
        for (const std::string &n : names_)
            ++want_[slot_.emplace(n, slot_.size()).first->second];
        want_.resize(slot_.size());
    }
    // The names as the plain reader lists `path` now.
    explicit Tally(const std::string &path) : Tally(path, support::plain_listing(path)) {}
    Tally(const Tally &) = delete; // the slots view its own names
    Tally &operator=(const Tally &) = delete;

    // One whole listing, counted into `seen` slot by slot, in the order the
    // names were given (the caller's, reused from listing to listing): false
    // if it gave a name that has no slot.  `ok` is false on any failure.
    bool count(std::vector<int> &seen, bool &ok) const
    {
        seen.assign(slot_.size(), 0);
        bool known = true;
        VELDRAN_DIR_cursor *h = nullptr;
        while (const char *n = VELDRAN_DIR_read(&h, path_.c_str())) {
            auto it = slot_.find(n);
            if (it == slot_.end())
                known = false;
            else
                ++seen[it->second];
        }
        ok = errno == 0 && h != nullptr && VELDRAN_DIR_end(&h) == 1;
        return known;
    }

    // Whether one whole listing gives each name as often as it was given, and
    // no other.
    bool matches(std::vector<int> &seen, bool &ok) const { return count(seen, ok) && seen == want_; }

private:
    std::string path_;
    std::vector<std::string> names_;
    std::unordered_map<std::string_view, size_t> slot_; // views into names_
    std::vector<int> want_ = std::vector<int>(names_.size());
};

TEST(Load, ThirtyTwoThreadsListOwnAndSharedDirectories)
{
    constexpr int threads = 32, listings = 200;
    TempDir shared;
    for (int i = 0; i < 1000; ++i)
        shared.file("shared-" + std::to_string(i));
    const Tally shared_expected(shared.path());

    std::vector<std::unique_ptr<TempDir>> own;
    std::vector<std::unique_ptr<Tally>> own_expected;
    for (int t = 0; t < threads; ++t) {
        own.push_back(std::make_unique<TempDir>());
        for (int i = 0; i <= t; ++i)
            own.back()->file("t" + std::to_string(t) + "-" + std::to_string(i));
        own_expected.push_back(std::make_unique<Tally>(own.back()->path()));
    }

    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            std::vector<int> seen;
            for (int i = 0; i < listings; ++i) {
                const Tally &expected = i % 4 == 0 ? shared_expected : *own_expected[t];
                bool ok;
                if (!expected.matches(seen, ok))
                    ++wrong;
                if (!ok)
                    ++failed;
            }
        });
    for (std::thread &th : pool)
        th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Load, DirectoryChangingUnderTheReader)
{
    TempDir d;
    constexpr int stable = 300, churn = 50;
    for (int i = 0; i < stable; ++i)
        d.file("stable-" + std::to_string(i));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (unsigned round = 0; !stop; ++round) {
            std::string name = d / ("churn-" + std::to_string(round % churn));
            if (round / churn % 2 == 0)
                close(open(name.c_str(), O_CREAT | O_WRONLY, 0644));
            else
                unlink(name.c_str());
        }
    });

    // Slots: the dot entries, then the stable names, then the churning ones.
    std::vector<std::string> names{".", ".."};
    for (int i = 0; i < stable; ++i)
        names.push_back("stable-" + std::to_string(i));
    for (int i = 0; i < churn; ++i)
        names.push_back("churn-" + std::to_string(i));
    const Tally possible(d.path(), names);

    int failed = 0, not_once = 0, unknown = 0;
    std::vector<int> seen;
    for (int listing = 0; listing < 200; ++listing) {
        bool ok;
        unknown += !possible.count(seen, ok);
        failed += !ok;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (i >= 2 && i < 2 + stable)
                not_once += seen[i] != 1;
            else
                unknown += seen[i] > 1;
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(not_once, 0) << "a name present throughout was missed or repeated";
    EXPECT_EQ(unknown, 0) << "a name was returned that never existed, or twice";
}

TEST(Load, DescriptorExhaustionFailsCleanlyAndRecovers)
{
    TempDir d;
    for (int i = 0; i < 10; ++i)
        d.file("f" + std::to_string(i));
    const Tally expected(d.path());
    const size_t entries = support::plain_listing(d.path()).size();

    // In a child, so that the lowered limit stays there.  The result names
    // the first check that failed.
    std::optional<int> r = support::in_child([&] {
        struct rlimit rl;
        getrlimit(RLIMIT_NOFILE, &rl);
        rl.rlim_cur = rlim_t(support::open_fds() + 16);
        if (setrlimit(RLIMIT_NOFILE, &rl) != 0)
            return 1;

        std::vector<VELDRAN_DIR_cursor *> open_listings;
        for (;;) {
            VELDRAN_DIR_cursor *h = nullptr;
            if (VELDRAN_DIR_read(&h, d.path().c_str()) == nullptr) {
                if (errno != EMFILE || h != nullptr)
                    return 2;
                break;
            }
            open_listings.push_back(h);
        }
        if (open_listings.empty())
            return 3;
        for (VELDRAN_DIR_cursor *h : open_listings) {
            // The first name was taken when the listing opened.
            size_t total = 1;
            while (VELDRAN_DIR_read(&h, d.path().c_str()) != nullptr)
                ++total;
            if (errno != 0 || total != entries || VELDRAN_DIR_end(&h) != 1)
                return 4;
        }
        std::vector<int> seen;
        bool ok;
        return expected.matches(seen, ok) && ok ? 0 : 5;
    });
    ASSERT_TRUE(r) << "the child died";
    EXPECT_EQ(*r, 0) << "1: the limit could not be lowered; 2: the open at the limit gave no "
                        "EMFILE or left a handle; 3: no listing opened; 4: a listing open at "
                        "the limit did not read in full and end; 5: no full listing after";
}

} // namespace
