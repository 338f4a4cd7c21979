/*
 * Turns the results of a diff into a table, CSV or JSON. fnWriteDiff first adds the results up by
 * style and overall, reporting failures on stderr as it goes, and then hands totals and results to
 * one of the three writers. Renames' old halves are left out everywhere, and skipped files appear
 * in none of the file lists. The status and category names are looked up by number, so their
 * arrays must keep the order of the enums.
 */
#include "batch/diffoutput.h"

#include "batch/names.h"
#include "batch/output.h"
#include "model/options.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <map>

using json = nlohmann::ordered_json;

// The diff's JSON schema, raised with every field added, changed or taken away.
static const char s_szDiffSchema[] = "tallyquill-diff";
static const int DIFF_SCHEMA_VERSION = 1;

// Indexed by DiffStatus. The words go into the table, the CSV rows and the JSON keys, so a new
// status needs its name here and a place in DiffTotal's count as well.
static const char *const s_aszStatus[] = {"same", "modified", "added", "removed", "renamed"};
static const char *const s_aszCategory[] = {"blank", "comment", "program"};

namespace {

// Sums of compared files. Failed and skipped files are not added, so files() can be less than the
// number of results.
struct DiffTotal {
    long aFiles[5] = {0, 0, 0, 0, 0}; // by DiffStatus
    LineDelta lines[3];
    void add(const DiffResult &r) {
        aFiles[r.status]++;
        for (int c = 0; c < 3; c++) {
            lines[c].lSame += r.lines[c].lSame;
            lines[c].lModified += r.lines[c].lModified;
            lines[c].lAdded += r.lines[c].lAdded;
            lines[c].lRemoved += r.lines[c].lRemoved;
        }
    }
    long files() const { return aFiles[0] + aFiles[1] + aFiles[2] + aFiles[3] + aFiles[4]; }
};

// Failures and skipped files are counted here, apart from the styles: they are in no style's total
// and not in the file count of all.
struct DiffTotals {
    std::map<short, DiffTotal> byLanguage;
    DiffTotal all;
    long lFailures = 0;
    long lSkipped = 0;
};

std::string filesText(const DiffTotal &t) {
    std::string sz = std::to_string(t.files()) + (t.files() == 1 ? " file" : " files");
    const char *aszShown[] = {"same", "modified", "added", "removed", "renamed"};
    std::string szParts;
    // Changes come before unchanged files, and statuses with no files are left out: 2 added and 3
    // same give "5 files: 2 added, 3 same", and no files at all give just "0 files".
    for (int s : {2, 3, 1, 4, 0})
        if (t.aFiles[s])
            szParts +=
                (szParts.empty() ? "" : ", ") + std::to_string(t.aFiles[s]) + " " + aszShown[s];
    return szParts.empty() ? sz : sz + ": " + szParts;
}

void writeTable(const DiffTotals &totals, const std::vector<DiffResult> &results, short nRules,
                FILE *pOut) {
    std::fprintf(pOut, "%-9s", "");
    // A group heading takes 24 characters with its space, the width of the three number columns of
    // 8 below it.
    for (const char *szGroup : {"Added", "Removed", "Modified", "Same"})
        std::fprintf(pOut, " %-23s", (std::string("   ") + szGroup).c_str());
    std::fprintf(pOut, "\n%-9s", "Status");
    for (int k = 0; k < 4; k++)
        std::fprintf(pOut, " %7s %7s %7s", "Blank", "Comment", "Program");
    std::fprintf(pOut, "  %-11s %s\n", "Style", "File");
    // The order of k must follow the group headings: added, removed, modified, same. It is not the
    // order of LineDelta's fields.
    auto counts = [&](const LineDelta aLines[3]) {
        for (int k = 0; k < 4; k++)
            for (int c = 0; c < 3; c++)
                std::fprintf(pOut, " %7ld",
                             k == 0   ? aLines[c].lAdded
                             : k == 1 ? aLines[c].lRemoved
                             : k == 2 ? aLines[c].lModified
                                      : aLines[c].lSame);
    };
    for (const DiffResult &r : results) {
        // Unchanged files are not listed but are still in the totals below. The error is tested
        // too, so that a failed file is shown whatever its status.
        if (r.bFolded || r.bSkipped || (r.status == DS_SAME && r.szError.empty()))
            continue;
        if (!r.szError.empty()) {
            std::fprintf(pOut, "%-9s", "failed");
            // Twelve dashes, one for each of the 4 groups of 3 categories, keep the path in its
            // column.
            for (int k = 0; k < 12; k++)
                std::fprintf(pOut, " %7s", "-");
            std::fprintf(pOut, "  %-11s ", "");
        } else {
            std::fprintf(pOut, "%-9s", s_aszStatus[r.status]);
            counts(r.lines);
            std::fprintf(pOut, "  %-11s ", fnLanguageText(r.nLanguage));
        }
        std::string szPath =
            fnShellQuoted(r.szPath) +
            (r.szOldPath.empty() ? "" : " (was " + fnShellQuoted(r.szOldPath) + ")");
        std::fwrite(szPath.data(), 1, szPath.size(), pOut);
        std::fputc('\n', pOut);
    }
    std::fprintf(pOut, "%s\n", std::string(136, '-').c_str());
    // A total row has the summary of the file counts where a file row has its path.
    auto total = [&](const char *szStyle, const DiffTotal &t) {
        std::fprintf(pOut, "%-9s", "");
        counts(t.lines);
        std::fprintf(pOut, "  %-11s %s\n", szStyle, filesText(t).c_str());
    };
    for (const auto &style : totals.byLanguage)
        total(fnLanguageText(style.first), style.second);
    total("All", totals.all);
    fnWriteTableNotes(totals.lFailures, nRules, "", pOut);
}

// File, style and total rows all come from here and so have the same 24 fields: 5 that describe
// the row, 5 file counts, the failures, 12 line counts and the error. A field that does not apply
// is left empty or 0.
void csvRow(const char *szRow, const char *szStatus, const std::string &szPath,
            const std::string &szOldPath, const char *szStyle, const DiffTotal &t, long lFailures,
            const std::string &szError, FILE *pOut) {
    std::fprintf(pOut, "%s,%s,", szRow, szStatus);
    fnWriteCsvField(szPath, pOut);
    std::fputc(',', pOut);
    fnWriteCsvField(szOldPath, pOut);
    std::fprintf(pOut, ",%s", szStyle);
    for (long lFiles : t.aFiles)
        std::fprintf(pOut, ",%ld", lFiles);
    std::fprintf(pOut, ",%ld", lFailures);
    // The order has to match the heading written by writeCsv: same, added, removed, modified.
    for (const LineDelta &d : t.lines)
        std::fprintf(pOut, ",%ld,%ld,%ld,%ld", d.lSame, d.lAdded, d.lRemoved, d.lModified);
    std::fputc(',', pOut);
    fnWriteCsvField(szError, pOut);
    std::fputs("\r\n", pOut);
}

void writeCsv(const DiffTotals &totals, const std::vector<DiffResult> &results, FILE *pOut) {
    std::fputs("row,status,path,old_path,style,files_same,files_modified,files_added,"
               "files_removed,files_renamed,failures",
               pOut);
    for (const char *szCategory : s_aszCategory)
        std::fprintf(pOut, ",%s_same,%s_added,%s_removed,%s_modified", szCategory, szCategory,
                     szCategory, szCategory);
    std::fputs(",error\r\n", pOut);
    for (const DiffResult &r : results) {
        // Unlike the table, the CSV lists unchanged files too.
        if (r.bFolded || r.bSkipped)
            continue;
        // A file row is a total of one file: its status column is 1 and the other four are 0. For
        // a failed file nothing is added, so all counts are 0 and the failures column is 1.
        DiffTotal one;
        bool bFailed = !r.szError.empty();
        if (!bFailed)
            one.add(r);
        csvRow("file", bFailed ? "" : s_aszStatus[r.status], r.szPath, r.szOldPath,
               bFailed ? "" : fnLanguageText(r.nLanguage), one, bFailed, r.szError, pOut);
    }
    // The failures are 0 for a style because a failed file is not assigned to one; the total row
    // has them.
    for (const auto &style : totals.byLanguage)
        csvRow("style", "", "", "", fnLanguageText(style.first), style.second, 0, "", pOut);
    csvRow("total", "", "", "", "", totals.all, totals.lFailures, "", pOut);
}

json linesJson(const LineDelta &d) {
    return json{
        {"same", d.lSame}, {"added", d.lAdded}, {"removed", d.lRemoved}, {"modified", d.lModified}};
}

// The keys stand in the order they are added, since ordered_json does not sort them.
json totalJson(const DiffTotal &t) {
    json files = json::object();
    for (int s : {0, 1, 2, 3, 4})
        files[s_aszStatus[s]] = t.aFiles[s];
    json j = {{"files", files}};
    for (int c = 0; c < 3; c++)
        j[s_aszCategory[c]] = linesJson(t.lines[c]);
    return j;
}

// Written in pieces, so that just one file's JSON object is held at a time. The pieces must join
// into a single valid object.
void writeJson(const TreeOptions &opts, const std::string &szFrom, const std::string &szTo,
               const DiffTotals &totals, const std::vector<DiffResult> &results, FILE *pOut) {
    json head = json::object();
    head["schema"] = s_szDiffSchema;
    head["version"] = DIFF_SCHEMA_VERSION;
    if (opts.settings.nRules == RS_MODERN)
        head["rules"] = "modern";
    fnSetJsonText(&head, "from", szFrom);
    fnSetJsonText(&head, "to", szTo);
    std::string szHead = head.dump();
    // Dropping the closing brace leaves the object open for "files" and "totals". The comma that
    // follows is valid because the head has at least its schema and version.
    szHead.pop_back();
    std::fprintf(pOut, "%s,\n\"files\":[", szHead.c_str());
    bool bFirst = true;
    for (const DiffResult &r : results) {
        if (r.bFolded || r.bSkipped)
            continue;
        json j = json::object();
        fnSetJsonText(&j, "path", r.szPath);
        // A failed file has a path and an error but no status, style or counts, so a reader must
        // look for the error first.
        if (!r.szError.empty()) {
            fnSetJsonText(&j, "error", r.szError);
        } else {
            if (!r.szOldPath.empty())
                fnSetJsonText(&j, "old_path", r.szOldPath);
            j["status"] = s_aszStatus[r.status];
            j["style"] = fnLanguageText(r.nLanguage);
            for (int c = 0; c < 3; c++)
                j[s_aszCategory[c]] = linesJson(r.lines[c]);
            if (opts.bFunctions) {
                json functions = json::array();
                for (const FunctionDelta &fn : r.functions) {
                    json f = json::object();
                    fnSetJsonText(&f, "heading", fn.szHeading);
                    f["status"] = s_aszStatus[fn.status];
                    for (int c = 0; c < 3; c++)
                        f[s_aszCategory[c]] = linesJson(fn.lines[c]);
                    functions.push_back(std::move(f));
                }
                j["functions"] = std::move(functions);
            }
        }
        // The comma goes before each object but the first. A flag is needed rather than an index,
        // as the first results may be passed over; with nothing listed the array is simply empty.
        std::fprintf(pOut, "%s\n%s", bFirst ? "" : ",", j.dump().c_str());
        bFirst = false;
    }
    json byStyle = json::object();
    for (const auto &style : totals.byLanguage)
        byStyle[fnLanguageText(style.first)] = totalJson(style.second);
    json all = totalJson(totals.all);
    // These two are in "all" and not in the styles, for the same reason as in the CSV.
    all["failures"] = totals.lFailures;
    all["skipped"] = totals.lSkipped;
    json j = {{"by_style", byStyle}, {"all", all}};
    // Closes the array and, with the last brace, the object that the head left open.
    std::fprintf(pOut, "\n],\n\"totals\":%s}\n", j.dump().c_str());
}

} // namespace

