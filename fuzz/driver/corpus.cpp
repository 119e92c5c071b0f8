// libFuzzer starts from the corpus folders on its command line. The target's well-formed
// seeds are written into the first folder named there, or into a fresh temporary folder
// added to the arguments, so that every run starts from them. A run over input files
// (reproducing a finding) is left as it is.
#include "fuzz/driver/seeds.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool is_kind(const char* path, mode_t kind) {
    struct stat st;
    return stat(path, &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

void write_seeds(const std::string& folder) {
    std::vector<std::vector<uint8_t>> seeds;
    fuzz_seeds(seeds);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = folder + "/seed-" + std::to_string(i);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (fuzz_setup) fuzz_setup();
    if (!fuzz_seeds) return 0;
    const char* folder = nullptr;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        if (is_kind(arg, S_IFREG)) return 0;
        if (!folder && is_kind(arg, S_IFDIR)) folder = arg;
    }
    if (folder) {
        write_seeds(folder);
        return 0;
    }
    static char made[] = "/tmp/fuzzseedsXXXXXX";
    if (!mkdtemp(made)) return 0;
    write_seeds(made);
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(made);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
