// Menus: the records, the AMenu-style resources, the Qt menu bar that shows a window's menu,
// and each window's system menu, whose Close item decides whether close requests get through.
#include "platform/resources.h"
#include "platform/widgets.h"

#include <QMenu>

#include <cstring>
#include <unordered_set>

// Keeps menus as trees of heap records and shows them through Qt. A handle is a plain pointer to a
// record, and a set of live handles decides whether it may be followed. The menu calls change only
// the records; Qt menus are built from them, and each popup is filled again just before it shows,
// after the window procedure has had its chance to change items. A chosen item comes back to the
// window as a posted WM_COMMAND or WM_SYSCOMMAND. A submenu belongs to the menu holding it and is
// destroyed with it.
struct MENU {
    struct Item {
        UINT uFlags;
        UINT uId;
        std::string szText;
        HMENU hSub;
    };
    std::vector<Item> items;
    bool bPopup = false;
};

namespace platform {

namespace {

// Allocated once and never deleted, so menus can still be looked up while other static objects are
// being destroyed at exit.
std::unordered_set<HMENU> &menus() {
    static std::unordered_set<HMENU> *p = new std::unordered_set<HMENU>;
    return *p;
}

// Looks up the pointer's value without following it, so a handle whose menu is gone can be asked
// about. Test a handle here before dereferencing it.
bool isLiveMenu(HMENU h) {
    return h && menus().count(h) != 0;
}

HMENU newMenu(bool bPopup) {
    HMENU h = new MENU;
    h->bPopup = bPopup;
    menus().insert(h);
    return h;
}

// The item uPosition names, and the menu that holds it.
MENU::Item *findItem(HMENU hMenu, UINT uPosition, UINT uFlags, HMENU *phOwner = nullptr,
                     int *pnIndex = nullptr) {
    // The result points into the item vector of the owning menu, so inserting or erasing there
    // invalidates it. When nothing is found, phOwner and pnIndex are left as the caller set them.
    if (!isLiveMenu(hMenu))
        return nullptr;
    if (uFlags & MF_BYPOSITION) {
        // The position is unsigned, so a caller's -1 becomes a huge number and fails here as well.
        // A position counts in this menu alone and never reaches into submenus.
        if (uPosition >= hMenu->items.size())
            return nullptr;
        if (phOwner)
            *phOwner = hMenu;
        if (pnIndex)
            *pnIndex = (int)uPosition;
        return &hMenu->items[uPosition];
    }
    for (size_t i = 0; i < hMenu->items.size(); i++) {
        MENU::Item &item = hMenu->items[i];
        // By command the search goes depth first and the first match wins. An entry that opens a
        // submenu is searched through but is never itself the match, so such an entry can be
        // reached only by position.
        if (item.hSub) {
            MENU::Item *p = findItem(item.hSub, uPosition, uFlags, phOwner, pnIndex);
            if (p)
                return p;
        } else if (item.uId == uPosition && !(item.uFlags & MF_SEPARATOR)) {
            if (phOwner)
                *phOwner = hMenu;
            if (pnIndex)
                *pnIndex = (int)i;
            return &item;
        }
    }
    return nullptr;
}

// MF_BYPOSITION and MF_END describe the call or the resource table, not the item, and are not
// stored. A popup whose handle is not live becomes an ordinary item with id 0; MF_POPUP is
// therefore stored only together with a submenu.
MENU::Item makeItem(UINT uFlags, UINT_PTR uIdNewItem, const char *szNewItem) {
    MENU::Item item{uFlags & ~(MF_BYPOSITION | MF_END), 0, szNewItem ? szNewItem : "", nullptr};
    if (uFlags & MF_POPUP)
        item.hSub = isLiveMenu((HMENU)uIdNewItem) ? (HMENU)uIdNewItem : nullptr;
    else
        item.uId = (UINT)uIdNewItem;
    if (!item.hSub)
        item.uFlags &= ~MF_POPUP;
    return item;
}

// Turns a flat table into a tree: all levels share the cursor *pi, and a level ends with its
// MF_END entry or with the table. For File(popup), Open, Exit(end), Help(popup, end), About(end),
// the top level reads File, a nested call takes Open and Exit, the top level goes on with Help,
// and another nested call takes About.
HMENU buildLevel(const MENUITEMRES *pItems, int nItems, int *pi, bool bPopup) {
    HMENU hMenu = newMenu(bPopup);
    while (*pi < nItems) {
        const MENUITEMRES &res = pItems[(*pi)++];
        if (res.uFlags & MF_POPUP) {
            // The submenu must be complete and registered before it is appended, because makeItem
            // accepts only a live handle.
            HMENU hSub = buildLevel(pItems, nItems, pi, true);
            AppendMenu(hMenu, res.uFlags & ~MF_END, (UINT_PTR)hSub, res.szText);
        } else
            AppendMenu(hMenu, res.uFlags & ~MF_END, res.uId, res.szText);
        // res is still this level's own entry, not the last one read by the nested call. A popup
        // marked MF_END thus ends this level only after its children have been taken.
        if (res.uFlags & MF_END)
            break;
    }
    return hMenu;
}

// Declared ahead because filling a menu connects its submenus, and a connected submenu is filled
// again when it opens.
void fillQMenu(QMenu *pMenu, HMENU hMenu, HWND hwnd, UINT uCommand);

void connectPopup(QMenu *pMenu, HMENU hMenu, HWND hwnd, UINT uCommand, int nPos) {
    QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [pMenu, hMenu, hwnd, uCommand, nPos] {
        // The Qt menu can outlast both the window and the record it was made from, so both are
        // checked when it opens.
        if (!isLive(hwnd) || !isLiveMenu(hMenu))
            return;
        bool bSystem = uCommand == WM_SYSCOMMAND;
        // The low word of lParam is the popup's position in its parent and the high word tells a
        // system menu. The call is made directly, so what the procedure changes is already in the
        // records when the menu is refilled on the next line.
        callProc(hwnd, WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(nPos, bSystem));
        fillQMenu(pMenu, hMenu, hwnd, uCommand);
    });
}

QAction *makeAction(QObject *pParent, const MENU::Item &item, HWND hwnd, UINT uCommand) {
    QAction *pAction = new QAction(QString::fromLatin1(item.szText.c_str()), pParent);
    pAction->setEnabled(!(item.uFlags & (MF_GRAYED | MF_DISABLED)));
    if (item.uFlags & MF_CHECKED) {
        pAction->setCheckable(true);
        pAction->setChecked(true);
    }
    // The id is copied because the item may have moved or gone by the time the action fires.
    UINT uId = item.uId;
    // The command is posted, not sent, so the window procedure does not run inside Qt's handling
    // of the menu.
    QObject::connect(pAction, &QAction::triggered, pAction, [hwnd, uId, uCommand] {
        if (isLive(hwnd))
            PostMessage(hwnd, uCommand, uId, 0);
    });
    return pAction;
}

void fillQMenu(QMenu *pMenu, HMENU hMenu, HWND hwnd, UINT uCommand) {
    pMenu->clear();
    int nPos = 0;
    // Positions count separators too, so that the number given to connectPopup agrees with what
    // MF_BYPOSITION means.
    for (const MENU::Item &item : hMenu->items) {
        if (item.uFlags & MF_SEPARATOR)
            pMenu->addSeparator();
        else if (item.hSub) {
            QMenu *pSub = pMenu->addMenu(QString::fromLatin1(item.szText.c_str()));
            pSub->setEnabled(!(item.uFlags & (MF_GRAYED | MF_DISABLED)));
            fillQMenu(pSub, item.hSub, hwnd, uCommand);
            connectPopup(pSub, item.hSub, hwnd, uCommand, nPos);
        } else
            pMenu->addAction(makeAction(pMenu, item, hwnd, uCommand));
        nPos++;
    }
}

void addStandardItem(HMENU hMenu, const char *szText, UINT uId, bool bGrayed) {
    AppendMenu(hMenu, bGrayed ? MF_GRAYED : MF_STRING, uId, szText);
}

// Items are grayed by the window's style at the moment the menu is built. A dialog gets only Move
// and Close.
HMENU standardSystemMenu(HWND hwnd) {
    HMENU hMenu = newMenu(true);
    DWORD s = hwnd->dwStyle;
    if (hwnd->pClass->nControl == CONTROL_DIALOG) {
        addStandardItem(hMenu, "&Move", SC_MOVE, false);
        addStandardItem(hMenu, "&Close", SC_CLOSE, false);
        return hMenu;
    }
    addStandardItem(hMenu, "&Restore", SC_RESTORE, !(s & WS_MINIMIZE));
    addStandardItem(hMenu, "&Move", SC_MOVE, false);
    addStandardItem(hMenu, "&Size", SC_SIZE, !(s & WS_THICKFRAME));
    addStandardItem(hMenu, "Mi&nimize", SC_MINIMIZE, !(s & WS_MINIMIZEBOX));
    addStandardItem(hMenu, "Ma&ximize", SC_MAXIMIZE, !(s & WS_MAXIMIZEBOX));
    AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
    addStandardItem(hMenu, "&Close\tAlt+F4", SC_CLOSE, false);
    return hMenu;
}

} // namespace

