// A face a printed document embeds: the glyphs its pages use, as a subset of the font program
// (HarfBuzz's subsetter), under two fonts, one coded a byte a character for printable ASCII and
// one by glyph id for everything else. Private to src/platform.
#pragma once

#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace platform {

class PdfDocument;

// The path's construction operators (m, l, c) through the transform, to be filled or clipped.
void pdfPath(std::string &out, const QPainterPath &path, const QTransform &transform);

class PdfFace {
  public:
    // The face of raw. When its program is neither TrueType nor CFF outlines (a Type 1 font,
    // say), which a PDF cannot carry as an embedded TrueType or OpenType font, the face's
    // program comes from a TrueType or OpenType file of the same face whose advances are raw's;
    // without one its printable ASCII is drawn from the outlines.
    static std::unique_ptr<PdfFace> make(const QRawFont &raw, int nNumber);
    // What tells faces apart, whatever their size.
    static std::string keyOf(const QRawFont &raw);
    ~PdfFace();

    const std::string &key() const { return m_szKey; }
    // The resource names of its two fonts ("/A0", "/G0"); a face drawn from its outlines has
    // the first alone.
    const std::string &asciiFont() const { return m_szAscii; }
    const std::string &glyphFont() const { return m_szGlyph; }
    // The glyph of printable ASCII c (0x20 to 0x7E); 0 when the face has none.
    unsigned asciiGlyph(char c) const { return m_aAscii[(unsigned char)c - 0x20]; }
    // The advance every printable ASCII glyph has, in thousandths of the size; -1 when they
    // differ or one is missing.
    double asciiAdvance() const { return m_dAsciiAdvance; }
    // The glyph's advance in thousandths of the size.
    double advance(unsigned nGlyph) const;
    // The embedded font's glyph for glyph nGlyph of the face the page was laid out with (their
    // ids differ where the program came from another file); NO_GLYPH when it has none.
    static constexpr unsigned NO_GLYPH = 0xFFFFFFFF;
    unsigned glyphOf(unsigned nGlyph) const;
    // A face drawn from its outlines: the code that shows glyph nGlyph in its font, standing
    // for szText; false when the font has no code left for it or the face has a program.
    bool type3Code(unsigned nGlyph, const QString &szText, unsigned char *pCode);
    // Marks a line's printable ASCII as drawn.
    void useAscii(const char *sz, int nLen);
    // Marks the glyph as drawn for szText (what text extraction reads for it).
    void useGlyph(unsigned nGlyph, const QString &szText);
    // The fonts' objects, and their entries for the document's font resources.
    void write(PdfDocument *pDoc, std::string *pszResources);

  private:
    PdfFace() = default;
    std::string m_szKey;
    std::string m_szAscii, m_szGlyph;
    QRawFont m_raw; // the face whose program is embedded
    QRawFont m_outlines; // without a program to embed: the face at a thousand pixels an em
    hb_face_t *m_pFace = nullptr;
    hb_font_t *m_pFont = nullptr;
    unsigned m_nUpem = 1000;
    bool m_bCff = false;
    unsigned m_aAscii[95] = {};
    double m_dAsciiAdvance = -1;
    std::vector<bool> m_used;                 // by glyph id
    // The program's glyph of each glyph of the face laid out; empty: the same ids.
    std::vector<unsigned> m_glyphOf;
    std::map<unsigned, std::u16string> m_text; // what the glyph-id font's glyphs stand for
    // Drawn from the outlines: the glyphs past printable ASCII, by the order of their codes.
    static constexpr size_t EXTRA_CODES = 161;
    std::vector<unsigned> m_extra;
    static unsigned char extraCode(size_t i);

    std::string fontProgram(const std::vector<unsigned> &glyphs) const;
    std::string postScriptName() const;
    std::string descriptor(const std::string &szName, const QRectF &bbox, double dAscent,
                           double dDescent) const;
    void writeType3(PdfDocument *pDoc, std::string *pszResources);
};

} // namespace platform
