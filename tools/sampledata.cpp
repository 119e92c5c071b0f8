// Writes the sample install into the folder given: ballyard.ini, the Data folder and the
// art the program reads, all built by the test fixture writers.
#include <cstdio>
#include <string>

#include "tests/support/sampleinstall.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <install folder>\n", argv[0]);
        return 2;
    }
    std::string failed;
    if (!write_sample_install(argv[1], &failed)) {
        std::fprintf(stderr, "%s: cannot write the %s\n", argv[0], failed.c_str());
        return 1;
    }
    std::printf("%s\n", sample_settings_path(argv[1]).c_str());
    return 0;
}