void buildMenuBar(HWND hwnd) {
    FrameWidget *pFrame = hwnd->pFrame;
    if (!pFrame)
        return;
    // With no live menu the bar itself is removed, not just emptied.
    if (!isLiveMenu(hwnd->hMenu)) {
        delete pFrame->m_pMenuBar;
        pFrame->m_pMenuBar = nullptr;
        return;
    }
    if (!pFrame->m_pMenuBar) {
        pFrame->m_pMenuBar = new QMenuBar(pFrame);
        // Keeps the bar inside the frame even on desktops that would move it to a shared bar of
        // their own.
        pFrame->m_pMenuBar->setNativeMenuBar(false);
        // A child widget added to a parent that is already visible stays hidden until it is shown.
        pFrame->m_pMenuBar->show();
    }
    QMenuBar *pBar = pFrame->m_pMenuBar;
    pBar->clear();
    int nPos = 0;
    for (const MENU::Item &item : hwnd->hMenu->items) {
        if (item.hSub) {
            QMenu *pMenu = pBar->addMenu(QString::fromLatin1(item.szText.c_str()));
            pMenu->setEnabled(!(item.uFlags & (MF_GRAYED | MF_DISABLED)));
            fillQMenu(pMenu, item.hSub, hwnd, WM_COMMAND);
            HMENU hBar = hwnd->hMenu;
            // Connected before connectPopup because Qt runs slots in the order of connection: the
            // window gets WM_INITMENU first, then WM_INITMENUPOPUP.
            QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [hwnd, hBar] {
                if (isLive(hwnd))
                    callProc(hwnd, WM_INITMENU, (WPARAM)hBar, 0);
            });
            connectPopup(pMenu, item.hSub, hwnd, WM_COMMAND, nPos);
        } else if (!(item.uFlags & MF_SEPARATOR))
            pBar->addAction(makeAction(pBar, item, hwnd, WM_COMMAND));
        nPos++;
    }
}

