// A fuzzed .GRA file applied to a file of fuzzed length and masks, checked against the file
// format read plainly; then the masks saved and applied again, which must give them back.
#include "fuzz_support.h"

#include "masks/gra.h"
#include "model/loadedfile.h"
#include "model/options.h"
#include "support/store_fixture.h"

#include <cstring>
#include <vector>

namespace {

const WORD OTHER_BITS = LI_COMMENT | LI_BLANK | 0x0400; // no mask operation touches these

// The division is not rounded up, so a multiple of eight gets a byte beyond its last bit: 7 lines
// take 1 byte, 8 lines take 2. No lines take no bytes at all.
size_t maskBytes(LONG lLines) {
    return lLines >= 1 ? (size_t)lLines / 8 + 1 : 0;
}

// The count field as the format defines it: bytes 15 to 24, blanks skipped, a sign, digits.
long long referenceCount(const std::string &szFile) {
    std::string szField = szFile.size() > 15 ? szFile.substr(15, 10) : std::string();
    // Padding with zero bytes lets a short file go through the same scan: the digits end at the
    // first zero byte, and a file of 15 bytes or fewer counts as 0.
    szField.resize(10, '\0');
    size_t i = 0;
    while (i < 10 && (szField[i] == ' ' || szField[i] == '\t'))
        i++;
    bool bNegative = false;
    if (i < 10 && (szField[i] == '+' || szField[i] == '-'))
        bNegative = szField[i++] == '-';
    // Ten digits can reach 9999999999, more than 32 bits hold, so the count is summed in a long
    // long.
    long long lCount = 0;
    while (i < 10 && szField[i] >= '0' && szField[i] <= '9')
        lCount = lCount * 10 + (szField[i++] - '0');
    return bNegative ? -lCount : lCount;
}

// Every line gets the same text, since only the info words matter here.
void store(LoadedFile *pFile, const std::vector<WORD> &infos) {
    fnTestStoreLines(pFile, std::vector<std::string>(infos.size(), "x"), infos);
}

std::vector<WORD> infos(const LoadedFile *pFile) {
    const LineStore &lines = pFile->lineStore;
    return std::vector<WORD>(lines.lhpLineInfoArr, lines.lhpLineInfoArr + lines.lLineCount);
}

// The questions asked, each answered as the input says.
struct Asked {
    bool bOk;
    int nQuestions;
};
bool answer(void *pContext, const Diagnostic &question) {
    Asked *pAsked = static_cast<Asked *>(pContext);
    FUZZ_CHECK(question.nCode == DG_QUESTION, "a question is asked as one");
    pAsked->nQuestions++;
    return pAsked->bOk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t nSize) {
    LoadedFile *pFile = fuzz::preparedFile();
    const char *szDir = fuzz::folder().c_str();
    Settings settings;
    fuzz::Input in{pData, nSize};
    LONG lLines = (LONG)(in.word() % 3000);
    bool bOk = in.byte() & 1;
    unsigned nSeed = in.word();
    std::vector<WORD> before((size_t)lLines);
    for (LONG l = 0; l < lLines; l++) {
        // One word of input seeds the masks of all the lines; the unsigned arithmetic wraps, so
        // the sequence is the same for the same input.
        nSeed = nSeed * 1103515245u + 12345u;
        bool bMasked = (nSeed >> 16) & 1;
        before[(size_t)l] =
            (WORD)(((nSeed >> 8) & OTHER_BITS) | (bMasked ? LI_MASKED | LI_SHOWN_MASKED : 0));
    }
    std::string szFile = in.rest();
    fuzz::writeFile(fuzz::file("F.GRA"), szFile.data(), szFile.size());

    // Applying the fuzzed file.
    store(pFile, before);
    Asked asked = {bOk, 0};
    int nResult = fnApplyGra(pFile, "F.C", GraAsk{answer, &asked}, szDir);
    long long lStored = referenceCount(szFile);
    // Both the count and the exact size must agree: for 8 lines the field must read 8 and two mask
    // bytes must follow the header.
    bool bFits = lStored == lLines && szFile.size() == GRA_HEADER_SIZE + maskBytes(lLines);
    FUZZ_CHECK(asked.nQuestions == (bFits ? 0 : 1),
               "the question is asked exactly when the file does not fit");
    FUZZ_CHECK(fnTakeDiagnostics(pFile).empty(), "a plain file is read without a failure");
    FUZZ_CHECK(nResult == (bFits || bOk ? 0 : 1), "Cancel ends the command");
    std::vector<WORD> after = infos(pFile);
    for (LONG l = 0; l < lLines; l++) {
        WORD wExpected = before[(size_t)l];
        size_t nByte = GRA_HEADER_SIZE + (size_t)l / 8;
        // A line past the stored count or past the end of the file keeps its word, as do all lines
        // after Cancel. A negative count changes none.
        if (nResult == 0 && l < lStored && nByte < szFile.size()) {
            bool bBit = (fnGraDecodeByte((BYTE)szFile[nByte]) >> (l % 8)) & 1;
            wExpected = (WORD)((wExpected & ~(LI_MASKED | LI_SHOWN_MASKED)) |
                               (bBit ? LI_MASKED | LI_SHOWN_MASKED : 0));
        }
        FUZZ_CHECK(after[(size_t)l] == wExpected, "each line takes its bit and keeps the rest");
    }

    // Saving and applying again gives the masks back, with no question.
    store(pFile, before);
    // The answer is now Cancel, so an unexpected question would show in the result as well as in
    // the count.
    asked = {false, 0};
    FUZZ_CHECK(fnSaveGra(pFile, settings, "R.C", szDir) == 0 && fnTakeDiagnostics(pFile).empty(),
               "the save works");
    FUZZ_CHECK(fuzz::readFile(fuzz::file("R.GRA")).size() == GRA_HEADER_SIZE + maskBytes(lLines),
               "the saved file has the format's size");
    // The masks are cleared before applying, so an apply that did nothing could not pass. The
    // other bits stay, because the file brings back only the masks.
    std::vector<WORD> cleared = before;
    for (WORD &w : cleared)
        w &= (WORD) ~(LI_MASKED | LI_SHOWN_MASKED);
    store(pFile, cleared);
    FUZZ_CHECK(fnApplyGra(pFile, "R.C", GraAsk{answer, &asked}, szDir) == 0 &&
                   asked.nQuestions == 0 && fnTakeDiagnostics(pFile).empty(),
               "a saved file fits its own lines");
    FUZZ_CHECK(infos(pFile) == before, "the masks come back as they were saved");
    return 0;
}
