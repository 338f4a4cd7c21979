// INI reads and writes on a fuzzed file with fuzzed names and values: a write reads back, every
// other key keeps its value, and a write that fails leaves the file byte for byte.
#include "fuzz_support.h"

#include <csignal>
#include <cstring>
#include <string_view>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

const char *const INI = "TLYQUILL.INI";

std::string_view trim(std::string_view sz) {
    const char *szBlanks = " \t\r\v\f";
    size_t nFirst = sz.find_first_not_of(szBlanks);
    if (nFirst == std::string_view::npos)
        return {};
    return sz.substr(nFirst, sz.find_last_not_of(szBlanks) - nFirst + 1);
}

std::string lower(std::string_view sz) {
    std::string s(sz);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// Every section and key the file names, as a reader would look them up.
std::vector<std::pair<std::string, std::string>> namesIn(const std::string &szData) {
    std::vector<std::pair<std::string, std::string>> names;
    std::string szSection;
    bool bInSection = false;
    size_t nStart = 0;
    while (nStart < szData.size() && names.size() < 64) {
        size_t nLf = szData.find('\n', nStart);
        size_t nEnd = nLf == std::string::npos ? szData.size() : nLf;
        std::string_view szLine = trim(std::string_view(szData).substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
        if (!szLine.empty() && szLine[0] == '[' && szLine.find(']') != std::string_view::npos) {
            szSection = std::string(trim(szLine.substr(1, szLine.find(']') - 1)));
            bInSection = true;
        } else if (bInSection && !szLine.empty() && szLine[0] != ';' && szLine[0] != '[') {
            size_t nEqual = szLine.find('=');
            std::string szKey(trim(szLine.substr(0, std::min(nEqual, szLine.size()))));
            // A name holding a zero byte cannot be asked for through a C string.
            if (nEqual != std::string_view::npos && !szKey.empty() &&
                (szSection + szKey).find('\0') == std::string::npos)
                names.emplace_back(szSection, szKey);
        }
    }
    return names;
}

std::string read(const std::string &szSection, const std::string &szKey) {
    char szOut[4096];
    GetPrivateProfileString(szSection.c_str(), szKey.c_str(), "\x01missing", szOut, sizeof szOut,
                            INI);
    return szOut;
}

const size_t READ_ROOM = 4095; // what read() takes of a value

// What a reader gets back for a written value: the value itself, as much of it as the read
// takes. A read trims blanks and takes one pair of quotes off, so the write quotes every value
// that either would change.
std::string readBack(const std::string &szValue) {
    return szValue.substr(0, READ_ROOM);
}

// A name a write takes: no line break, no "]" in a section, no "=" in a key, and a key that
// does not read as a comment or a header.
bool writable(const std::string &szSection, const std::string &szKey, const std::string &szValue) {
    auto breaks = [](const std::string &sz) { return sz.find_first_of("\r\n") != sz.npos; };
    std::string_view szName = trim(szKey);
    return !breaks(szSection) && szSection.find(']') == szSection.npos && !szName.empty() &&
           !breaks(szKey) && szKey.find('=') == szKey.npos && szName[0] != ';' &&
           szName[0] != '[' && !breaks(szValue);
}

// Splits the payload at the first three zero bytes: section, key, value, then the file.
std::vector<std::string> fields(const std::string &sz, size_t nFields) {
    std::vector<std::string> out;
    size_t nStart = 0;
    while (out.size() + 1 < nFields) {
        size_t nZero = sz.find('\0', nStart);
        if (nZero == std::string::npos)
            break;
        out.push_back(sz.substr(nStart, nZero - nStart));
        nStart = nZero + 1;
    }
    out.push_back(sz.substr(std::min(nStart, sz.size())));
    out.resize(nFields);
    return out;
}

bool s_bReady = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t nSize) {
    if (!s_bReady) {
        setenv("TALLYQUILL_HOME", fuzz::folder().c_str(), 1);
        TestReset();
        s_bReady = true;
    }
    fuzz::Input in{pData, nSize};
    bool bFail = (in.byte() & 7) == 0;
    std::vector<std::string> parts = fields(in.rest(), 4);
    const std::string &szSection = parts[0], &szKey = parts[1], &szValue = parts[2];
    const std::string &szFile = parts[3];
    std::string szPath = fuzz::file(INI);
    fuzz::writeFile(szPath, szFile.data(), szFile.size());

    std::vector<std::pair<std::string, std::string>> others = namesIn(szFile);
    std::vector<std::string> valuesBefore;
    for (const auto &name : others)
        valuesBefore.push_back(read(name.first, name.second));

    BOOL bWritten;
    if (bFail) {
        // Every write beyond a byte fails, as on a full disk.
        rlimit old, small;
        getrlimit(RLIMIT_FSIZE, &old);
        small = old;
        small.rlim_cur = 1;
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        bWritten =
            WritePrivateProfileString(szSection.c_str(), szKey.c_str(), szValue.c_str(), INI);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        FUZZ_CHECK(!bWritten, "a write onto a full disk fails");
        FUZZ_CHECK(fuzz::readFile(szPath) == szFile,
                   "a failed write leaves the file byte for byte");
    } else {
        bWritten =
            WritePrivateProfileString(szSection.c_str(), szKey.c_str(), szValue.c_str(), INI);
        FUZZ_CHECK(bWritten == (writable(szSection, szKey, szValue) ? TRUE : FALSE),
                   "a write takes exactly the names and values that keep the file's lines");
        if (!bWritten)
            FUZZ_CHECK(fuzz::readFile(szPath) == szFile, "a refused write leaves the file");
    }
    if (bWritten)
        FUZZ_CHECK(read(szSection, szKey) == readBack(szValue), "a write reads back");
    for (size_t i = 0; i < others.size(); i++) {
        bool bSame = lower(trim(others[i].first)) == lower(trim(szSection)) &&
                     lower(trim(others[i].second)) == lower(trim(szKey));
        if (!bSame || !bWritten)
            FUZZ_CHECK(read(others[i].first, others[i].second) == valuesBefore[i],
                       "every other key keeps its value");
    }
    return 0;
}
