// bench_gen c|fortran LINES > FILE: writes a generated source file.
#include "generate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "fortran") != 0)) {
        std::fputs("usage: bench_gen c|fortran LINES\n", stderr);
        return 2;
    }
    // atol gives 0 for text that is no number; the generators then return an empty string, which
    // ends with status 0.
    long nLines = std::atol(argv[2]);
    std::string sz =
        std::strcmp(argv[1], "c") == 0 ? fnGenerateC(nLines) : fnGenerateFortran(nLines);
    // A short write gives status 1.
    return std::fwrite(sz.data(), 1, sz.size(), stdout) == sz.size() ? 0 : 1;
}
