/*
 * Turns the results of a tree run into text on a FILE: a plain table, Markdown, CSV or JSON, each
 * a writer behind the same interface. The caller makes one call to begin(), then file() for each
 * result in path order, then end() with the totals it has gathered through TreeTotals::add. When
 * rows must be left out, grouped or sorted, a wrapper stands between the caller and the writer,
 * holds back what it needs and passes the rest on from its own end(). The order of calls matters
 * most to JSON, whose brackets are opened in begin() and closed in end(). The FILE stays the
 * caller's and is not closed here.
 */
#include "batch/output.h"

#include <nlohmann/json.hpp>

#include "batch/names.h"
#include "model/options.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Keys in the order written: path first, as a reader scans them.
using json = nlohmann::ordered_json;

// The JSON output's schema (tallyquill-report.schema.json): its name and version, raised with
// every field added, changed or taken away. 2: the totals' "skipped" and "duplicates", a file's
// "duplicate_of", "folders".
static const char s_szSchema[] = "tallyquill-report";
static const int JSON_SCHEMA_VERSION = 2;

// Index 0 holds the normal counts and 1 the masked ones. Both are summed whatever the options, so
// that each writer can choose which of them to show.
static void addCounts(LineCounts *pSum, const LineCounts &c) {
    for (int k = 0; k < 2; k++) {
        pSum->lBlank[k] += c.lBlank[k];
        pSum->lComment[k] += c.lComment[k];
        pSum->lProgram[k] += c.lProgram[k];
    }
}

// A result raises one of three tallies: duplicate, failure or counted file. The first two return
// before any lines are summed, so the style totals and the overall total cover counted files
// alone. lSkipped is not touched here; the caller raises it and does not pass such a result on.
void TreeTotals::add(const FileResult &r) {
    if (!r.szDuplicateOf.empty()) {
        lDuplicates++;
        return;
    }
    if (!r.szError.empty()) {
        lFailures++;
        return;
    }
    // The map makes a zeroed entry at a style's first counted file, so a style that has only
    // failures gets no row in the totals.
    StyleTotal &style = byLanguage[r.nLanguage];
    style.lFiles++;
    addCounts(&style.counts, r.counts);
    all.lFiles++;
    addCounts(&all.counts, r.counts);
}

// Names and messages may hold any bytes, but dump() throws on a string that is not UTF-8, so they
// must go in through here. The flag is written only when true; a missing "_escaped" key tells the
// reader to take backslashes as they stand.
void fnSetJsonText(json *pObject, const char *szKey, const std::string &szBytes) {
    bool bEscaped = false;
    (*pObject)[szKey] = fnJsonText(szBytes, &bEscaped);
    if (bEscaped)
        (*pObject)[std::string(szKey) + "_escaped"] = true;
}

void fnWriteTableNotes(long lFailures, short nRules, const char *szBefore, FILE *pOut) {
    if (lFailures)
        std::fprintf(pOut, "%s%ld failed (see the messages)\n", szBefore, lFailures);
    if (nRules == RS_MODERN)
        std::fprintf(pOut, "%sCounted by the modern rules.\n", szBefore);
}

