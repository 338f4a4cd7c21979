// The program's resource tables: menus, dialog templates, icons and bitmaps, found by name.
#include "platform/resources.h"

#include <strings.h>
#include <vector>

namespace platform {

namespace {

// Menus and dialogs are kept as pointers into the caller's arrays, which must therefore stay in
// place for as long as lookups run. Icons and bitmaps are copied entry by entry.
struct Resources {
    std::vector<const MENURES *> menus;
    std::vector<const DLGRES *> dialogs;
    std::vector<IMAGERES> icons;
    std::vector<IMAGERES> bitmaps;
};

// Made on first use and never deleted, so tables can be added or searched even while static
// objects are being built or destroyed.
Resources &res() {
    static Resources *p = new Resources;
    return *p;
}

// Case is ignored, and an entry stored without a name matches nothing.
bool matches(const char *szStored, const std::string &szWanted) {
    return szStored && strcasecmp(szStored, szWanted.c_str()) == 0;
}

// The first match wins, so an earlier duplicate hides later ones. The result points into the
// vector, so it holds only until another image of that kind is added.
const IMAGERES *findImage(const std::vector<IMAGERES> &v, const char *szName) {
    std::string szWanted = resourceName(szName);
    for (const IMAGERES &r : v)
        if (matches(r.szName, szWanted))
            return &r;
    return nullptr;
}

} // namespace

std::string resourceName(const char *szName) {
    if (!szName)
        return std::string();
    // This test must come before the value is read as text: a numeric name is no address.
    // MAKEINTRESOURCE(7) gives "#7".
    if (IS_INTRESOURCE(szName))
        return "#" + std::to_string((unsigned)(uintptr_t)szName);
    return szName;
}

const MENURES *findMenuResource(const char *szName) {
    std::string szWanted = resourceName(szName);
    for (const MENURES *p : res().menus)
        if (matches(p->szName, szWanted))
            return p;
    return nullptr;
}

const DLGRES *findDialogResource(const char *szName) {
    std::string szWanted = resourceName(szName);
    for (const DLGRES *p : res().dialogs)
        if (matches(p->szName, szWanted))
            return p;
    return nullptr;
}

const IMAGERES *findIconResource(const char *szName) {
    return findImage(res().icons, szName);
}

const IMAGERES *findBitmapResource(const char *szName) {
    return findImage(res().bitmaps, szName);
}

} // namespace platform

using namespace platform;

void PlatformAddMenus(const MENURES *pMenus, int nCount) {
    for (int i = 0; pMenus && i < nCount; i++)
        res().menus.push_back(&pMenus[i]);
}

void PlatformAddDialogs(const DLGRES *pDialogs, int nCount) {
    for (int i = 0; pDialogs && i < nCount; i++)
        res().dialogs.push_back(&pDialogs[i]);
}

void PlatformAddIcons(const IMAGERES *pIcons, int nCount) {
    for (int i = 0; pIcons && i < nCount; i++)
        res().icons.push_back(pIcons[i]);
}

void PlatformAddBitmaps(const IMAGERES *pBitmaps, int nCount) {
    for (int i = 0; pBitmaps && i < nCount; i++)
        res().bitmaps.push_back(pBitmaps[i]);
}
