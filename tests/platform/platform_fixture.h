// A window class whose procedure records every message, with a hook a test sets to handle some
// of them itself; and the fixture that resets the layer around each test.
#pragma once

#include "platform/testing.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// Runs windows whose procedure writes each message to g_logged, then offers it to g_fnHandle and
// falls back to DefWindowProc when the hook gives no result. PlatformTest resets the layer, the
// log and the hook before each test, and its helpers create such windows and search the log. Log
// and hook are shared by all the windows, so the helpers pick out messages by window handle.
struct Logged {
    HWND hwnd;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged> g_logged;
// Returns a result to answer the message itself, or nothing to pass it to DefWindowProc.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_fnHandle;

// Logs before handling, so a message sent from within another stands after it in the log.
inline LRESULT RecordingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    g_logged.push_back({hwnd, uMsg, wParam, lParam});
    if (g_fnHandle) {
        std::optional<LRESULT> r = g_fnHandle(hwnd, uMsg, wParam, lParam);
        if (r)
            return *r;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

#define RECORDING_CLASS "TestRecording"
#define BRUSHLESS_CLASS "TestBrushless"
#define OVERLAPPED_STYLE (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        g_logged.clear();
        g_fnHandle = nullptr;
        // The classes are registered once per process and are expected to outlive TestReset.
        static bool bRegistered = false;
        if (!bRegistered) {
            WNDCLASS wc{};
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = RecordingProc;
            wc.cbWndExtra = 4;
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = RECORDING_CLASS;
            ASSERT_NE(RegisterClass(&wc), 0);
            // The same structure serves again: procedure and extra bytes stay, while the redraw
            // styles and the brush go.
            wc.style = 0;
            wc.hbrBackground = nullptr;
            wc.lpszClassName = BRUSHLESS_CLASS;
            ASSERT_NE(RegisterClass(&wc), 0);
            bRegistered = true;
        }
    }
    void TearDown() override {
        // The hook may refer to a finished test's locals, so it goes before the reset, which could
        // still cause messages.
        g_fnHandle = nullptr;
        TestReset();
    }

    // For a child window the menu argument is its id, here 7; other windows get no menu.
    static HWND make(DWORD dwStyle = OVERLAPPED_STYLE, HWND hwndParent = nullptr, int x = 10,
                     int y = 20, int cx = 200, int cy = 150,
                     const char *szClass = RECORDING_CLASS) {
        return CreateWindow(szClass, "test", dwStyle, x, y, cx, cy, hwndParent,
                            (dwStyle & WS_CHILD) ? (HMENU)(intptr_t)7 : nullptr, nullptr, nullptr);
    }

    // The messages hwnd got since the log was last cleared (all windows' for NULL).
    static std::vector<UINT> messages(HWND hwnd = nullptr) {
        std::vector<UINT> v;
        for (const Logged &m : g_logged)
            if (!hwnd || m.hwnd == hwnd)
                v.push_back(m.uMsg);
        return v;
    }

    // Keeps the order of v, not of keep, so tests can compare the sequence in which messages came.
    static std::vector<UINT> only(const std::vector<UINT> &v, std::initializer_list<UINT> keep) {
        std::vector<UINT> out;
        for (UINT u : v)
            for (UINT k : keep)
                if (u == k)
                    out.push_back(u);
        return out;
    }

    // Searches from the newest entry back. The pointer goes into g_logged, so use it before
    // another message is logged or the log is cleared.
    static const Logged *last(HWND hwnd, UINT uMsg) {
        for (auto it = g_logged.rbegin(); it != g_logged.rend(); ++it)
            if (it->hwnd == hwnd && it->uMsg == uMsg)
                return &*it;
        return nullptr;
    }

    static bool same(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != 0; }

    static RECT client(HWND hwnd) {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        return rc;
    }
};