// Works in two passes: the first only checks, the second builds the escaped text. For example the
// bytes 61 5C FF fail the check and become the characters a\\\xFF: the letter, the doubled
// backslash, then the escape of FF.
std::string fnJsonText(const std::string &szBytes, bool *pbEscaped) {
    const unsigned char *p = (const unsigned char *)szBytes.data();
    size_t nSize = szBytes.size();
    bool bValid = true;
    // A length of 0 marks a byte that starts no valid sequence. It would leave i where it is, and
    // the bValid test is what ends the loop then. Empty input skips the loop and counts as valid.
    for (size_t i = 0; i < nSize && bValid;) {
        size_t n = fnUtf8Length(p + i, nSize - i);
        bValid = n > 0;
        i += n;
    }
    *pbEscaped = !bValid;
    if (bValid)
        return szBytes;
    std::string szOut;
    for (size_t i = 0; i < nSize;) {
        size_t n = fnUtf8Length(p + i, nSize - i);
        if (n == 0) {
            static const char s_szHex[] = "0123456789ABCDEF";
            szOut += "\\x";
            // p points to unsigned bytes, so both halves are in 0 to 15 and fit the digit table:
            // C3 gives index 12, then 3. With a signed char the shift could give a negative index.
            szOut += s_szHex[p[i] >> 4];
            szOut += s_szHex[p[i] & 15];
            i++;
        } else if (p[i] == '\\') {
            // Doubled only in escaped text, so that a backslash in the name followed by "x41"
            // cannot be mistaken for an escape written here.
            szOut += "\\\\";
            i++;
        } else {
            // A valid sequence is copied whole, so readable characters beside a bad byte stay
            // readable.
            szOut.append((const char *)p + i, n);
            i += n;
        }
    }
    return szOut;
}

// A field that needs no quotes is written as it is, and an empty one as nothing between its
// commas. The text a"b comes out as "a""b".
void fnWriteCsvField(const std::string &sz, FILE *pOut) {
    if (sz.find_first_of(",\"\r\n") == std::string::npos) {
        // Written by length and not as a C string, so a zero byte does not cut the field short.
        std::fwrite(sz.data(), 1, sz.size(), pOut);
        return;
    }
    std::fputc('"', pOut);
    for (char c : sz) {
        if (c == '"')
            std::fputc('"', pOut);
        std::fputc(c, pOut);
    }
    std::fputc('"', pOut);
}

// ---- The table ---------------------------------------------------------------------------------

namespace {

class TableOutput : public TreeOutput {
  public:
    TableOutput(bool bMasked, bool bFolders, short nRules, FILE *pOut)
        : m_bMasked(bMasked), m_bFolders(bFolders), m_nRules(nRules), m_pOut(pOut) {}
    void begin() override {
        if (m_bMasked)
            std::fprintf(m_pOut, "%-35s   %-35s\n", "              Normal lines",
                         "              Masked lines");
        // This loop bound recurs in the table and Markdown writers: one turn for the normal
        // counts, a second for the masked ones. Header, rows and totals must use the same bound or
        // the columns no longer line up.
        for (int k = 0; k <= (m_bMasked ? 1 : 0); k++)
            std::fprintf(m_pOut, "%8s %8s %8s %8s  ", "Blank", "Comments", "Program", "All");
        std::fprintf(m_pOut, "%-11s %s\n", m_bFolders ? "Files" : "Style",
                     m_bFolders ? "Folder" : "File");
    }
    // The name comes last in the row, since its length has no limit and would push later columns
    // out of place.
    void folder(const std::string &szFolder, const StyleTotal &t) override {
        counts(t.counts);
        std::fprintf(m_pOut, "%-11ld ", t.lFiles);
        std::string szName = fnShellQuoted(szFolder);
        std::fwrite(szName.data(), 1, szName.size(), m_pOut);
        std::fputc('\n', m_pOut);
    }
    // A failed file keeps its row, with dashes for the counts and "failed" in the style column.
    // The reason is not in the table; the tree run writes it to standard error.
    void file(const FileResult &r) override {
        if (!r.szError.empty()) {
            for (int k = 0; k <= (m_bMasked ? 1 : 0); k++)
                std::fprintf(m_pOut, "%8s %8s %8s %8s  ", "-", "-", "-", "-");
            std::fprintf(m_pOut, "%-11s ", "failed");
        } else {
            counts(r.counts);
            std::fprintf(m_pOut, "%-11s ", fnLanguageText(r.nLanguage));
        }
        // One row a file, whatever bytes its name holds.
        std::string szName = fnShellQuoted(r.szPath);
        std::fwrite(szName.data(), 1, szName.size(), m_pOut);
        std::fputc('\n', m_pOut);
    }
    // The "All" row is written even when nothing was counted, and then shows zeros.
    void end(const TreeTotals &totals) override {
        std::fprintf(m_pOut, "%s\n", std::string(m_bMasked ? 107 : 69, '-').c_str());
        for (const auto &style : totals.byLanguage)
            total(fnLanguageText(style.first), style.second);
        total("All", totals.all);
        fnWriteTableNotes(totals.lFailures, m_nRules, "", m_pOut);
    }

