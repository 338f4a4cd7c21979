// Faces embedded in printed documents: their font program, cut down to the glyphs used by
// HarfBuzz's subsetter with the glyph ids kept, so that a page's codes never change; the widths
// the pages were laid out with; and the text each glyph stands for, for text extraction.
#include "platform/pdffont.h"
#include "platform/facefiles.h"
#include "platform/pdfwriter.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The tables a printed glyph needs, and those a reader looks at for the face's metrics and
// names. Shaping tables stay out: the pages hold glyphs already placed.
const char *const s_aszTables[] = {"head", "hhea", "hmtx", "maxp", "glyf", "loca", "cvt ", "fpgm",
                                   "prep", "gasp", "CFF ", "post", "OS/2", "name", "cmap"};

hb_tag_t tagOf(const char *sz) {
    return HB_TAG(sz[0], sz[1], sz[2], sz[3]);
}

// Qt gives a face's tables but not its file; HarfBuzz's face builder makes a font program of
// them that the subsetter can read whole.
hb_face_t *faceOfTables(const QRawFont &raw, bool *pbCff) {
    QByteArray glyf = raw.fontTable("glyf");
    QByteArray cff = raw.fontTable("CFF ");
    if (glyf.isEmpty() == cff.isEmpty() || raw.fontTable("head").size() < 54)
        return nullptr;
    *pbCff = !cff.isEmpty();
    hb_face_t *pBuilder = hb_face_builder_create();
    for (const char *szTag : s_aszTables) {
        QByteArray table = raw.fontTable(szTag);
        if (table.isEmpty())
            continue;
        hb_blob_t *pBlob = hb_blob_create(table.constData(), (unsigned)table.size(),
                                          HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(pBuilder, tagOf(szTag), pBlob);
        hb_blob_destroy(pBlob);
    }
    hb_blob_t *pProgram = hb_face_reference_blob(pBuilder);
    hb_face_destroy(pBuilder);
    hb_face_t *pFace = hb_face_create(pProgram, 0);
    hb_blob_destroy(pProgram);
    return pFace;
}

int16_t headValue(const QByteArray &head, int nOffset) {
    return (int16_t)(((unsigned char)head[nOffset] << 8) | (unsigned char)head[nOffset + 1]);
}

void hex4(std::string &out, unsigned n) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "<%04X>", n & 0xFFFF);
    out += sz;
}

// A subset's name begins with six capitals of its own, so that two documents' subsets of one
// face are never taken for each other.
std::string subsetTag(const std::vector<unsigned> &glyphs, const std::string &szKey) {
    unsigned long long h = 1469598103934665603ULL;
    auto mix = [&h](unsigned long long v) { h = (h ^ v) * 1099511628211ULL; };
    for (unsigned g : glyphs)
        mix(g);
    for (char c : szKey)
        mix((unsigned char)c);
    std::string sz;
    for (int i = 0; i < 6; i++, h /= 26)
        sz += (char)('A' + h % 26);
    return sz + "+";
}

std::string cmapHeader(const std::string &szName, bool bUnicode) {
    std::string sz = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
    if (bUnicode)
        sz += "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n";
    else
        sz += "/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> def\n";
    sz += "/CMapName /" + szName + " def\n/CMapType " + (bUnicode ? "2" : "1") + " def\n";
    return sz;
}

const char s_szCmapEnd[] =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// The standard glyph names of printable ASCII, from the space on.
// clang-format off
const char *const s_aszAsciiNames[95] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero",
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon",
    "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b",
    "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde"};
// clang-format on

std::string glyphName(int c) {
    return std::string("/") + s_aszAsciiNames[c - 0x20];
}

// The text of the byte-coded fonts, whose codes are the characters themselves; its object.
int writeAsciiText(PdfDocument *pDoc) {
    std::string szText = cmapHeader("Tallyquill-ASCII-UCS", true);
    szText += "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
              "1 beginbfrange\n<20> <7E> <0020>\nendbfrange\n";
    szText += s_szCmapEnd;
    int nText = pDoc->reserveObject();
    pDoc->writeStream(nText, "", szText);
    return nText;
}

