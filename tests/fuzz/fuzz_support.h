// What the fuzz harnesses share: a private folder for their files, the platform's test seam
// for message boxes, and a check that stops the run with the rule that was broken.
#pragma once

#include "model/loadedfile.h"
#include "platform/testing.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzz {

// A folder of the process's own, made on first use and kept for the run.
inline const std::string &folder() {
    static std::string *pszDir = [] {
        char szTemplate[] = "/tmp/tallyquill-fuzz-XXXXXX";
        if (!mkdtemp(szTemplate))
            std::abort();
        return new std::string(szTemplate);
    }();
    return *pszDir;
}

inline std::string file(const std::string &szName) {
    return folder() + "/" + szName;
}

inline void writeFile(const std::string &szPath, const void *pData, size_t nSize) {
    int fd = open(szPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, pData, nSize) != (ssize_t)nSize || close(fd) != 0)
        std::abort();
}

inline std::string readFile(const std::string &szPath) {
    std::string szData;
    FILE *pFile = std::fopen(szPath.c_str(), "rb");
    if (!pFile)
        return szData;
    char aBuffer[65536];
    size_t n;
    while ((n = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0)
        szData.append(aBuffer, n);
    std::fclose(pFile);
    return szData;
}

// A loaded file with the buffers a load needs and its Functions list, made once for the run:
// each input's lines replace the last one's.
inline LoadedFile *newPreparedFile() {
    LoadedFile *p = new LoadedFile;
    if (!fnCreateLineStore(p) || !fnAllocWorkBuffers(p) || !fnCreateFunctionsList(p))
        std::abort();
    return p;
}

inline LoadedFile *preparedFile() {
    static LoadedFile *pFile = newPreparedFile();
    return pFile;
}

// The bytes of a fuzz input, taken from the front: options first, the rest as the payload.
struct Input {
    const unsigned char *p;
    size_t n;
    unsigned char byte() {
        if (!n)
            return 0;
        n--;
        return *p++;
    }
    unsigned word() { return byte() | (unsigned)byte() << 8; }
    std::string rest() {
        std::string sz((const char *)p, n);
        p += n;
        n = 0;
        return sz;
    }
};

} // namespace fuzz

// A broken rule: said once, with its name, and the run stops so that libFuzzer keeps the input.
#define FUZZ_CHECK(bCondition, szRule)                                                             \
    do {                                                                                           \
        if (!(bCondition)) {                                                                       \
            std::fprintf(stderr, "fuzz: rule broken: %s (%s:%d)\n", szRule, __FILE__, __LINE__);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