  private:
    // The casts make the arguments match %ld whatever integer type LONG stands for.
    void counts(const LineCounts &c) {
        for (int k = 0; k <= (m_bMasked ? 1 : 0); k++)
            std::fprintf(m_pOut, "%8ld %8ld %8ld %8ld  ", (long)c.lBlank[k], (long)c.lComment[k],
                         (long)c.lProgram[k], (long)fnCountsAll(c, k));
    }
    void total(const char *szStyle, const StyleTotal &t) {
        counts(t.counts);
        std::fprintf(m_pOut, "%-11s %ld file%s\n", szStyle, t.lFiles, t.lFiles == 1 ? "" : "s");
    }
    bool m_bMasked;
    bool m_bFolders; // the rows are folders
    short m_nRules;  // RS_MODERN is said at the end
    FILE *m_pOut;
};

// ---- Markdown (a pipe table, as GitHub and most renderers read it) -----------------------------

class MarkdownOutput : public TreeOutput {
  public:
    MarkdownOutput(bool bMasked, bool bFolders, short nRules, FILE *pOut)
        : m_bMasked(bMasked), m_bFolders(bFolders), m_nRules(nRules), m_pOut(pOut) {}
    // Header and rule grow in the same loop because a pipe table is recognised only when both have
    // the same number of cells: 6 with normal counts alone, 10 with the masked ones. Numbers are
    // aligned right, text left.
    void begin() override {
        std::string szHeader = "|", szRule = "|";
        for (int k = 0; k <= (m_bMasked ? 1 : 0); k++)
            for (const char *sz : {"Blank", "Comments", "Program", "All"}) {
                szHeader += std::string(" ") + (k ? "Masked " : "") + sz + " |";
                szRule += "---:|";
            }
        szHeader += m_bFolders ? " Files | Folder |\n" : " Style | File |\n";
        szRule += ":---|:---|\n";
        std::fputs((szHeader + szRule).c_str(), m_pOut);
    }
    // The counts are handed over for a failed file too; row() ignores them and writes dashes.
    void file(const FileResult &r) override {
        bool bFailed = !r.szError.empty();
        row(r.counts, bFailed, "", bFailed ? "failed" : fnLanguageText(r.nLanguage),
            escaped(r.szPath));
    }
    void folder(const std::string &szFolder, const StyleTotal &t) override {
        row(t.counts, false, "", std::to_string(t.lFiles), escaped(szFolder));
    }
    // The line end before each note makes an empty line, which closes the table. Without it the
    // note would be read as one more row.
    void end(const TreeTotals &totals) override {
        for (const auto &style : totals.byLanguage)
            total(fnLanguageText(style.first), style.second);
        total("All", totals.all);
        fnWriteTableNotes(totals.lFailures, m_nRules, "\n", m_pOut);
    }