// The program's glyph for each glyph of the laid-out face raw, by the characters they stand for
// (NO_GLYPH for a glyph the program has no character of); empty when any glyph's advance in
// the program is not the laid-out one, as in another design that shares the name.
std::vector<unsigned> sameAdvances(const QRawFont &raw, hb_face_t *pProgram) {
    QRawFont laidOut = raw;
    laidOut.setPixelSize(1000);
    hb_font_t *pFont = hb_font_create(pProgram);
    double dScale = 1000.0 / std::max(1u, hb_face_get_upem(pProgram));
    hb_set_t *pChars = hb_set_create();
    hb_face_collect_unicodes(pProgram, pChars);
    std::vector<unsigned> glyphOf;
    bool bSame = true;
    for (hb_codepoint_t u = HB_SET_VALUE_INVALID; bSame && hb_set_next(pChars, &u);) {
        hb_codepoint_t nProgram = 0;
        char32_t c = u;
        QString sz = QString::fromUcs4(&c, 1);
        quint32 aGlyph[2] = {};
        int n = 2;
        if (!hb_font_get_nominal_glyph(pFont, u, &nProgram) ||
            !laidOut.glyphIndexesForChars(sz.constData(), (int)sz.size(), aGlyph, &n) || n != 1 ||
            aGlyph[0] == 0)
            continue;
        QPointF advance;
        laidOut.advancesForGlyphIndexes(aGlyph, &advance, 1, QRawFont::UseDesignMetrics);
        // Type 1 widths are whole thousandths, as are the advances of a program of 1000 units.
        double dProgram = hb_font_get_glyph_h_advance(pFont, nProgram) * dScale;
        bSame = std::fabs(advance.x() - dProgram) < 0.5;
        if (glyphOf.size() <= aGlyph[0])
            glyphOf.resize(aGlyph[0] + 1, PdfFace::NO_GLYPH);
        glyphOf[aGlyph[0]] = nProgram;
    }
    hb_set_destroy(pChars);
    hb_font_destroy(pFont);
    if (!bSame || glyphOf.empty())
        return {};
    glyphOf[0] = 0;
    return glyphOf;
}

// The face's program, or NULL: its own, else one of the same face's TrueType or OpenType files
// whose advances are its own, with the program's glyph of each of its glyphs in *pGlyphOf.
hb_face_t *programOf(const QRawFont &raw, QRawFont *pProgram, bool *pbCff,
                     std::vector<unsigned> *pGlyphOf) {
    *pProgram = raw;
    if (hb_face_t *pFace = faceOfTables(raw, pbCff))
        return pFace;
    for (const std::string &szFile : outlineFilesOf(raw)) {
        QRawFont other(QString::fromStdString(szFile), raw.pixelSize());
        hb_face_t *pFace = other.isValid() ? faceOfTables(other, pbCff) : nullptr;
        if (!pFace)
            continue;
        *pGlyphOf = sameAdvances(raw, pFace);
        if (!pGlyphOf->empty()) {
            *pProgram = other;
            return pFace;
        }
        hb_face_destroy(pFace);
    }
    return nullptr;
}

} // namespace

void pdfPath(std::string &out, const QPainterPath &path, const QTransform &transform) {
    auto point = [&](const QPointF &pt) {
        QPointF mapped = transform.map(pt);
        pdfNumbers(out, {mapped.x(), mapped.y()});
    };
    for (int i = 0; i < path.elementCount(); i++) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.isMoveTo()) {
            point(e);
            out += "m\n";
        } else if (e.isLineTo()) {
            point(e);
            out += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out += "c\n";
            i += 2;
        }
    }
}

std::string PdfFace::keyOf(const QRawFont &raw) {
    return raw.familyName().toStdString() + '/' + raw.styleName().toStdString() + '/' +
           std::to_string(raw.weight()) + '/' + std::to_string((int)raw.style());
}

