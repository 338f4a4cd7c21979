// The PDF a printer DC writes: pages in the order they are finished, each page's content deflated
// on worker threads while the next one is drawn, the faces its text uses embedded as subsets at
// the end. Private to src/platform.
//
// A page's content draws in the printer's pixels, y downwards (the page opens with the matrix
// that takes them to points). Printed text goes out one string a run of characters: a face's
// printable ASCII is coded one byte a character, so that a printed line is its own text in the
// file and deflates like it; other glyphs go by their glyph ids.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PdfFace; // pdffont.h

class PdfDocument {
  public:
    // Writes to a descriptor of its own of the open file fd.
    PdfDocument(int fd, const std::string &szTitle);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // Starts a page of dWidth by dHeight points whose content the caller appends to content().
    void beginPage(double dWidth, double dHeight);
    std::string &content();
    // Hands the page to the compressing threads; false once the file could not be written.
    bool endPage();
    // The face's fonts, taken into the document on first use (the document keeps the face).
    PdfFace *keepFace(std::unique_ptr<PdfFace> pFace);
    PdfFace *findFace(const std::string &szKey) const;
    // The rest of the document, then every byte on the disk and the file closed; false on any
    // failure, error() then says why.
    bool finish();
    // The system's error of the first failure; 0 for none.
    int error() const;

    // For the faces: an object number to write later, and objects written now.
    int reserveObject();
    bool writeObject(int nObject, const std::string &szBody);
    bool writeStream(int nObject, const std::string &szDict, const std::string &data);

  private:
    struct State;
    std::unique_ptr<State> m_p;
};

// PDF numbers as the content needs them: integers plain, others to four places without
// trailing zeros.
void pdfNumber(std::string &out, double d);
// The numbers, each followed by a blank.
void pdfNumbers(std::string &out, std::initializer_list<double> numbers);
void pdfInteger(std::string &out, long long n);

} // namespace platform