  private:
    // One cell a name, whatever bytes it holds (quoted as the table quotes it), and every
    // character Markdown could read as markup written as itself.
    static std::string escaped(const std::string &szName) {
        std::string szOut;
        for (char c : fnShellQuoted(szName)) {
            // strchr also finds the terminating zero of its list, so the test of c keeps a zero
            // byte from getting a backslash. Quoting has to come first: the other way round it
            // would see the added backslashes as part of the name.
            if (std::strchr("\\`*_[]<>|#", c) && c)
                szOut += '\\';
            szOut += c;
        }
        return szOut;
    }
    // szBold is put on both sides of a cell: "**" for totals, so that 3 becomes **3**, and empty
    // for ordinary rows. szName is written as given, so a caller with a file's or folder's name
    // must pass it through escaped() first.
    void row(const LineCounts &c, bool bFailed, const char *szBold, const std::string &szStyle,
             const std::string &szName) {
        std::fputc('|', m_pOut);
        for (int k = 0; k <= (m_bMasked ? 1 : 0); k++) {
            if (bFailed) {
                std::fputs(" - | - | - | - |", m_pOut);
                continue;
            }
            std::fprintf(m_pOut, " %s%ld%s | %s%ld%s | %s%ld%s | %s%ld%s |", szBold,
                         (long)c.lBlank[k], szBold, szBold, (long)c.lComment[k], szBold, szBold,
                         (long)c.lProgram[k], szBold, szBold, (long)fnCountsAll(c, k), szBold);
        }
        std::fprintf(m_pOut, " %s%s%s | %s%s%s |\n", szBold, szStyle.c_str(), szBold, szBold,
                     szName.c_str(), szBold);
    }
    // The file column has no name to show in a total, so it carries the number of files, such as
    // "1 file" or "2 files".
    void total(const char *szStyle, const StyleTotal &t) {
        row(t.counts, false, "**", szStyle,
            std::to_string(t.lFiles) + (t.lFiles == 1 ? " file" : " files"));
    }
    bool m_bMasked;
    bool m_bFolders;
    short m_nRules;
    FILE *m_pOut;
};

// ---- CSV (RFC 4180)
// ------------------------------------------------------------------------------

class CsvOutput : public TreeOutput {
  public:
    explicit CsvOutput(FILE *pOut) : m_pOut(pOut) {}
    // The columns are the same under all options, the masked ones included, so a reader can rely
    // on their positions. The first column tells the kind of row, which a reader must filter on
    // before summing, as totals stand in the same columns as files.
    void begin() override {
        std::fputs("row,path,style,files,failures,blank,comment,program,all,"
                   "masked_blank,masked_comment,masked_program,masked_all,error\r\n",
                   m_pOut);
    }
    // A counted file has 1 in "files" and 0 in "failures", a failed one the reverse, so summing
    // the file rows gives the numbers of the total row.
    void file(const FileResult &r) override {
        bool bFailed = !r.szError.empty();
        row("file", r.szPath, bFailed ? "" : fnLanguageText(r.nLanguage), bFailed ? 0 : 1, bFailed,
            r.counts, r.szError);
    }
    // Failures are 0 here because only counted files are gathered into folders; failed ones show
    // up in the total row alone.
    void folder(const std::string &szFolder, const StyleTotal &t) override {
        row("folder", szFolder, "", t.lFiles, 0, t.counts, "");
    }
    void end(const TreeTotals &totals) override {
        for (const auto &style : totals.byLanguage)
            row("style", "", fnLanguageText(style.first), style.second.lFiles, 0,
                style.second.counts, "");
        row("total", "", "", totals.all.lFiles, totals.lFailures, totals.all.counts, "");
    }