void destroyMenuOf(HWND hwnd) {
    if (isLiveMenu(hwnd->hMenu))
        DestroyMenu(hwnd->hMenu);
    if (isLiveMenu(hwnd->hSysMenu))
        DestroyMenu(hwnd->hSysMenu);
    // DestroyMenu clears the handles it destroys; this also covers one that was no longer live.
    hwnd->hMenu = nullptr;
    hwnd->hSysMenu = nullptr;
}

bool closeAllowed(HWND hwnd) {
    if (!isLive(hwnd))
        return false;
    // The system menu is made on first request, so a window without one has had no chance to
    // disable Close. Once it exists, a Close item that is missing, grayed or disabled refuses the
    // request.
    if (!isLiveMenu(hwnd->hSysMenu))
        return true;
    MENU::Item *pItem = findItem(hwnd->hSysMenu, SC_CLOSE, MF_BYCOMMAND);
    return pItem && !(pItem->uFlags & (MF_GRAYED | MF_DISABLED));
}

void showSystemMenu(HWND hwnd) {
    hwnd = topLevelOf(hwnd);
    if (!isLive(hwnd) || !hwnd->pFrame || !desktop().showsPopups())
        return;
    HMENU hMenu = GetSystemMenu(hwnd, FALSE);
    QMenu *pMenu = new QMenu(hwnd->pFrame);
    // popup() returns at once, so the menu has to delete itself when it closes.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    // Sent before filling, so that items the procedure grays or adds already appear in this
    // showing.
    callProc(hwnd, WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(0, TRUE));
    fillQMenu(pMenu, hMenu, hwnd, WM_SYSCOMMAND);
    pMenu->popup(hwnd->pFrame->mapToGlobal(QPoint(0, 0)));
}

} // namespace platform

