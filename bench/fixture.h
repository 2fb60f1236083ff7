// SPDX-License-Identifier: BSD-2-Clause
// Directories of N empty files, made once per run and shared by the variants.
#pragma once

#include <string>

namespace bench {

// Where fixtures go: $VELDRAN_DIR_BENCH_DIR, else a writable tmpfs, else `fallback`.
std::string fixture_root(const std::string &fallback);
// The file-system type of `path`, as a word ("tmpfs", "ext4", ...).
std::string fs_type(const std::string &path);
// `root`/nN holding exactly n files, made (quickly) if it is not there yet.
std::string fixture(const std::string &root, long n);

} // namespace bench