  private:
    void field(const std::string &sz) { fnWriteCsvField(sz, m_pOut); }
    // Path and error go through field() for quoting. szRow and szStyle are written raw, so they
    // must not hold a comma, a quote or a line end.
    void row(const char *szRow, const std::string &szPath, const char *szStyle, long lFiles,
             long lFailures, const LineCounts &c, const std::string &szError) {
        std::fprintf(m_pOut, "%s,", szRow);
        field(szPath);
        std::fprintf(m_pOut, ",%s,%ld,%ld", szStyle, lFiles, lFailures);
        for (int k = 0; k < 2; k++)
            std::fprintf(m_pOut, ",%ld,%ld,%ld,%ld", (long)c.lBlank[k], (long)c.lComment[k],
                         (long)c.lProgram[k], (long)fnCountsAll(c, k));
        std::fputc(',', m_pOut);
        field(szError);
        std::fputs("\r\n", m_pOut);
    }
    FILE *m_pOut;
};

// ---- JSON --------------------------------------------------------------------------------------

json countsJson(const LineCounts &c, int k) {
    // A braced list of pairs that each start with a string is read as an object, and the ordered
    // type keeps the keys in this order. k is 0 for normal and 1 for masked.
    return json{{"blank", c.lBlank[k]},
                {"comment", c.lComment[k]},
                {"program", c.lProgram[k]},
                {"all", fnCountsAll(c, k)}};
}

json totalJson(const StyleTotal &t) {
    return json{{"files", t.lFiles},
                {"normal", countsJson(t.counts, 0)},
                {"masked", countsJson(t.counts, 1)}};
}

// One file a line, so that the output streams and reads well in a pager or through grep.
class JsonOutput : public TreeOutput {
  public:
    JsonOutput(bool bFunctions, short nRules, FILE *pOut)
        : m_bFunctions(bFunctions), m_nRules(nRules), m_pOut(pOut) {}
    // Leaves the "files" array open. The output is valid JSON only after end() has closed the
    // array and the outer object.
    void begin() override {
        // Said only of the modern rules, so that a classic run's output stays as it was.
        std::fprintf(m_pOut, "{\"schema\":\"%s\",\"version\":%d,%s\n\"files\":[", s_szSchema,
                     JSON_SCHEMA_VERSION, m_nRules == RS_MODERN ? "\"rules\":\"modern\"," : "");
    }
    // An entry takes one of three shapes after its path: "duplicate_of", "error", or the style
    // with its counts. The duplicate test comes first, as it does in TreeTotals::add.
    void file(const FileResult &r) override {
        json j = json::object();
        fnSetJsonText(&j, "path", r.szPath);
        if (!r.szDuplicateOf.empty()) {
            fnSetJsonText(&j, "duplicate_of", r.szDuplicateOf);
        } else if (!r.szError.empty()) {
            fnSetJsonText(&j, "error", r.szError);
        } else {
            j["style"] = fnLanguageText(r.nLanguage);
            j["normal"] = countsJson(r.counts, 0);
            j["masked"] = countsJson(r.counts, 1);
        }
        // A counted file without functions gets an empty array, while failed and duplicate files
        // have no "functions" key at all.
        if (m_bFunctions && r.szError.empty() && r.szDuplicateOf.empty()) {
            json functions = json::array();
            for (const FunctionCount &fn : r.functions) {
                json f = json::object();
                fnSetJsonText(&f, "heading", fn.szHeading);
                f["first"] = fn.lFirst;
                f["last"] = fn.lLast;
                f["normal"] = countsJson(fn.counts, 0);
                f["masked"] = countsJson(fn.counts, 1);
                functions.push_back(std::move(f));
            }
            j["functions"] = std::move(functions);
        }
        // dump() without an indent gives a single line, and line ends inside strings are written
        // as \n, so a heading of two rows does not break the one line a file.
        std::string szLine = j.dump();
        // The comma goes before every entry but the first, because when a file is written it is
        // not yet known whether another follows.
        std::fprintf(m_pOut, "%s\n%s", m_bFirst ? "" : ",", szLine.c_str());
        m_bFirst = false;
    }
    // The "files" array is still open at this point, so the folder's line is kept as text and
    // end() writes it after closing that array.
    void folder(const std::string &szFolder, const StyleTotal &t) override {
        json f = json::object();
        fnSetJsonText(&f, "path", szFolder);
        // Adds the totals' keys behind "path", which stays first.
        f.update(totalJson(t));
        m_szFolders += (m_szFolders.empty() ? "\n" : ",\n") + f.dump();
        m_bFolders = true;
    }
    void end(const TreeTotals &totals) override {
        json byStyle = json::object();
        for (const auto &style : totals.byLanguage)
            byStyle[fnLanguageText(style.first)] = totalJson(style.second);
        json all = totalJson(totals.all);
        all["failures"] = totals.lFailures;
        all["skipped"] = totals.lSkipped;
        all["duplicates"] = totals.lDuplicates;
        json j = {{"by_style", byStyle}, {"all", all}};
        // The joined folder string is a temporary that lives until the whole fprintf call is over,
        // so its c_str() is valid here. When no folder came, as when nothing was counted, the
        // "folders" key is left out.
        std::fprintf(m_pOut, "\n],\n%s\"totals\":%s}\n",
                     m_bFolders ? ("\"folders\":[" + m_szFolders + "\n],\n").c_str() : "",
                     j.dump().c_str());
    }