using namespace platform;

HMENU LoadMenu(HINSTANCE, const char *szMenuName) {
    const MENURES *pRes = findMenuResource(szMenuName);
    if (!pRes)
        return nullptr;
    int i = 0;
    return buildLevel(pRes->pItems, pRes->nItems, &i, false);
}

HMENU CreateMenu() {
    return newMenu(false);
}

HMENU CreatePopupMenu() {
    return newMenu(true);
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!isLiveMenu(hMenu))
        return FALSE;
    // Submenus go first, while the items naming them still exist. Then the handle leaves the live
    // set and every window that uses it, and only after that is the record freed.
    for (MENU::Item &item : hMenu->items)
        if (item.hSub)
            DestroyMenu(item.hSub);
    menus().erase(hMenu);
    for (HWND w : allWindows()) {
        if (w->hMenu == hMenu)
            w->hMenu = nullptr;
        if (w->hSysMenu == hMenu)
            w->hSysMenu = nullptr;
    }
    delete hMenu;
    return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIdNewItem, const char *szNewItem) {
    if (!isLiveMenu(hMenu))
        return FALSE;
    hMenu->items.push_back(makeItem(uFlags, uIdNewItem, szNewItem));
    return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIdNewItem,
                const char *szNewItem) {
    if (!isLiveMenu(hMenu))
        return FALSE;
    HMENU hOwner = hMenu;
    int nIndex = (int)hMenu->items.size();
    // A position at or past the end skips the search and keeps the defaults: with 3 items,
    // position 9 inserts at index 3. By command the new item goes in front of the match, in
    // whichever submenu holds it, and an unknown id fails.
    if (!(uFlags & MF_BYPOSITION) || uPosition < hMenu->items.size()) {
        if (!findItem(hMenu, uPosition, uFlags, &hOwner, &nIndex))
            return (uFlags & MF_BYPOSITION) ? AppendMenu(hMenu, uFlags, uIdNewItem, szNewItem)
                                            : FALSE;
    }
    hOwner->items.insert(hOwner->items.begin() + nIndex, makeItem(uFlags, uIdNewItem, szNewItem));
    return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIdNewItem,
                const char *szNewItem) {
    // The item is replaced whole, so check and gray marks not given again in uFlags are lost.
    MENU::Item *pItem = findItem(hMenu, uPosition, uFlags);
    if (!pItem)
        return FALSE;
    *pItem = makeItem(uFlags, uIdNewItem, szNewItem);
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    HMENU hOwner = nullptr;
    int nIndex = 0;
    // Only the entry goes; a submenu it opened stays live and is then the caller's to destroy or
    // attach elsewhere.
    if (!findItem(hMenu, uPosition, uFlags, &hOwner, &nIndex))
        return FALSE;
    hOwner->items.erase(hOwner->items.begin() + nIndex);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    HMENU hOwner = nullptr;
    int nIndex = 0;
    MENU::Item *pItem = findItem(hMenu, uPosition, uFlags, &hOwner, &nIndex);
    if (!pItem)
        return FALSE;
    // Copied first, since erasing the entry invalidates pItem.
    HMENU hSub = pItem->hSub;
    hOwner->items.erase(hOwner->items.begin() + nIndex);
    if (hSub)
        DestroyMenu(hSub);
    return TRUE;
}

