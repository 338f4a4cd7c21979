// The build holds the layering: each folder of src/ is a library that links exactly the folders
// its files include, and no folder reaches, through others, back to itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path s_src = fs::path(TQ_SAMPLES).parent_path() / "src";

typedef std::map<std::string, std::set<std::string>> Graph;

// The libraries the build makes of the folders, with the folders each links.
Graph linkedFolders() {
    std::ifstream in(s_src / "CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string sz = text.str();
    const std::regex subsystem(R"(tq_subsystem\(([a-z]+)([^)]*)\))");
    const std::regex library(R"(\btq_([a-z]+)\b)");
    Graph graph;
    for (std::sregex_iterator it(sz.begin(), sz.end(), subsystem), end; it != end; ++it) {
        std::string szName = (*it)[1];
        std::string szDeps = (*it)[2];
        std::set<std::string> &deps = graph[szName];
        for (std::sregex_iterator d(szDeps.begin(), szDeps.end(), library); d != end; ++d)
            deps.insert((*d)[1]);
    }
    return graph;
}

// The other folders of src/ that the files of a folder include.
std::set<std::string> includedFolders(const std::string &szFolder) {
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/)re");
    std::set<std::string> folders;
    for (const fs::directory_entry &e : fs::directory_iterator(s_src / szFolder)) {
        std::string szExt = e.path().extension().string();
        if (!e.is_regular_file() || (szExt != ".cpp" && szExt != ".h"))
            continue;
        std::ifstream in(e.path());
        std::smatch m;
        for (std::string szLine; std::getline(in, szLine);)
            if (std::regex_search(szLine, m, include) && m[1] != szFolder &&
                fs::is_directory(s_src / m[1].str()))
                folders.insert(m[1]);
    }
    return folders;
}

bool reaches(const Graph &graph, const std::string &szFrom, const std::string &szTo,
             std::set<std::string> *pSeen) {
    auto it = graph.find(szFrom);
    if (it == graph.end())
        return false;
    for (const std::string &szNext : it->second) {
        if (szNext == szTo)
            return true;
        if (pSeen->insert(szNext).second && reaches(graph, szNext, szTo, pSeen))
            return true;
    }
    return false;
}

std::string joined(const std::set<std::string> &names) {
    std::string sz;
    for (const std::string &szName : names)
        sz += (sz.empty() ? "" : " ") + szName;
    return sz;
}

TEST(LayeringTest, EachFolderLinksExactlyWhatItIncludes) {
    Graph graph = linkedFolders();
    // Every subsystem of the design is a library of its own.
    for (const char *szFolder :
         {"platform", "model", "masks", "res", "settings", "print", "batch", "controls", "shell"})
        EXPECT_EQ(graph.count(szFolder), 1u) << szFolder << " is no library of its own";
    for (const auto &[szFolder, linked] : graph)
        EXPECT_EQ(joined(includedFolders(szFolder)), joined(linked))
            << "src/" << szFolder << " includes these folders (left) and links these (right)";
}

TEST(LayeringTest, NoFolderDependsOnItself) {
    Graph graph = linkedFolders();
    for (const auto &entry : graph) {
        std::set<std::string> seen;
        EXPECT_FALSE(reaches(graph, entry.first, entry.first, &seen))
            << entry.first << " reaches itself through the folders it links";
    }
}

// Lines of the folder's files that match the pattern, as "file: line".
std::vector<std::string> matchingLines(const std::string &szFolder, const std::regex &pattern) {
    std::vector<std::string> found;
    for (const fs::directory_entry &e : fs::directory_iterator(s_src / szFolder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path());
        for (std::string szLine; std::getline(in, szLine);)
            if (std::regex_search(szLine, pattern))
                found.push_back(e.path().filename().string() + ": " + szLine);
    }
    return found;
}

// The loaded file is passed to whoever works on it: the model knows no windows, and no layer
// below the shell keeps program-wide state of the g_ kind.
TEST(LayeringTest, TheModelKnowsNoWindowsAndNoLayerBelowTheShellHasGlobals) {
    Graph graph = linkedFolders();
    EXPECT_EQ(joined(graph["model"]), "platform");
    const std::regex winH(R"re(#\s*include\s*"platform/win\.h")re");
    for (const std::string &sz : matchingLines("model", winH))
        ADD_FAILURE() << "src/model/" << sz;
    const std::regex global(R"(\bg_[A-Za-z]+)");
    for (const char *szFolder : {"model", "masks", "print", "batch"})
        for (const std::string &sz : matchingLines(szFolder, global))
            ADD_FAILURE() << "src/" << szFolder << "/" << sz;
}

} // namespace
