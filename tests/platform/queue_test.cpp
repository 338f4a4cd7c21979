// The message queue: sent against posted messages, the order GetMessage takes them in, WM_QUIT,
// WM_CHAR from TranslateMessage, and the waits that would never end.
#include "platform_fixture.h"

using QueueTest = PlatformTest;

// A sent message runs the window's handler inside the call and brings back its result; a posted
// one stays queued until it is taken, and reaches the handler only through DispatchMessage.
TEST_F(QueueTest, SendMessageRunsAtOnceAndPostMessageWaitsForTheLoop) {
    HWND hwnd = make();
    g_fnHandle = [](HWND, UINT uMsg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (uMsg == WM_USER)
            return (LRESULT)(wParam * 2);
        return std::nullopt;
    };
    // The log is compared as a whole, so anything logged earlier has to go first.
    g_logged.clear();
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 42);
    EXPECT_EQ(messages(hwnd), std::vector<UINT>{WM_USER});
    g_logged.clear();
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 2, 2, 0));
    EXPECT_TRUE(g_logged.empty());
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_TRUE(g_logged.empty()); // taken, not yet dispatched
    DispatchMessage(&msg);
    EXPECT_EQ(messages(hwnd), std::vector<UINT>{WM_USER + 1});
    // PM_NOREMOVE leaves the message in the queue, so the next peek gets the same one; after
    // PM_REMOVE the queue is empty.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 2);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, FiltersTakeOnlyWhatTheyNameAndLeaveTheRest) {
    HWND hwndA = make();
    HWND hwndB = make();
    PostMessage(hwndA, WM_USER, 0, 0);
    PostMessage(hwndB, WM_KEYDOWN, VK_NEXT, 0);
    PostMessage(hwndA, WM_KEYDOWN, VK_PRIOR, 0);
    MSG msg;
    // Both limits are WM_KEYDOWN, so only that message matches. The search passes over the older
    // WM_USER for the same window and the key for hwndB, and the two left over then come out in
    // the order they were posted.
    ASSERT_TRUE(PeekMessage(&msg, hwndA, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, (WPARAM)VK_PRIOR);
    EXPECT_FALSE(PeekMessage(&msg, hwndA, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwndB);
}

TEST_F(QueueTest, QuitComesAfterThePostedMessagesAndCarriesTheExitCode) {
    HWND hwnd = make();
    PostMessage(hwnd, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostQuitMessage(0); // repeated quit requests are one, with the last code
    // Posted after the quit request and still delivered before it: WM_QUIT is held back until no
    // posted message is left.
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    std::vector<UINT> taken;
    // GetMessage returns FALSE for WM_QUIT but still fills in msg, which is why the message and
    // its exit code can be checked after the loop. The code is 0, from the second request, not 3.
    while (GetMessage(&msg, nullptr, 0, 0))
        taken.push_back(msg.message);
    EXPECT_EQ(taken, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    // Taking WM_QUIT uses it up; it does not come back on the next call.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, MessagesForADestroyedWindowAreDropped) {
    HWND hwnd = make();
    HWND hwndOther = make();
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(hwndOther, WM_USER, 0, 0);
    // Only the messages of the destroyed window go; the later one for the other window must come
    // out first.
    DestroyWindow(hwnd);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwndOther);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, TranslateMessageMakesTheCharacterComeNext) {
    HWND hwnd = make();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetFocus(hwnd);
    // Empties the queue of what showing and focusing the window caused, so that the key is the
    // next message.
    TestDispatchPending();
    TestKey('A', true, 'a');
    // Posted before TranslateMessage runs, so a WM_CHAR merely added to the end would come after
    // it. The test expects the character first, which keeps typed text next to its key. The key
    // message carries the key code 'A', the character message the typed 'a'.
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, (WPARAM)'A');
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_CHAR);
    EXPECT_EQ(msg.wParam, (WPARAM)'a');
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    // A key that types nothing makes nothing.
    TestKey(VK_NEXT, true);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_FALSE(TranslateMessage(&msg));
}

TEST_F(QueueTest, AWaitWithNothingThatCouldEndItGivesUpAndIsCounted) {
    MSG msg;
    // With an empty queue and no hook this wait could not end, so GetMessage returns FALSE. As it
    // also does that for WM_QUIT, the stall count is what identifies this case.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(TestStallCount(), 1);
    // The idle hook is asked first and may make the message the wait is for.
    HWND hwnd = make();
    int nAsked = 0;
    // A true result tells the wait that there is something new to look for. Only the first call
    // posts, and any later one would return false, so the hook cannot keep a wait going for ever.
    TestSetIdleHook([&] {
        nAsked++;
        return nAsked == 1 && PostMessage(hwnd, WM_USER + 5, 0, 0);
    });
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 5);
    EXPECT_EQ(nAsked, 1);
    // Still 1 from the first wait: one that the hook rescued is not counted as a stall.
    EXPECT_EQ(TestStallCount(), 1);
}

TEST_F(QueueTest, TestDispatchPendingRunsEverythingThereAndStops) {
    HWND hwnd = make();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    g_logged.clear();
    // At least 3, since showing the window may queue more; the filter below leaves only the
    // messages whose order matters. WM_PAINT comes last although the window was shown before the
    // posts.
    EXPECT_GE(TestDispatchPending(), 3); // the two posted ones and the first paint
    std::vector<UINT> v = only(messages(hwnd), {WM_USER, WM_USER + 1, WM_PAINT});
    EXPECT_EQ(v, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT}));
    // A second run finds nothing, so the paint was settled and does not repeat. Running the queue
    // dry is not counted as a stall either.
    EXPECT_EQ(TestDispatchPending(), 0);
    EXPECT_EQ(TestStallCount(), 0);
}
