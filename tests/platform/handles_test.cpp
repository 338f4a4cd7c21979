// Handles of windows, DCs and GDI objects that are gone are never handed out again: a handle
// kept too long is refused by every call, and cannot reach a newer window or object.
#include "platform_fixture.h"

#include <functional>
#include <set>
#include <string>

// Needs no state of its own; the alias-like class just gives these tests their group name.
class HandlesTest : public PlatformTest {};

// One kind of handle with the ways to make, free and misuse it. All handles travel as void *, so
// one loop can put windows, DCs and objects through the same steps; each function casts back to
// its own type.
struct HandleCase {
    const char *szName;
    std::function<void *()> fnMake;
    std::function<void(void *)> fnFree;
    // Uses of the stale handle: each must be refused.
    std::function<void(void *)> fnRefused;
};

TEST_F(HandlesTest, AStaleHandleIsNeverAnotherObjectAndIsRefused) {
    HWND hwndHost = make();
    // Shared by the pen and the font. The DC is a live one, so a refusal can only be due to the
    // stale object.
    auto refusedObject = [hwndHost](void *h) {
        HDC hdc = GetDC(hwndHost);
        EXPECT_EQ(SelectObject(hdc, (HGDIOBJ)h), nullptr);
        ReleaseDC(hwndHost, hdc);
        EXPECT_FALSE(DeleteObject((HGDIOBJ)h));
    };
    const HandleCase aCases[] = {
        {"window", [] { return (void *)make(); }, [](void *h) { DestroyWindow((HWND)h); },
         [](void *h) {
             HWND hwnd = (HWND)h;
             EXPECT_FALSE(IsWindow(hwnd));
             EXPECT_FALSE(SetWindowText(hwnd, "stale"));
             // The buffer starts with text in it, so the empty string afterwards shows that a
             // refused call still clears it.
             char sz[16] = "x";
             EXPECT_EQ(GetWindowText(hwnd, sz, sizeof sz), 0);
             EXPECT_STREQ(sz, "");
             EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
             EXPECT_EQ(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
         }},
        {"window DC", [hwndHost] { return (void *)GetDC(hwndHost); },
         [hwndHost](void *h) { ReleaseDC(hwndHost, (HDC)h); },
         [](void *h) {
             HDC hdc = (HDC)h;
             EXPECT_EQ(SelectObject(hdc, GetStockObject(BLACK_PEN)), nullptr);
             EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 0);
             EXPECT_FALSE(TextOut(hdc, 0, 0, "x", 1));
         }},
        {"pen", [] { return (void *)CreatePen(PS_SOLID, 1, RGB(1, 2, 3)); },
         [](void *h) { DeleteObject((HGDIOBJ)h); }, refusedObject},
        {"brush", [] { return (void *)CreateSolidBrush(RGB(4, 5, 6)); },
         [](void *h) { DeleteObject((HGDIOBJ)h); },
         [hwndHost](void *h) {
             HDC hdc = GetDC(hwndHost);
             EXPECT_EQ(SelectObject(hdc, (HGDIOBJ)h), nullptr);
             RECT rc{0, 0, 4, 4};
             // The result is not looked at: the call just has to come back when given a brush that
             // is gone.
             FillRect(hdc, &rc, (HBRUSH)h);
             ReleaseDC(hwndHost, hdc);
             EXPECT_FALSE(DeleteObject((HGDIOBJ)h));
         }},
        {"font",
         [] {
             LOGFONT lf{};
             lf.lfHeight = 12;
             return (void *)CreateFontIndirect(&lf);
         },
         [](void *h) { DeleteObject((HGDIOBJ)h); }, refusedObject},
    };
    for (const HandleCase &c : aCases) {
        SCOPED_TRACE(c.szName);
        void *hStale = c.fnMake();
        ASSERT_NE(hStale, nullptr);
        c.fnFree(hStale);
        // Rounds of making and freeing, with some kept: none comes back at the stale address.
        std::vector<void *> kept;
        // Of the 300 handles, every third is kept, 100 in all, so the stale value is tested
        // against both a growing set of live handles and repeated freeing.
        for (int i = 0; i < 300; i++) {
            void *h = c.fnMake();
            ASSERT_NE(h, hStale) << "round " << i;
            if (i % 3 == 0)
                kept.push_back(h);
            else
                c.fnFree(h);
        }
        // Runs while the kept handles are still alive: if the stale one reached any of them, a
        // call would succeed.
        c.fnRefused(hStale);
        for (void *h : kept)
            c.fnFree(h);
    }
}

TEST_F(HandlesTest, AHandleKeptPastItsWindowReadsNothingOfTheWindowMadeNext) {
    HWND hwndOld = make();
    SetWindowText(hwndOld, "old");
    // Each window stores its own handle under the same name, so a lookup that reached the new
    // window would return hwndNew instead of null.
    SetProp(hwndOld, "Mark", (HANDLE)hwndOld);
    DestroyWindow(hwndOld);
    HWND hwndNew = make();
    SetWindowText(hwndNew, "new");
    SetProp(hwndNew, "Mark", (HANDLE)hwndNew);
    EXPECT_NE(hwndNew, hwndOld);
    EXPECT_EQ(GetProp(hwndOld, "Mark"), nullptr);
    // The new window's text has 3 characters; 0 shows that neither its text nor the old one is
    // read.
    EXPECT_EQ(GetWindowTextLength(hwndOld), 0);
    EXPECT_EQ(GetWindowLongPtr(hwndOld, GWL_STYLE), 0);
}