std::unique_ptr<PdfFace> PdfFace::make(const QRawFont &raw, int nNumber) {
    if (!raw.isValid())
        return nullptr;
    bool bCff = false;
    std::unique_ptr<PdfFace> p(new PdfFace);
    hb_face_t *pFace = programOf(raw, &p->m_raw, &bCff, &p->m_glyphOf);
    p->m_szKey = keyOf(raw);
    p->m_szAscii = "/A" + std::to_string(nNumber);
    p->m_bCff = bCff;
    if (pFace) {
        p->m_pFace = pFace;
        p->m_szGlyph = "/G" + std::to_string(nNumber);
        p->m_nUpem = std::max(1u, hb_face_get_upem(pFace));
        p->m_pFont = hb_font_create(pFace);
        p->m_used.assign(std::max(1u, hb_face_get_glyph_count(pFace)), false);
    } else {
        // Outlines without a program a PDF can embed (a Type 1 font): its printable ASCII
        // goes out as a Type 3 font drawn from the outlines, one em a thousand units.
        p->m_outlines = raw;
        p->m_outlines.setPixelSize(1000);
    }
    QString szAll;
    for (char16_t c = 0x20; c <= 0x7E; c++)
        szAll += QChar(c);
    int n = 95;
    quint32 aGlyphs[95] = {};
    if (!raw.glyphIndexesForChars(szAll.constData(), 95, aGlyphs, &n) || n != 95)
        std::memset(aGlyphs, 0, sizeof aGlyphs);
    if (!pFace)
        p->m_used.assign(*std::max_element(aGlyphs, aGlyphs + 95) + 1, false);
    p->m_used[0] = true; // the missing glyph every font program keeps
    double dFirst = -1;
    bool bEven = true;
    for (int i = 0; i < 95; i++) {
        unsigned g = p->glyphOf(aGlyphs[i]);
        p->m_aAscii[i] = g < p->m_used.size() ? g : 0;
        double d = p->advance(p->m_aAscii[i]);
        if (p->m_aAscii[i] == 0 || (i > 0 && d != dFirst))
            bEven = false;
        if (i == 0)
            dFirst = d;
    }
    p->m_dAsciiAdvance = bEven ? dFirst : -1;
    return p;
}

PdfFace::~PdfFace() {
    if (m_pFont)
        hb_font_destroy(m_pFont);
    if (m_pFace)
        hb_face_destroy(m_pFace);
}

double PdfFace::advance(unsigned nGlyph) const {
    if (!m_pFont) {
        quint32 g = nGlyph;
        QPointF advance;
        return m_outlines.advancesForGlyphIndexes(&g, &advance, 1) ? advance.x() : 0;
    }
    return hb_font_get_glyph_h_advance(m_pFont, nGlyph) * 1000.0 / m_nUpem;
}

unsigned PdfFace::glyphOf(unsigned nGlyph) const {
    if (m_glyphOf.empty())
        return nGlyph < m_used.size() ? nGlyph : NO_GLYPH;
    return nGlyph < m_glyphOf.size() ? m_glyphOf[nGlyph] : NO_GLYPH;
}

void PdfFace::useAscii(const char *sz, int nLen) {
    for (int i = 0; i < nLen; i++)
        m_used[asciiGlyph(sz[i])] = true;
}

void PdfFace::useGlyph(unsigned nGlyph, const QString &szText) {
    if (nGlyph >= m_used.size())
        return;
    m_used[nGlyph] = true;
    std::u16string &szFor = m_text[nGlyph];
    if (szFor.empty())
        szFor = szText.toStdU16String();
}

std::string PdfFace::postScriptName() const {
    char sz[128];
    unsigned nLen = sizeof sz;
    unsigned nGot = m_pFace ? hb_ot_name_get_utf8(m_pFace, HB_OT_NAME_ID_POSTSCRIPT_NAME,
                                                  HB_LANGUAGE_INVALID, &nLen, sz)
                            : 0;
    std::string szName = nGot ? std::string(sz, nLen) : m_raw.familyName().toStdString();
    std::string out;
    for (char c : szName)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            out += c;
    return out.empty() ? "Font" : out;
}

// The descriptor's dictionary, open for the font program's entry: the box, ascent and descent in
// thousandths of the size, which readers also go by to find the lines of a page's text.
std::string PdfFace::descriptor(const std::string &szName, const QRectF &bbox, double dAscent,
                                double dDescent) const {
    std::string sz = "<</Type /FontDescriptor /FontName /" + szName + " /Flags ";
    bool bItalic = m_raw.style() != QFont::StyleNormal;
    pdfInteger(sz, 1 | 4 | (bItalic ? 64 : 0)); // fixed pitch, symbolic, italic
    sz += " /FontBBox [";
    pdfNumbers(sz, {std::round(bbox.left()), std::round(bbox.top()), std::round(bbox.right()),
                    std::round(bbox.bottom())});
    sz += "] /ItalicAngle ";
    pdfInteger(sz, bItalic ? -12 : 0);
    sz += " /Ascent ";
    pdfNumber(sz, std::round(dAscent));
    sz += " /Descent ";
    pdfNumber(sz, std::round(dDescent));
    sz += " /CapHeight ";
    pdfNumber(sz, std::round(dAscent));
    return sz + " /StemV 80";
}

