// A fresh directory per test, removed afterwards, with small helpers to write files in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Owns one directory for the object's lifetime: the helpers resolve names against its path, and
// the destructor deletes the whole tree.
class TempDir {
  public:
    TempDir() {
        // A writable array, since mkdtemp replaces the Xs in place.
        char szTemplate[] = "/tmp/tallyquill-test-XXXXXX";
        m_path = mkdtemp(szTemplate);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // A copy's destructor would delete the directory under the other object.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &szName) const { return m_path + "/" + szName; }

    std::string write(const std::string &szName, const std::string &szBytes) const {
        std::string szPath = file(szName);
        // Lets szName hold folders: "a/b.txt" makes a first.
        std::filesystem::create_directories(std::filesystem::path(szPath).parent_path());
        std::ofstream(szPath, std::ios::binary) << szBytes;
        return szPath;
    }

    // A file that cannot be opened gives an empty string, as an empty file does.
    std::string read(const std::string &szName) const {
        std::ifstream in(file(szName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string m_path;
};
