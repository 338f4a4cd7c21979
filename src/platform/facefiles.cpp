// A face's files as fontconfig lists them. Qt's font database tells a face's family and style but
// not its file, so the face's own entry is found again by those, and its kin by the entry's
// exact weight, slant and width.
#include "platform/facefiles.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct FaceFile {
    std::string szFile;
    std::vector<std::string> styles; // the style names, in each of the file's languages
    int nIndex = 0;                  // the face within the file
    int nWeight = FC_WEIGHT_REGULAR;
    int nSlant = FC_SLANT_ROMAN;
    int nWidth = FC_WIDTH_NORMAL;
    bool bOutlines = false; // TrueType or CFF outlines, which a PDF can embed

    bool hasStyle(const std::string &sz) const {
        return std::find(styles.begin(), styles.end(), sz) != styles.end();
    }
};

int fcInteger(FcPattern *pFont, const char *szObject, int nDefault) {
    int n = nDefault;
    return FcPatternGetInteger(pFont, szObject, 0, &n) == FcResultMatch ? n : nDefault;
}

std::vector<FaceFile> familyFiles(const std::string &szFamily) {
    std::vector<FaceFile> files;
    FcPattern *pPattern = FcPatternCreate();
    FcObjectSet *pObjects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT,
                                             FC_WIDTH, FC_FONTFORMAT, (char *)nullptr);
    FcFontSet *pSet = nullptr;
    if (pPattern && pObjects &&
        FcPatternAddString(pPattern, FC_FAMILY, (const FcChar8 *)szFamily.c_str()))
        pSet = FcFontList(nullptr, pPattern, pObjects);
    for (int i = 0; pSet && i < pSet->nfont; i++) {
        FcPattern *pFont = pSet->fonts[i];
        FcChar8 *szFile = nullptr, *szFormat = nullptr, *szStyle = nullptr;
        if (FcPatternGetString(pFont, FC_FILE, 0, &szFile) != FcResultMatch)
            continue;
        FaceFile f;
        f.szFile = (const char *)szFile;
        for (int n = 0; FcPatternGetString(pFont, FC_STYLE, n, &szStyle) == FcResultMatch; n++)
            f.styles.push_back((const char *)szStyle);
        f.nIndex = fcInteger(pFont, FC_INDEX, 0);
        f.nWeight = fcInteger(pFont, FC_WEIGHT, FC_WEIGHT_REGULAR);
        f.nSlant = fcInteger(pFont, FC_SLANT, FC_SLANT_ROMAN);
        f.nWidth = fcInteger(pFont, FC_WIDTH, FC_WIDTH_NORMAL);
        if (FcPatternGetString(pFont, FC_FONTFORMAT, 0, &szFormat) == FcResultMatch) {
            std::string szKind = (const char *)szFormat;
            f.bOutlines = szKind == "TrueType" || szKind == "CFF";
        }
        files.push_back(f);
    }
    if (pSet)
        FcFontSetDestroy(pSet);
    if (pObjects)
        FcObjectSetDestroy(pObjects);
    if (pPattern)
        FcPatternDestroy(pPattern);
    return files;
}

int slantOf(QFont::Style style) {
    return style == QFont::StyleItalic    ? FC_SLANT_ITALIC
           : style == QFont::StyleOblique ? FC_SLANT_OBLIQUE
                                          : FC_SLANT_ROMAN;
}

} // namespace

std::vector<std::string> outlineFilesOf(const QRawFont &raw) {
    std::vector<FaceFile> files = familyFiles(raw.familyName().toStdString());
    std::string szStyle = raw.styleName().toStdString();
    int nSlant = slantOf(raw.style());
    // Qt's weights are OpenType's; its own mapping from fontconfig's is in steps, so the file
    // is the one of the nearest weight.
    double dWeight = FcWeightFromOpenTypeDouble(raw.weight());
    const FaceFile *pOwn = nullptr;
    auto nearer = [&](const FaceFile &a, const FaceFile &b) {
        double da = std::fabs(a.nWeight - dWeight), db = std::fabs(b.nWeight - dWeight);
        return da != db ? da < db : a.hasStyle(szStyle) && !b.hasStyle(szStyle);
    };
    for (const FaceFile &f : files)
        if (!f.bOutlines && f.nSlant == nSlant && (!pOwn || nearer(f, *pOwn)))
            pOwn = &f;
    if (!pOwn)
        return {};
    std::vector<const FaceFile *> kin;
    for (const FaceFile &f : files)
        // A face in a collection past the first is one QRawFont cannot load from its file.
        if (f.bOutlines && f.nIndex == 0 && f.nWeight == pOwn->nWeight &&
            f.nSlant == pOwn->nSlant && f.nWidth == pOwn->nWidth)
            kin.push_back(&f);
    std::sort(kin.begin(), kin.end(), [&](const FaceFile *a, const FaceFile *b) {
        if (a->hasStyle(szStyle) != b->hasStyle(szStyle))
            return a->hasStyle(szStyle);
        return a->szFile < b->szFile;
    });
    std::vector<std::string> out;
    for (const FaceFile *f : kin)
        out.push_back(f->szFile);
    return out;
}

} // namespace platform
