// A program that keeps a single instance: the first one says so and runs until its
// standard input closes; any later one ends at once through SYS_singleinstance.
#include <cstdio>

#include "tolm/pc/thread.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    SYS_singleinstance(argv[1]);
    std::printf("first\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