  private:
    bool m_bFunctions;
    short m_nRules; // RS_MODERN is said at the start
    FILE *m_pOut;
    bool m_bFirst = true;
    bool m_bFolders = false; // a folder's totals came
    std::string m_szFolders; // their lines, written after the files
};

// --summary, --sort, --by-folder and --unique: which rows the output gets, and in which order.
class ArrangedOutput : public TreeOutput {
  public:
    ArrangedOutput(const TreeOptions &opts, std::unique_ptr<TreeOutput> pOut)
        : m_opts(opts), m_pOut(std::move(pOut)) {}
    void begin() override { m_pOut->begin(); }
    void file(const FileResult &r) override {
        // Only JSON tells of a duplicate; elsewhere it is left out as it is from the totals.
        if (!r.szDuplicateOf.empty() && m_opts.format != TF_JSON)
            return;
        // Tested before bSummary, so folder rows are written even when a summary is asked for.
        // Failed files, and duplicates in JSON, get no row in this mode and appear only in the
        // totals.
        if (m_opts.nByFolder >= 0) {
            if (r.szError.empty() && r.szDuplicateOf.empty()) {
                StyleTotal &t = m_folders[folderOf(r.szPath)];
                t.lFiles++;
                addCounts(&t.counts, r.counts);
            }
            return;
        }
        if (m_opts.bSummary)
            return;
        // Path order is the order of arrival, so rows can go straight through. Any other order
        // needs all of them first, so each result is copied with its functions and memory grows
        // with the tree.
        if (m_opts.nSort == TS_PATH)
            m_pOut->file(r);
        else
            m_files.push_back(r);
    }
    void folder(const std::string &szFolder, const StyleTotal &t) override {
        m_pOut->folder(szFolder, t);
    }
    // Files go out before folders and folders before the totals, which the JSON writer relies on
    // for its brackets.
    void end(const TreeTotals &totals) override {
        // A stable sort keeps path order among equal counts. Counts of 5, failed, 0 and 5 come out
        // as the first 5, the second 5, 0, then the failed file.
        std::stable_sort(m_files.begin(), m_files.end(),
                         [&](const FileResult &a, const FileResult &b) {
                             return sortCount(a.counts, !a.szError.empty()) >
                                    sortCount(b.counts, !b.szError.empty());
                         });
        for (const FileResult &r : m_files)
            m_pOut->file(r);
        // A map cannot be reordered, so its entries are copied out, already in path order. Sorting
        // by path gives every folder the key 0, and the stable sort then changes nothing.
        std::vector<std::pair<std::string, StyleTotal>> folders(m_folders.begin(), m_folders.end());
        std::stable_sort(folders.begin(), folders.end(), [&](const auto &a, const auto &b) {
            return sortCount(a.second.counts, false) > sortCount(b.second.counts, false);
        });
        for (const auto &f : folders)
            m_pOut->folder(f.first, f.second);
        m_pOut->end(totals);
    }

