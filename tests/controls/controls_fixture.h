// An owner window for the frame controls that behaves as the file view does with its ratio
// bars: it records every scroll notification with the time it came and moves the bar's
// position as a scrolled view would.
#pragma once

#include "controls/ratiobar.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ScrollNote {
    UINT uMsg; // WM_VSCROLL or WM_HSCROLL
    int nCode; // SB_*
    int nPos;  // lParam's low word, as a signed 16-bit value
    DWORD nTime;
};

// Distinct system colours, so that every part of a picture can be told apart.
#define TEST_FRAME RGB(0, 0, 0)
#define TEST_FACE RGB(192, 192, 192)
#define TEST_LIGHT RGB(255, 255, 255)
#define TEST_SHADOW RGB(128, 128, 128)
#define TEST_TEXT RGB(0, 0, 128)
#define TEST_SCROLLBAR RGB(224, 224, 200)
#define TEST_BORDER RGB(160, 160, 160)

class ControlsTest : public ::testing::Test {
  protected:
    static inline std::vector<ScrollNote> s_notes;
    static inline HWND s_hwndBar = nullptr;     // the bar the owner moves
    static inline bool s_bOwnerMovesBar = true; // the owner answers as the file view does
    static inline std::function<void(const ScrollNote &)> s_fnOnNote;

    HWND hwndOwner = nullptr;

    void SetUp() override {
        TestReset();
        s_notes.clear();
        s_hwndBar = nullptr;
        s_bOwnerMovesBar = true;
        s_fnOnNote = nullptr;
        static bool bRegistered = false;
        if (!bRegistered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = ownerProc;
            wc.hInstance = PlatformInstance();
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = "ControlsTestOwner";
            bRegistered = RegisterClass(&wc) != 0;
        }
        hwndOwner = CreateWindow("ControlsTestOwner", "owner", WS_OVERLAPPEDWINDOW, 40, 40, 420,
                                 320, nullptr, nullptr, PlatformInstance(), nullptr);
        ShowWindow(hwndOwner, SW_SHOWNORMAL);
        SetActiveWindow(hwndOwner);
        SetFocus(hwndOwner);
        TestDispatchPending();
    }

    void TearDown() override { TestReset(); }

    static void useTestColors() {
        static const int anIndexes[] = {COLOR_WINDOWFRAME, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT,
                                        COLOR_BTNSHADOW,   COLOR_BTNTEXT, COLOR_SCROLLBAR,
                                        COLOR_ACTIVEBORDER};
        static const COLORREF acr[] = {TEST_FRAME, TEST_FACE,      TEST_LIGHT, TEST_SHADOW,
                                       TEST_TEXT,  TEST_SCROLLBAR, TEST_BORDER};
        SetSysColors(7, anIndexes, acr);
    }

    // A shown bar of w x h at (x, y) of the owner's client area, painted once.
    HWND makeBar(short nOrientation, int x, int y, int w, int h, int nMin, int nMax, int nPage,
                 int nPos) {
        HWND hwnd = CreateRatioBar(hwndOwner, nOrientation, RB_DELAY_MS, RB_REPEAT_MS);
        if (!hwnd)
            return nullptr;
        POINT pt{x, y};
        ClientToScreen(hwndOwner, &pt);
        MoveWindow(hwnd, pt.x, pt.y, w, h, FALSE);
        ShowWindow(hwnd, SW_SHOWNA);
        SetRatioBarRange(hwnd, nOrientation, nMin, nMax, nPage, FALSE);
        SetRatioBarPos(hwnd, nOrientation, (short)nPos, TRUE);
        s_hwndBar = hwnd;
        TestDispatchPending();
        return hwnd;
    }

    static RatioBarData *dataOf(HWND hwndBar) {
        return (RatioBarData *)GetWindowLongPtr(hwndBar, 0);
    }

    static std::vector<int> codes() {
        std::vector<int> v;
        for (const ScrollNote &note : s_notes)
            v.push_back(note.nCode);
        return v;
    }

