// The forms of a tree run's output: the by-file table, CSV and JSON, each with the totals per
// style and over all files. Files arrive in path order and are written as they come.
#pragma once

#include "batch/options.h"
#include "batch/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

// Files and lines of one style, or of all.
struct StyleTotal {
    long lFiles = 0;
    LineCounts counts{};
};

struct TreeTotals {
    std::map<short, StyleTotal> byLanguage; // in the order of their values: C first, None last
    StyleTotal all;
    long lFailures = 0;
    long lSkipped = 0;    // found by the walk and passed by: not text
    long lDuplicates = 0; // with --unique: files of the same bytes as one counted before
    void add(const FileResult &r);
};

class TreeOutput {
  public:
    virtual ~TreeOutput() = default;
    virtual void begin() = 0;
    virtual void file(const FileResult &r) = 0;
    // With --by-folder, after the files: the totals of one folder.
    virtual void folder(const std::string &szFolder, const StyleTotal &total) = 0;
    virtual void end(const TreeTotals &totals) = 0;
};

// The output the options ask for; with --apply-gra the table shows the masked counts beside the
// normal ones, with --functions every counted file has its list of functions in JSON. With
// --sort or --by-folder the rows wait for the end; with --summary there are none.
std::unique_ptr<TreeOutput> fnMakeTreeOutput(const TreeOptions &opts, FILE *pOut);

// One field of an RFC 4180 row: quoted, its quotes doubled, when it holds a comma, a quote or a
// line end.
void fnWriteCsvField(const std::string &sz, FILE *pOut);

// The bytes as a JSON string's text: unchanged when they are UTF-8; otherwise each byte that
// is not part of a UTF-8 sequence as "\xNN" and each backslash doubled, with *pbEscaped set, so
// that the exact bytes can always be told back.
std::string fnJsonText(const std::string &szBytes, bool *pbEscaped);
// The lines under a table's totals, each after szBefore (a Markdown paragraph's blank line): how
// many files failed, when any did, and that the modern rules counted, when they did.
void fnWriteTableNotes(long lFailures, short nRules, const char *szBefore, FILE *pOut);
// (*pObject)[szKey] := fnJsonText(szBytes), and "<szKey>_escaped": true beside it when the
// bytes needed escapes, as every JSON form of the batch command writes a name or a text.
void fnSetJsonText(nlohmann::ordered_json *pObject, const char *szKey, const std::string &szBytes);