// uEnable carries both the way of looking up and the new state; with neither MF_GRAYED nor
// MF_DISABLED the item is enabled. Returns the earlier state, or -1 if there is no such item.
// Popups show the change when next opened, but an item on the bar itself needs DrawMenuBar.
UINT EnableMenuItem(HMENU hMenu, UINT uIdEnableItem, UINT uEnable) {
    MENU::Item *pItem = findItem(hMenu, uIdEnableItem, uEnable);
    if (!pItem)
        return (UINT)-1;
    UINT uOld = pItem->uFlags & (MF_GRAYED | MF_DISABLED);
    pItem->uFlags =
        (pItem->uFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return uOld;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIdCheckItem, UINT uCheck) {
    MENU::Item *pItem = findItem(hMenu, uIdCheckItem, uCheck);
    if (!pItem)
        return (DWORD)-1;
    DWORD dwOld = pItem->uFlags & MF_CHECKED;
    pItem->uFlags = (pItem->uFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return dwOld;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    MENU::Item *pItem = findItem(hMenu, uId, uFlags);
    if (!pItem)
        return (UINT)-1;
    UINT u = pItem->uFlags & ~MF_POPUP;
    // For a submenu the item count sits above the low eight flag bits: 3 items give 0x300 combined
    // with the flags and MF_POPUP.
    if (pItem->hSub)
        u = ((UINT)pItem->hSub->items.size() << 8) | (u & 0xFF) | MF_POPUP;
    return u;
}

int GetMenuItemCount(HMENU hMenu) {
    return isLiveMenu(hMenu) ? (int)hMenu->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    MENU::Item *pItem = findItem(hMenu, (UINT)nPos, MF_BYPOSITION);
    // An entry that opens a submenu has no id and answers -1, like a position out of range.
    if (!pItem || pItem->hSub)
        return (UINT)-1;
    return pItem->uId;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    MENU::Item *pItem = findItem(hMenu, (UINT)nPos, MF_BYPOSITION);
    return pItem ? pItem->hSub : nullptr;
}

int GetMenuString(HMENU hMenu, UINT uIdItem, char *szString, int nMaxCount, UINT uFlag) {
    MENU::Item *pItem = findItem(hMenu, uIdItem, uFlag);
    if (!pItem)
        return 0;
    int n = (int)pItem->szText.size();
    // Without a buffer the answer is the full length, without the terminator.
    if (!szString || nMaxCount <= 0)
        return n;
    // One place is kept for the terminator: "&Open" with nMaxCount 4 copies "&Op" and returns 3.
    n = std::min(n, nMaxCount - 1);
    std::memcpy(szString, pItem->szText.data(), (size_t)n);
    szString[n] = '\0';
    return n;
}

HMENU GetMenu(HWND hwnd) {
    return isLive(hwnd) && isLiveMenu(hwnd->hMenu) ? hwnd->hMenu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU hMenu) {
    if (!isLive(hwnd) || (hwnd->dwStyle & WS_CHILD))
        return FALSE;
    // The previous menu is only detached, not destroyed, so the caller can set it again later.
    // NULL or a dead handle leaves the window without a bar.
    hwnd->hMenu = isLiveMenu(hMenu) ? hMenu : nullptr;
    return DrawMenuBar(hwnd);
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!isLive(hwnd))
        return FALSE;
    buildMenuBar(hwnd);
    recalcFrame(hwnd, false, false);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL bRevert) {
    if (!isLive(hwnd) || (hwnd->dwStyle & WS_CHILD))
        return nullptr;
    // Reverting destroys the changed menu and returns NULL; the next call with FALSE builds a
    // standard one.
    if (bRevert) {
        if (isLiveMenu(hwnd->hSysMenu))
            DestroyMenu(hwnd->hSysMenu);
        hwnd->hSysMenu = nullptr;
        return nullptr;
    }
    if (!isLiveMenu(hwnd->hSysMenu))
        hwnd->hSysMenu = standardSystemMenu(hwnd);
    return hwnd->hSysMenu;
}