// Failures go to stderr in every format, before the output itself is written, so stdout holds
// nothing but the chosen format.
int fnWriteDiff(const TreeOptions &opts, const std::string &szFrom, const std::string &szTo,
                const std::vector<DiffResult> &results, FILE *pOut) {
    DiffTotals totals;
    for (const DiffResult &r : results) {
        // The new name's result already stands for the rename; counting the old one too would make
        // it two files.
        if (r.bFolded)
            continue;
        if (r.bSkipped) {
            totals.lSkipped++;
        } else if (!r.szError.empty()) {
            totals.lFailures++;
            std::fprintf(stderr, "tallyquill-cli: %s: %s\n", fnShellQuoted(r.szPath).c_str(),
                         fnTerminalText(r.szError).c_str());
        } else {
            totals.byLanguage[r.nLanguage].add(r);
            totals.all.add(r);
        }
    }
    if (opts.format == TF_JSON)
        writeJson(opts, szFrom, szTo, totals, results, pOut);
    else if (opts.format == TF_CSV)
        writeCsv(totals, results, pOut);
    else
        writeTable(totals, results, opts.settings.nRules, pOut);
    if (totals.lSkipped)
        std::fprintf(stderr, "tallyquill-cli: %ld file%s passed by: not text\n", totals.lSkipped,
                     totals.lSkipped == 1 ? "" : "s");
    // Flushing makes buffered text reach its target now, so that a full disk, for example, shows
    // up in the exit status.
    if (std::fflush(pOut) != 0 || std::ferror(pOut)) {
        // A reader that closed the pipe early, as head does, gets no message, but the status is
        // still 1.
        if (errno != EPIPE)
            std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n",
                         std::strerror(errno));
        return 1;
    }
    // Skipped files do not affect the status, and neither do differences: 0 means that everything
    // was compared, not that the versions are equal.
    return totals.lFailures ? 1 : 0;
}