    static std::vector<DWORD> timesOf(int nCode) {
        std::vector<DWORD> v;
        for (const ScrollNote &note : s_notes)
            if (note.nCode == nCode)
                v.push_back(note.nTime);
        return v;
    }

    static std::vector<int> positionsOf(int nCode) {
        std::vector<int> v;
        for (const ScrollNote &note : s_notes)
            if (note.nCode == nCode)
                v.push_back(note.nPos);
        return v;
    }

    // A press at (x, y) of the bar, then the pointer as scripted, then the release message.
    // The script always ends released where it last was, so that no loop waits for ever.
    static void press(HWND hwndBar, int x, int y, std::vector<TestPointerStep> steps) {
        TestPointerStep last =
            steps.empty() ? TestPointerStep{hwndBar, x, y, false, 0} : steps.back();
        last.bLeftDown = false;
        last.nAdvanceMs = 0;
        steps.push_back(last);
        TestScriptPointer(steps);
        TestMouse(hwndBar, WM_LBUTTONDOWN, x, y);
        TestDispatchPending();
        POINT pt{0, 0};
        GetCursorPos(&pt);
        ScreenToClient(hwndBar, &pt);
        TestMouse(hwndBar, WM_LBUTTONUP, pt.x, pt.y);
        TestDispatchPending();
    }

    // nCount steps of nMs each with the pointer held still at (x, y) of hwnd.
    static std::vector<TestPointerStep> hold(HWND hwnd, int x, int y, int nCount, DWORD nMs) {
        return std::vector<TestPointerStep>((size_t)nCount, TestPointerStep{hwnd, x, y, true, nMs});
    }

    static void append(std::vector<TestPointerStep> *pSteps,
                       const std::vector<TestPointerStep> &more) {
        pSteps->insert(pSteps->end(), more.begin(), more.end());
    }

    // Writes a window's image as a PPM file, to look at what was drawn.
    static void dump(HWND hwnd, const std::string &szPath) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FILE *pFile = std::fopen(szPath.c_str(), "wb");
        if (!pFile)
            return;
        std::fprintf(pFile, "P6\n%d %d\n255\n", rc.right, rc.bottom);
        for (int y = 0; y < rc.bottom; y++)
            for (int x = 0; x < rc.right; x++) {
                COLORREF cr = TestWindowPixel(hwnd, x, y);
                unsigned char ab[3] = {GetRValue(cr), GetGValue(cr), GetBValue(cr)};
                std::fwrite(ab, 1, 3, pFile);
            }
        std::fclose(pFile);
    }

  private:
    // The file view's answer: scroll, then show the new position on the bar.
    static void moveBar(const ScrollNote &note) {
        if (!s_bOwnerMovesBar || !IsWindow(s_hwndBar))
            return;
        short nPos, nMin, nMax, nPage;
        GetRatioBarInfo(s_hwndBar, &nPos, &nMin, &nMax, &nPage);
        int n = nPos;
        switch (note.nCode) {
        case SB_LINEUP:
            n -= 1;
            break;
        case SB_LINEDOWN:
            n += 1;
            break;
        case SB_PAGEUP:
            n -= nPage;
            break;
        case SB_PAGEDOWN:
            n += nPage;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            n = note.nPos;
            break;
        }
        n = n < nMin ? nMin : n > nMax ? nMax : n;
        SetRatioBarPos(s_hwndBar, 0, (short)n, TRUE);
    }

    static LRESULT ownerProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == WM_VSCROLL || uMsg == WM_HSCROLL) {
            ScrollNote note{uMsg, (int)wParam, (short)LOWORD(lParam), GetTickCount()};
            EXPECT_EQ(HIWORD(lParam), 0);
            s_notes.push_back(note);
            if (s_fnOnNote)
                s_fnOnNote(note);
            moveBar(note);
            return 0;
        }
        return DefWindowProc(hwnd, uMsg, wParam, lParam);
    }
};
