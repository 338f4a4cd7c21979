#include "batch/output.h"

#include <nlohmann/json.hpp>

#include "batch/names.h"
#include "model/options.h"

// Keys in the order written: path first, as a reader scans them.
using json = nlohmann::ordered_json;

// The JSON output's schema: its name and version, raised whenever a field changes meaning or
// goes away (new fields do not raise it).
static const char s_szSchema[] = "tallyquill-report";
static const int JSON_SCHEMA_VERSION = 1;

static void addCounts(LineCounts *pSum, const LineCounts &c) {
    for (int k = 0; k < 2; k++) {
        pSum->lBlank[k] += c.lBlank[k];
        pSum->lComment[k] += c.lComment[k];
        pSum->lProgram[k] += c.lProgram[k];
    }
}

void TreeTotals::add(const FileResult &r) {
    if (!r.szError.empty()) {
        lFailures++;
        return;
    }
    StyleTotal &style = byLanguage[r.nLanguage];
    style.lFiles++;
    addCounts(&style.counts, r.counts);
    all.lFiles++;
    addCounts(&all.counts, r.counts);
}

std::string fnJsonText(const std::string &szBytes, bool *pbEscaped) {
    const unsigned char *p = (const unsigned char *)szBytes.data();
    size_t nSize = szBytes.size();
    bool bValid = true;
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
            szOut += s_szHex[p[i] >> 4];
            szOut += s_szHex[p[i] & 15];
            i++;
        } else if (p[i] == '\\') {
            szOut += "\\\\";
            i++;
        } else {
            szOut.append((const char *)p + i, n);
            i += n;
        }
    }
    return szOut;
}

// ---- The table ---------------------------------------------------------------------------------

namespace {

class TableOutput : public TreeOutput {
  public:
    TableOutput(bool bMasked, short nRules, FILE *pOut)
        : m_bMasked(bMasked), m_nRules(nRules), m_pOut(pOut) {}
    void begin() override {
        if (m_bMasked)
            std::fprintf(m_pOut, "%-35s   %-35s\n", "              Normal lines",
                         "              Masked lines");
        for (int k = 0; k <= (m_bMasked ? 1 : 0); k++)
            std::fprintf(m_pOut, "%8s %8s %8s %8s  ", "Blank", "Comments", "Program", "All");
        std::fprintf(m_pOut, "%-11s %s\n", "Style", "File");
    }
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
    void end(const TreeTotals &totals) override {
        std::fprintf(m_pOut, "%s\n", std::string(m_bMasked ? 107 : 69, '-').c_str());
        for (const auto &style : totals.byLanguage)
            total(fnLanguageText(style.first), style.second);
        total("All", totals.all);
        if (totals.lFailures)
            std::fprintf(m_pOut, "%ld failed (see the messages)\n", totals.lFailures);
        if (m_nRules == RS_MODERN)
            std::fputs("Counted by the modern rules.\n", m_pOut);
    }

  private:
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
    short m_nRules; // RS_MODERN is said at the end
    FILE *m_pOut;
};

// ---- CSV (RFC 4180)
// ------------------------------------------------------------------------------

class CsvOutput : public TreeOutput {
  public:
    explicit CsvOutput(FILE *pOut) : m_pOut(pOut) {}
    void begin() override {
        std::fputs("row,path,style,files,failures,blank,comment,program,all,"
                   "masked_blank,masked_comment,masked_program,masked_all,error\r\n",
                   m_pOut);
    }
    void file(const FileResult &r) override {
        bool bFailed = !r.szError.empty();
        row("file", r.szPath, bFailed ? "" : fnLanguageText(r.nLanguage), bFailed ? 0 : 1, bFailed,
            r.counts, r.szError);
    }
    void end(const TreeTotals &totals) override {
        for (const auto &style : totals.byLanguage)
            row("style", "", fnLanguageText(style.first), style.second.lFiles, 0,
                style.second.counts, "");
        row("total", "", "", totals.all.lFiles, totals.lFailures, totals.all.counts, "");
    }

  private:
    void field(const std::string &sz) {
        if (sz.find_first_of(",\"\r\n") == std::string::npos) {
            std::fwrite(sz.data(), 1, sz.size(), m_pOut);
            return;
        }
        std::fputc('"', m_pOut);
        for (char c : sz) {
            if (c == '"')
                std::fputc('"', m_pOut);
            std::fputc(c, m_pOut);
        }
        std::fputc('"', m_pOut);
    }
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
    return json{{"blank", c.lBlank[k]},
                {"comment", c.lComment[k]},
                {"program", c.lProgram[k]},
                {"all", fnCountsAll(c, k)}};
}

void setText(json *pObject, const char *szKey, const std::string &szBytes) {
    bool bEscaped = false;
    (*pObject)[szKey] = fnJsonText(szBytes, &bEscaped);
    if (bEscaped)
        (*pObject)[std::string(szKey) + "_escaped"] = true;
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
    void begin() override {
        // Said only of the modern rules, so that a classic run's output stays as it was.
        std::fprintf(m_pOut, "{\"schema\":\"%s\",\"version\":%d,%s\n\"files\":[", s_szSchema,
                     JSON_SCHEMA_VERSION, m_nRules == RS_MODERN ? "\"rules\":\"modern\"," : "");
    }
    void file(const FileResult &r) override {
        json j = json::object();
        setText(&j, "path", r.szPath);
        if (!r.szError.empty()) {
            setText(&j, "error", r.szError);
        } else {
            j["style"] = fnLanguageText(r.nLanguage);
            j["normal"] = countsJson(r.counts, 0);
            j["masked"] = countsJson(r.counts, 1);
        }
        if (m_bFunctions && r.szError.empty()) {
            json functions = json::array();
            for (const FunctionCount &fn : r.functions) {
                json f = json::object();
                setText(&f, "heading", fn.szHeading);
                f["first"] = fn.lFirst;
                f["last"] = fn.lLast;
                f["normal"] = countsJson(fn.counts, 0);
                f["masked"] = countsJson(fn.counts, 1);
                functions.push_back(std::move(f));
            }
            j["functions"] = std::move(functions);
        }
        std::string szLine = j.dump();
        std::fprintf(m_pOut, "%s\n%s", m_bFirst ? "" : ",", szLine.c_str());
        m_bFirst = false;
    }
    void end(const TreeTotals &totals) override {
        json byStyle = json::object();
        for (const auto &style : totals.byLanguage)
            byStyle[fnLanguageText(style.first)] = totalJson(style.second);
        json all = totalJson(totals.all);
        all["failures"] = totals.lFailures;
        json j = {{"by_style", byStyle}, {"all", all}};
        std::fprintf(m_pOut, "\n],\n\"totals\":%s}\n", j.dump().c_str());
    }

  private:
    bool m_bFunctions;
    short m_nRules; // RS_MODERN is said at the start
    FILE *m_pOut;
    bool m_bFirst = true;
};

} // namespace

std::unique_ptr<TreeOutput> fnMakeTreeOutput(const TreeOptions &opts, FILE *pOut) {
    if (opts.format == TF_JSON)
        return std::make_unique<JsonOutput>(opts.bFunctions, opts.settings.nRules, pOut);
    if (opts.format == TF_CSV)
        return std::make_unique<CsvOutput>(pOut);
    return std::make_unique<TableOutput>(opts.bApplyGra, opts.settings.nRules, pOut);
}
