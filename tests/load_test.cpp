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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

using support::TempDir;

namespace {

using Counts = std::map<std::string, int>;

// One whole listing as counts per name; `ok` is false on any failure.
Counts count_listing(const std::string &path, bool &ok)
{
    Counts seen;
    VELDRAN_DIR_cursor *h = nullptr;
    while (const char *n = VELDRAN_DIR_read(&h, path.c_str()))
        ++seen[n];
    ok = errno == 0 && h != nullptr && VELDRAN_DIR_end(&h) == 1;
    return seen;
}

Counts expected_counts(const std::string &path)
{
    Counts c;
    for (const std::string &n : support::plain_listing(path))
        ++c[n];
    return c;
}

// What the plain reader yields for a directory, each name given a slot, so
// that a listing is tallied without allocating: in a map, the threads' 1.6
// million names spent most of this test's time under the sanitizers, memcheck
// and the emulator in the map, little of it in the library.
class Tally {
public:
    explicit Tally(const std::string &path) : path_(path), names_(support::plain_listing(path))
    {
        for (const std::string &n : names_)
            ++want_[slot_.emplace(n, slot_.size()).first->second];
        want_.resize(slot_.size());
    }
    Tally(const Tally &) = delete; // the slots view its own names
    Tally &operator=(const Tally &) = delete;

    // One whole listing: `ok` is false on any failure; the result is whether
    // it gave each name as often as the plain reader does, and no other.
    // `seen` is the caller's, reused from listing to listing.
    bool matches(std::vector<int> &seen, bool &ok) const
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
        return known && seen == want_;
    }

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

    int failed = 0, not_once = 0, unknown = 0;
    for (int listing = 0; listing < 200; ++listing) {
        bool ok;
        Counts got = count_listing(d.path(), ok);
        failed += !ok;
        for (int i = 0; i < stable; ++i)
            not_once += got["stable-" + std::to_string(i)] != 1;
        for (const auto &[name, n] : got) {
            bool known = name == "." || name == ".." || name.rfind("stable-", 0) == 0 ||
                         (name.rfind("churn-", 0) == 0 && std::stoi(name.substr(6)) < churn);
            unknown += !known || n != 1;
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
    const Counts expected = expected_counts(d.path());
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
            Counts got;
            while (const char *n = VELDRAN_DIR_read(&h, d.path().c_str()))
                ++got[n];
            size_t total = 1;
            for (const auto &kv : got)
                total += size_t(kv.second);
            if (errno != 0 || total != entries || VELDRAN_DIR_end(&h) != 1)
                return 4;
        }
        bool ok;
        return count_listing(d.path(), ok) == expected && ok ? 0 : 5;
    });
    ASSERT_TRUE(r) << "the child died";
    EXPECT_EQ(*r, 0) << "1: the limit could not be lowered; 2: the open at the limit gave no "
                        "EMFILE or left a handle; 3: no listing opened; 4: a listing open at "
                        "the limit did not read in full and end; 5: no full listing after";
}

} // namespace