// The subset of the used glyphs, their ids kept; empty when the subsetter fails, and the font
// then goes without its program, which a reader replaces by a face of its own.
std::string PdfFace::fontProgram(const std::vector<unsigned> &glyphs) const {
    hb_subset_input_t *pInput = hb_subset_input_create_or_fail();
    if (!pInput)
        return std::string();
    hb_set_t *pGlyphs = hb_subset_input_glyph_set(pInput);
    for (unsigned g : glyphs)
        hb_set_add(pGlyphs, g);
    hb_subset_input_set_flags(pInput, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t *pSubset = hb_subset_or_fail(m_pFace, pInput);
    hb_subset_input_destroy(pInput);
    if (!pSubset)
        return std::string();
    hb_blob_t *pBlob = hb_face_reference_blob(pSubset);
    unsigned nLen = 0;
    const char *pData = hb_blob_get_data(pBlob, &nLen);
    std::string program(pData ? pData : "", pData ? nLen : 0);
    hb_blob_destroy(pBlob);
    hb_face_destroy(pSubset);
    return program;
}

void PdfFace::write(PdfDocument *pDoc, std::string *pszResources) {
    if (!m_pFace) {
        writeType3(pDoc, pszResources);
        return;
    }
    std::vector<unsigned> glyphs;
    for (unsigned g = 0; g < m_used.size(); g++)
        if (m_used[g])
            glyphs.push_back(g);
    std::string szName = subsetTag(glyphs, m_szKey) + postScriptName();

    int nProgram = pDoc->reserveObject();
    std::string program = fontProgram(glyphs);
    if (!program.empty()) {
        std::string szDict = m_bCff ? "/Subtype /OpenType" : "/Length1 ";
        if (!m_bCff)
            pdfInteger(szDict, (long long)program.size());
        pDoc->writeStream(nProgram, szDict, program);
    }

    QByteArray head = m_raw.fontTable("head");
    double dScale = 1000.0 / m_nUpem;
    hb_font_extents_t extents{};
    hb_font_get_h_extents(m_pFont, &extents);
    QRectF bbox;
    bbox.setCoords(headValue(head, 36) * dScale, headValue(head, 38) * dScale,
                   headValue(head, 40) * dScale, headValue(head, 42) * dScale);
    std::string szDesc =
        descriptor(szName, bbox, extents.ascender * dScale, extents.descender * dScale);
    if (!program.empty()) {
        szDesc += m_bCff ? " /FontFile3 " : " /FontFile2 ";
        pdfInteger(szDesc, nProgram);
        szDesc += " 0 R";
    }
    int nDesc = pDoc->reserveObject();
    pDoc->writeObject(nDesc, szDesc + ">>");

    // The widths the pages were laid out with, in runs of consecutive glyphs.
    std::string szWidths = "[";
    for (size_t i = 0; i < glyphs.size();) {
        size_t j = i;
        pdfInteger(szWidths, glyphs[i]);
        szWidths += " [";
        for (; j < glyphs.size() && glyphs[j] == glyphs[i] + (j - i); j++) {
            pdfNumber(szWidths, advance(glyphs[j]));
            szWidths += ' ';
        }
        szWidths += "] ";
        i = j;
    }
    szWidths += "]";
    int nCid = pDoc->reserveObject();
    std::string szCid = std::string("<</Type /Font /Subtype ") +
                        (m_bCff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" + szName +
                        " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement "
                        "0>> /FontDescriptor ";
    pdfInteger(szCid, nDesc);
    szCid += " 0 R /W " + szWidths;
    if (!m_bCff)
        szCid += " /CIDToGIDMap /Identity";
    pDoc->writeObject(nCid, szCid + ">>");

    // The byte-coded font: each printable ASCII byte is the CID, and so the glyph, of its
    // character.
    std::string szCmapName = "Tallyquill-ASCII-" + m_szAscii.substr(2);
    std::string szEncoding = cmapHeader(szCmapName, false);
    szEncoding += "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n95 begincidchar\n";
    for (int c = 0x20; c <= 0x7E; c++) {
        char sz[24];
        std::snprintf(sz, sizeof sz, "<%02X> %u\n", c, m_aAscii[c - 0x20]);
        szEncoding += sz;
    }
    szEncoding += std::string("endcidchar\n") + s_szCmapEnd;
    int nEncoding = pDoc->reserveObject();
    pDoc->writeStream(nEncoding,
                      "/Type /CMap /CMapName /" + szCmapName +
                          " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>",
                      szEncoding);
    int nAsciiText = writeAsciiText(pDoc);

    std::string szGlyphText = cmapHeader("Tallyquill-Glyph-UCS", true);
    szGlyphText += "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = m_text.begin();
    while (it != m_text.end()) {
        std::string szBlock;
        int n = 0;
        for (; it != m_text.end() && n < 100; ++it) {
            if (it->second.empty())
                continue;
            hex4(szBlock, it->first);
            szBlock += " <";
            for (char16_t c : it->second) {
                char sz[8];
                std::snprintf(sz, sizeof sz, "%04X", (unsigned)c);
                szBlock += sz;
            }
            szBlock += ">\n";
            n++;
        }
        if (n > 0)
            szGlyphText += std::to_string(n) + " beginbfchar\n" + szBlock + "endbfchar\n";
    }
    szGlyphText += s_szCmapEnd;
    int nGlyphText = pDoc->reserveObject();
    pDoc->writeStream(nGlyphText, "", szGlyphText);

    auto type0 = [&](const std::string &szEncodingRef, int nText) {
        int nFont = pDoc->reserveObject();
        std::string sz = "<</Type /Font /Subtype /Type0 /BaseFont /" + szName + " /Encoding " +
                         szEncodingRef + " /DescendantFonts [";
        pdfInteger(sz, nCid);
        sz += " 0 R] /ToUnicode ";
        pdfInteger(sz, nText);
        pDoc->writeObject(nFont, sz + " 0 R>>");
        return nFont;
    };
    std::string szEncodingRef;
    pdfInteger(szEncodingRef, nEncoding);
    int nAscii = type0(szEncodingRef + " 0 R", nAsciiText);
    int nGlyph = type0("/Identity-H", nGlyphText);
    *pszResources += m_szAscii + ' ';
    pdfInteger(*pszResources, nAscii);
    *pszResources += " 0 R " + m_szGlyph + ' ';
    pdfInteger(*pszResources, nGlyph);
    *pszResources += " 0 R ";
}

// The codes of the Type 3 font that printable ASCII leaves free, in the order glyphs get them.
unsigned char PdfFace::extraCode(size_t i) {
    return (unsigned char)(i < 128 ? 0x80 + i : i < 160 ? i - 128 : 0x7F);
}

bool PdfFace::type3Code(unsigned nGlyph, const QString &szText, unsigned char *pCode) {
    // The missing glyph stands for any character the face has not; it stays without text.
    if (m_pFace || !m_szGlyph.empty() || nGlyph == 0)
        return false;
    for (int c = 0x20; c <= 0x7E; c++)
        if (m_aAscii[c - 0x20] == nGlyph && nGlyph != 0) {
            m_used[nGlyph] = true;
            *pCode = (unsigned char)c;
            return true;
        }
    auto it = std::find(m_extra.begin(), m_extra.end(), nGlyph);
    if (it == m_extra.end()) {
        if (m_extra.size() >= EXTRA_CODES)
            return false;
        m_extra.push_back(nGlyph);
        m_text[nGlyph] = szText.toStdU16String();
        it = m_extra.end() - 1;
    }
    *pCode = extraCode((size_t)(it - m_extra.begin()));
    return true;
}

// The glyphs drawn: each glyph's outline filled in the text's colour, printable ASCII under its
// standard name and code, the others under codes ASCII leaves free. Text extraction sizes a
// Type 3 font's lines by the width of its "m" and by its descriptor's ascent and descent;
// without them a page's lines came out a fifth taller and pdftotext found one blank line fewer
// above the page number.
void PdfFace::writeType3(PdfDocument *pDoc, std::string *pszResources) {
    unsigned aGlyph[256];
    bool aShown[256] = {};
    std::string aszName[256];
    for (int c = 0x20; c <= 0x7E; c++) {
        aGlyph[c] = m_aAscii[c - 0x20];
        aShown[c] = true; // its width stays, whether drawn or not
        aszName[c] = glyphName(c);
    }
    for (size_t i = 0; i < m_extra.size(); i++) {
        unsigned char c = extraCode(i);
        aGlyph[c] = m_extra[i];
        aShown[c] = true;
        aszName[c] = "/g" + std::to_string(m_extra[i]);
    }
    int nFirst = 0, nLast = 255;
    while (!aShown[nFirst])
        nFirst++;
    while (!aShown[nLast])
        nLast--;
    std::string szProcs, szWidths, szDifferences;
    std::vector<std::string> texts; // the ToUnicode entries of the codes past ASCII
    QRectF bbox;
    for (int c = nFirst; c <= nLast; c++) {
        unsigned g = aGlyph[c];
        pdfNumber(szWidths, aShown[c] ? advance(g) : 0);
        szWidths += ' ';
        if (!aShown[c])
            continue;
        if (c == nFirst || !aShown[c - 1]) {
            if (!szDifferences.empty())
                szDifferences += ' ';
            pdfInteger(szDifferences, c);
            szDifferences += ' ';
        }
        szDifferences += aszName[c];
        bool bExtra = c < 0x20 || c > 0x7E;
        if (bExtra && !m_text[g].empty()) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "<%02X> <", c);
            std::string szEntry = sz;
            for (char16_t u : m_text[g]) {
                std::snprintf(sz, sizeof sz, "%04X", (unsigned)u);
                szEntry += sz;
            }
            texts.push_back(szEntry + ">\n");
        }
        if (!bExtra && !m_used[g])
            continue;
        // Glyph space runs upwards.
        QPainterPath path = QTransform(1, 0, 0, -1, 0, 0).map(m_outlines.pathForGlyph(g));
        QRectF box = path.boundingRect();
        bbox = bbox.united(box);
        // d1: a shape alone, shown in the colour of the text.
        std::string szProc;
        pdfNumbers(szProc, {advance(g), 0, std::floor(box.left()), std::floor(box.top()),
                            std::ceil(box.right()), std::ceil(box.bottom())});
        szProc += "d1\n";
        pdfPath(szProc, path, QTransform());
        szProc += "f\n";
        int nProc = pDoc->reserveObject();
        pDoc->writeStream(nProc, "", szProc);
        szProcs += aszName[c] + ' ';
        pdfInteger(szProcs, nProc);
        szProcs += " 0 R ";
    }
    bbox.setCoords(std::floor(bbox.left()), std::floor(bbox.top()), std::ceil(bbox.right()),
                   std::ceil(bbox.bottom()));
    int nDesc = pDoc->reserveObject();
    pDoc->writeObject(nDesc, descriptor(subsetTag({}, m_szKey) + postScriptName(), bbox,
                                        m_outlines.ascent(), -m_outlines.descent()) +
                                 ">>");
    int nText = 0;
    if (texts.empty()) {
        nText = writeAsciiText(pDoc);
    } else {
        // The glyphs past ASCII stand for the text they were drawn for, a hundred to a block.
        std::string szCmap = cmapHeader("Tallyquill-Type3-UCS", true);
        szCmap += "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                  "1 beginbfrange\n<20> <7E> <0020>\nendbfrange\n";
        for (size_t i = 0; i < texts.size(); i += 100) {
            size_t nEnd = std::min(texts.size(), i + 100);
            szCmap += std::to_string(nEnd - i) + " beginbfchar\n";
            for (size_t k = i; k < nEnd; k++)
                szCmap += texts[k];
            szCmap += "endbfchar\n";
        }
        szCmap += s_szCmapEnd;
        nText = pDoc->reserveObject();
        pDoc->writeStream(nText, "", szCmap);
    }
    int nFont = pDoc->reserveObject();
    std::string sz = "<</Type /Font /Subtype /Type3 /FontBBox [";
    pdfNumbers(sz, {bbox.left(), bbox.top(), bbox.right(), bbox.bottom()});
    sz += "] /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar ";
    pdfInteger(sz, nFirst);
    sz += " /LastChar ";
    pdfInteger(sz, nLast);
    sz += " /Widths [" + szWidths + "] /Encoding <</Type /Encoding /Differences [" +
          szDifferences + "]>> /CharProcs <<" + szProcs + ">> /Resources <<>> /FontDescriptor ";
    pdfInteger(sz, nDesc);
    sz += " 0 R /ToUnicode ";
    pdfInteger(sz, nText);
    pDoc->writeObject(nFont, sz + " 0 R>>");
    *pszResources += m_szAscii + ' ';
    pdfInteger(*pszResources, nFont);
    *pszResources += " 0 R ";
}

} // namespace platform
