// SPDX-License-Identifier: BSD-2-Clause
// A large directory on a disk file system.  There, 32-bit readers without
// 64-bit file offsets fail with EOVERFLOW on the directory's hashed offsets;
// where even those readers have 64-bit offsets, the listing proves nothing.
#include <veldran/dir.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" size_t plain_offset_bits(void);

namespace {

TEST(Disk, ListsFifteenHundredEntriesInFull)
{
    if (plain_offset_bits() >= 64)
        GTEST_SKIP() << "a reader built without asking for 64-bit offsets has them here: "
                        "no offset can overflow, so this listing would prove nothing";
    // In the working directory (the build tree, or where the runner of the
    // installed tests puts it), not TMPDIR, which may be tmpfs.
    std::string path = "disk-fixture";
    mkdir(path.c_str(), 0755);
    std::vector<std::string> want{".", ".."};
    for (int i = 0; i < 1500; ++i) {
        std::string name = "entry-" + std::to_string(i);
        int fd = open((path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
        want.push_back(name);
    }
    std::sort(want.begin(), want.end());

    VELDRAN_DIR_cursor *h = nullptr;
    std::vector<std::string> got;
    while (const char *n = VELDRAN_DIR_read(&h, path.c_str()))
        got.emplace_back(n);
    EXPECT_EQ(errno, 0) << strerror(errno);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(VELDRAN_DIR_end(&h), 1);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

} // namespace
