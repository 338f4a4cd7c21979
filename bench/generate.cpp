/*
 * Builds C or FORTRAN text by repeating whole numbered functions or program units until a line
 * count is reached. The count is tested between blocks, so a result may run past the lines asked
 * for but does not stop inside a block. The text depends on nothing but that number, which makes
 * runs comparable.
 */
#include "generate.h"

#include <cstdio>

// Ten lines a copy. The string with an unmatched { tests that braces in strings are not counted as
// blocks; the text is appended as it is, so its %d stays literal.
static const char *s_aCBody[] = {
    "    int index, total = 0, limit = count;",
    "    /* walk the whole table once */",
    "    for (index = 0; index < limit; index++) {",
    "        if (table[index].key == key)",
    "            total += table[index].value;",
    "    }",
    "",
    "    // report what was found, then go",
    "    printf(\"found %d entries {\\n\", total);",
    "    return total; /* done with it */",
};

std::string fnGenerateC(long nLines) {
    std::string sz;
    sz.reserve((size_t)nLines * 31);
    long l = 0;
    char szLine[256];
    for (long nFunc = 0; l < nLines; nFunc++) {
        const int nHead = 4;
        std::snprintf(szLine, sizeof szLine, "/* function %ld */\n", nFunc);
        sz += szLine;
        std::snprintf(szLine, sizeof szLine, "static int lookup%ld(int key)\n{\n", nFunc);
        sz += szLine;
        // Three lines so far: comment, heading and opening brace. A full function is 3 + 3 * 10 +
        // 2 = 35 lines; for nLines = 10 the result has 3 + 10 + 2 = 15.
        l += nHead - 1;
        for (int k = 0; k < 3 && l < nLines; k++)
            for (const char *szBody : s_aCBody) {
                sz += szBody;
                sz += '\n';
                l++;
            }
        sz += "}\n\n";
        l += 2;
    }
    return sz;
}

std::string fnGenerateFortran(long nLines) {
    std::string sz;
    sz.reserve((size_t)nLines * 34);
    long l = 0;
    char szLine[256];
    for (long nUnit = 0; l < nLines; nUnit++) {
        std::snprintf(szLine, sizeof szLine,
                      "C     UNIT %ld: SUM THE SERIES\n"
                      "      SUBROUTINE SUM%ld(X, N, S)\n"
                      "      INTEGER N, I\n"
                      "      REAL X(N), S\n"
                      "      S = 0.0\n",
                      nUnit, nUnit);
        sz += szLine;
        l += 5;
        // Labels run from 10 to 50, so they are unique within a unit. %5d fills columns 1 to 5,
        // and the & stands in column 6, where fixed form marks a continuation.
        for (int k = 0; k < 5 && l < nLines; k++) {
            std::snprintf(szLine, sizeof szLine,
                          "      DO %d I = 1, N\n"
                          "         S = S + X(I) *\n"
                          "     &       X(I)\n"
                          "%5d CONTINUE\n"
                          "\n",
                          10 * (k + 1), 10 * (k + 1));
            sz += szLine;
            l += 5;
        }
        sz += "      END\n";
        l++;
    }
    return sz;
}
