// The programs users get carry no test machinery: the Test* calls and the scripted desktop live
// in the tests' own library, which no program links. And the batch command starts without
// loading Qt.
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string s_szCliPrint =
    (std::filesystem::path(TQ_CLI).parent_path() / "tallyquill-cli-print").string();

struct Program {
    const char *szName;
    std::string szPath;
};

const Program s_programs[] = {
    {"tallyquill", TQ_TALLYQUILL},
    {"tallyquill-cli", TQ_CLI},
    {"tallyquill-cli-print", s_szCliPrint},
    {"pickfile", TQ_PICKFILE},
};

// Every symbol the program defines that belongs to the test machinery, as nm lists it.
std::vector<std::string> machinerySymbols(const TempDir &dir, const std::string &szProgram,
                                          size_t *pnDefined) {
    RunResult r = runShell(dir, "nm --defined-only -C '" + szProgram + "'");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    const std::regex machinery("Test[A-Z]|ScriptedDesktop");
    std::vector<std::string> found;
    std::istringstream lines(r.szOut);
    *pnDefined = 0;
    for (std::string szLine; std::getline(lines, szLine);) {
        // "address type name", the name demangled and possibly holding blanks.
        size_t nType = szLine.find(' ');
        if (nType == std::string::npos || nType + 3 > szLine.size())
            continue;
        std::string szSymbol = szLine.substr(nType + 3);
        ++*pnDefined;
        // Names beginning "__" are the toolchain's: a sanitizer's runtime has test entries of
        // its own (__sanitizer::StackDepotTestOnlyUnmap).
        if (szSymbol.rfind("__", 0) == 0)
            continue;
        if (std::regex_search(szSymbol, machinery))
            found.push_back(szLine);
    }
    return found;
}

TEST(ShippedTest, NoProgramHoldsTheTestMachinery) {
    TempDir dir;
    for (const Program &program : s_programs) {
        SCOPED_TRACE(program.szName);
        size_t nDefined = 0;
        std::vector<std::string> found = machinerySymbols(dir, program.szPath, &nDefined);
        // A program without symbols would hide what it holds.
        EXPECT_GT(nDefined, 100u);
        std::string szFound;
        for (const std::string &sz : found)
            szFound += "  " + sz + "\n";
        EXPECT_TRUE(found.empty()) << found.size() << " symbols of the test machinery:\n"
                                   << szFound;
    }
}

TEST(ShippedTest, TheBatchCommandLoadsNoQt) {
    TempDir dir;
    RunResult r = runShell(dir, "ldd '" TQ_CLI "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_NE(r.szOut.find("libc.so"), std::string::npos) << r.szOut;
    EXPECT_FALSE(std::regex_search(r.szOut, std::regex("libqt", std::regex::icase))) << r.szOut;
}

} // namespace
