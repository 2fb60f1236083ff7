// SPDX-License-Identifier: BSD-2-Clause
// Runs every input file under the directories (or files) named on the command
// line through the fuzz target once, so that the corpus runs as an ordinary
// test on compilers and builds without libFuzzer.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replay(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        perror(path.c_str());
        return false;
    }
    std::vector<uint8_t> data;
    int c;
    while ((c = getc(f)) != EOF)
        data.push_back(uint8_t(c));
    bool ok = !ferror(f);
    fclose(f);
    if (!ok) {
        perror(path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (stat(argv[i], &st) == 0 && S_ISDIR(st.st_mode)) {
            DIR *d = opendir(argv[i]);
            if (d == nullptr) {
                perror(argv[i]);
                return 1;
            }
            while (const struct dirent *e = readdir(d)) {
                if (e->d_name[0] == '.')
                    continue;
                if (!replay(std::string(argv[i]) + "/" + e->d_name))
                    return 1;
                ++replayed;
            }
            closedir(d);
        } else {
            if (!replay(argv[i]))
                return 1;
            ++replayed;
        }
    }
    printf("dir_fuzz_replay: %d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
