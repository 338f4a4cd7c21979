// A fuzzed .GRA file applied to a file of fuzzed length and masks, checked against the file
// format read plainly; then the masks saved and applied again, which must give them back.
#include "fuzz_support.h"

#include "masks/gra.h"
#include "model/linestore.h"
#include "model/options.h"
#include "support/store_fixture.h"

#include <cstring>
#include <vector>

namespace {

const WORD OTHER_BITS = LI_COMMENT | LI_BLANK | 0x0400; // no mask operation touches these

// One bit per line, plus a byte that stays spare when the count divides by 8: 7 lines give 1 byte,
// 8 give 2 and 0 give none.
size_t maskBytes(LONG lLines) {
    return lLines >= 1 ? (size_t)lLines / 8 + 1 : 0;
}

// The count field as the format defines it: bytes 15 to 24, blanks skipped, a sign, digits.
long long referenceCount(const std::string &szFile) {
    std::string szField = szFile.size() > 15 ? szFile.substr(15, 10) : std::string();
    // The zero padding stops the scans below when the file is short, so the ten positions are read
    // without further size checks; an empty field counts as 0.
    szField.resize(10, '\0');
    size_t i = 0;
    while (i < 10 && (szField[i] == ' ' || szField[i] == '\t'))
        i++;
    bool bNegative = false;
    if (i < 10 && (szField[i] == '+' || szField[i] == '-'))
        bNegative = szField[i++] == '-';
    // Ten digits go past 32 bits, so 9999999999 has to keep its value here and not wrap into a
    // count that might fit.
    long long lCount = 0;
    while (i < 10 && szField[i] >= '0' && szField[i] <= '9')
        lCount = lCount * 10 + (szField[i++] - '0');
    return bNegative ? -lCount : lCount;
}

void store(const std::vector<WORD> &infos) {
    fnTestStoreLines(std::vector<std::string>(infos.size(), "x"), infos);
}

std::vector<WORD> infos() {
    return std::vector<WORD>(g_lineStore.lhpLineInfoArr,
                             g_lineStore.lhpLineInfoArr + g_lineStore.lLineCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t nSize) {
    fuzz::prepareModel();
    // The calls below pass bare names such as F.C, so the .GRA files are looked for in the current
    // directory.
    if (chdir(fuzz::folder().c_str()) != 0)
        std::abort();
    TestReset();
    fnDefaultSettings(&g_settings);
    fuzz::Input in{pData, nSize};
    LONG lLines = (LONG)(in.word() % 3000);
    bool bOk = in.byte() & 1;
    unsigned nSeed = in.word();
    std::vector<WORD> before((size_t)lLines);
    for (LONG l = 0; l < lLines; l++) {
        // Spreads two input bytes over up to 2999 lines; unsigned arithmetic wraps, so the same
        // input gives the same words on each run.
        nSeed = nSeed * 1103515245u + 12345u;
        bool bMasked = (nSeed >> 16) & 1;
        before[(size_t)l] =
            (WORD)(((nSeed >> 8) & OTHER_BITS) | (bMasked ? LI_MASKED | LI_SHOWN_MASKED : 0));
    }
    std::string szFile = in.rest();
    fuzz::writeFile(fuzz::file("F.GRA"), szFile.data(), szFile.size());

    // Applying the fuzzed file.
    store(before);
    TestScriptMessageBoxes({bOk ? IDOK : IDCANCEL});
    int nResult = fnApplyGra(nullptr, "F.C");
    long long lStored = referenceCount(szFile);
    // Both conditions must hold: 12 lines need a stored count of 12 and the header plus 2 mask
    // bytes.
    bool bFits = lStored == lLines && szFile.size() == GRA_HEADER_SIZE + maskBytes(lLines);
    FUZZ_CHECK(TestMessageBoxLog().size() == (bFits ? 0u : 1u),
               "the question is asked exactly when the file does not fit");
    FUZZ_CHECK(nResult == (bFits || bOk ? 0 : 1), "Cancel ends the command");
    std::vector<WORD> after = infos();
    for (LONG l = 0; l < lLines; l++) {
        WORD wExpected = before[(size_t)l];
        size_t nByte = GRA_HEADER_SIZE + (size_t)l / 8;
        if (nResult == 0 && l < lStored && nByte < szFile.size()) {
            bool bBit = (fnGraDecodeByte((BYTE)szFile[nByte]) >> (l % 8)) & 1;
            wExpected = (WORD)((wExpected & ~(LI_MASKED | LI_SHOWN_MASKED)) |
                               (bBit ? LI_MASKED | LI_SHOWN_MASKED : 0));
        }
        FUZZ_CHECK(after[(size_t)l] == wExpected, "each line takes its bit and keeps the rest");
    }

    // Saving and applying again gives the masks back, with no question.
    TestReset();
    store(before);
    FUZZ_CHECK(fnSaveGra(nullptr, "R.C") == 0 && TestMessageBoxLog().empty(), "the save works");
    FUZZ_CHECK(fuzz::readFile(fuzz::file("R.GRA")).size() == GRA_HEADER_SIZE + maskBytes(lLines),
               "the saved file has the format's size");
    // With the mask bits cleared in the store, the masks compared at the end can only come from
    // the saved file.
    std::vector<WORD> cleared = before;
    for (WORD &w : cleared)
        w &= (WORD) ~(LI_MASKED | LI_SHOWN_MASKED);
    store(cleared);
    FUZZ_CHECK(fnApplyGra(nullptr, "R.C") == 0 && TestMessageBoxLog().empty(),
               "a saved file fits its own lines");
    FUZZ_CHECK(infos() == before, "the masks come back as they were saved");
    return 0;
}