  private:
    // The count rows are ordered by, the largest first; 0 in path order, which keeps it.
    long sortCount(const LineCounts &c, bool bFailed) const {
        // Below any real count, so failed files come after even the empty ones.
        if (bFailed)
            return -1;
        // Index 0 throughout: rows are ordered by the normal counts even when masked ones are
        // shown.
        switch (m_opts.nSort) {
        case TS_BLANK:
            return c.lBlank[0];
        case TS_COMMENT:
            return c.lComment[0];
        case TS_PROGRAM:
            return c.lProgram[0];
        case TS_ALL:
            return fnCountsAll(c, 0);
        }
        return 0;
    }
    // The file's folder, at most nByFolder folders below the path it was found under (the
    // longest of the paths given that holds it).
    std::string folderOf(const std::string &szPath) const {
        // A path without a slash belongs to ".". A depth of 0 sets no limit and gives each file's
        // own folder.
        size_t nSlash = szPath.rfind('/');
        std::string szFolder = nSlash == std::string::npos ? "." : szPath.substr(0, nSlash);
        if (m_opts.nByFolder <= 0 || szFolder == ".")
            return szFolder;
        size_t nRoot = 0;
        // A root must match whole folder names: "src" holds "src/a" but not "srcs/a", where the
        // next character is not a slash. The index past the root is read only when the folder is
        // longer than it.
        for (const std::string &szRoot : m_opts.paths)
            if (szRoot.size() > nRoot && szFolder.compare(0, szRoot.size(), szRoot) == 0 &&
                (szFolder.size() == szRoot.size() || szFolder[szRoot.size()] == '/' ||
                 szRoot.back() == '/'))
                nRoot = szRoot.size();
        size_t nEnd = nRoot;
        // Each turn moves nEnd to the slash after one more folder. With root "src", depth 2 and
        // folder "src/a/b/c", nEnd goes from 3 to 5 to 7, giving "src/a/b". The added 1 steps over
        // the slash already reached; without a root the first search starts at 0. A folder with
        // fewer levels is returned whole.
        for (int k = 0; k < m_opts.nByFolder && nEnd < szFolder.size(); k++) {
            nEnd = szFolder.find('/', nEnd + (k == 0 && nRoot == 0 ? 0 : 1));
            if (nEnd == std::string::npos)
                return szFolder;
        }
        // With no root and a leading slash the first search stops at 0; keeping at least one
        // character gives "/" and not an empty name.
        return szFolder.substr(0, std::max<size_t>(nEnd, 1));
    }
    // A reference, so the options must outlive this object.
    const TreeOptions &m_opts;
    std::unique_ptr<TreeOutput> m_pOut;
    std::vector<FileResult> m_files;             // with --sort, until the end
    std::map<std::string, StyleTotal> m_folders; // with --by-folder, in path order
};

} // namespace

// Only the table and Markdown writers are told of masking and folders, because CSV and JSON write
// both sets of counts anyway. A depth of 0 still means folders; negative means none.
static std::unique_ptr<TreeOutput> makeFormat(const TreeOptions &opts, FILE *pOut) {
    bool bFolders = opts.nByFolder >= 0;
    if (opts.format == TF_JSON)
        return std::make_unique<JsonOutput>(opts.bFunctions, opts.settings.nRules, pOut);
    if (opts.format == TF_CSV)
        return std::make_unique<CsvOutput>(pOut);
    if (opts.format == TF_MARKDOWN)
        return std::make_unique<MarkdownOutput>(opts.bApplyGra, bFolders, opts.settings.nRules,
                                                pOut);
    return std::make_unique<TableOutput>(opts.bApplyGra, bFolders, opts.settings.nRules, pOut);
}

// The wrapper is added only when rows need arranging; otherwise they stream straight to the
// writer. bUnique needs it even in path order, because the wrapper is what keeps duplicates out of
// the formats other than JSON.
std::unique_ptr<TreeOutput> fnMakeTreeOutput(const TreeOptions &opts, FILE *pOut) {
    std::unique_ptr<TreeOutput> pFormat = makeFormat(opts, pOut);
    if (!opts.bSummary && opts.nByFolder < 0 && opts.nSort == TS_PATH && !opts.bUnique)
        return pFormat;
    return std::make_unique<ArrangedOutput>(opts, std::move(pFormat));
}
