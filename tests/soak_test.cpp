// SPDX-License-Identifier: BSD-2-Clause
// A million listings in one process: memory and descriptors stay where they were.
#include <veldran/dir.h>

#include "support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/resource.h>

namespace {

long peak_rss_kib()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Returns the number of cycles that did not end cleanly.
long cycles(const char *path, long n)
{
    long bad = 0;
    for (long i = 0; i < n; ++i) {
        VELDRAN_DIR_cursor *h = nullptr;
        while (VELDRAN_DIR_read(&h, path) != nullptr) {
        }
        bad += errno != 0 || h == nullptr || VELDRAN_DIR_end(&h) != 1;
    }
    return bad;
}

TEST(Soak, AMillionListingsHoldNoMemoryOrDescriptors)
{
    support::TempDir d;
    d.file("a");
    d.file("b");
    int fds = support::open_fds();

    ASSERT_EQ(cycles(d.path().c_str(), 10000), 0);
    long warm = peak_rss_kib();
    ASSERT_EQ(cycles(d.path().c_str(), 1000000), 0);

    EXPECT_LE(peak_rss_kib() - warm, 512) << "resident memory grew, in KiB";
    EXPECT_EQ(support::open_fds(), fds);
}

} // namespace
