// The queue's order, filters and key text, and the thread messages of the public API.
#include <gtest/gtest.h>

#include <windows.h>

#include "message_queue.h"

namespace vellmora::win32 {
namespace {

// Tests the message queue on its own and then through the public calls that post, peek and
// translate. The MessageQueue tests use a local queue and made-up handles, which serve just as
// values to compare. The ThreadMessages tests work on the queue of the running thread, which
// outlives a single test, so each takes out what it put in.
HWND FakeHandle(UINT_PTR value) {
    return reinterpret_cast<HWND>(value);
}

// Fills in what the tests compare; lParam, time and position stay zero.
MSG Message(HWND hWnd, UINT message, WPARAM wParam = 0) {
    return {hWnd, message, wParam, 0, 0, {0, 0}};
}

TEST(MessageQueue, OrderFiltersAndRemoval) {
    MessageQueue queue;
    const HWND a = FakeHandle(0x100);
    const HWND b = FakeHandle(0x200);
    queue.Post(Message(a, WM_USER));
    queue.Post(Message(b, WM_MOUSEMOVE));
    queue.Post(Message(nullptr, WM_QUIT));
    // A message range of 0 to 0 lets every kind through. The window filter reaches past the older
    // message for a, and false leaves the found one queued, so the next line can take it again.
    EXPECT_EQ(queue.Take(b, 0, 0, false)->msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(queue.Take(nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, true)->msg.hwnd, b);
    EXPECT_EQ(queue.Take(b, 0, 0, true)->msg.message, static_cast<UINT>(WM_QUIT)) << "WM_QUIT passes window filters";
    // The oldest message comes out last, since both takes before it asked for something else.
    EXPECT_EQ(queue.Take(nullptr, 0, 0, true)->msg.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(queue.Take(nullptr, 0, 0, true).has_value());
    EXPECT_TRUE(queue.Empty());
}

TEST(MessageQueue, CharactersGoInFrontAndWindowsTakeTheirMessagesAlong) {
    MessageQueue queue;
    const HWND a = FakeHandle(0x100);
    queue.Post(Message(a, WM_KEYUP));
    queue.Post(Message(nullptr, WM_USER));
    // The character must overtake the key release that is already waiting, as it belongs to the
    // press before it.
    queue.PostFront(Message(a, WM_CHAR, 'x'));
    EXPECT_EQ(queue.Take(nullptr, 0, 0, true)->msg.message, static_cast<UINT>(WM_CHAR));
    // Drops the WM_KEYUP for a but not WM_USER, which has no window.
    queue.RemoveWindow(a);
    EXPECT_EQ(queue.Take(nullptr, 0, 0, true)->msg.message, static_cast<UINT>(WM_USER));
    EXPECT_TRUE(queue.Empty());
}

TEST(MessageQueue, TypedTextJoinsTheKeyPressJustPosted) {
    MessageQueue queue;
    const HWND a = FakeHandle(0x100);
    EXPECT_FALSE(queue.AttachText(a, "a")) << "nothing to join";
    queue.Post(Message(a, WM_KEYDOWN, 'A'));
    EXPECT_FALSE(queue.AttachText(FakeHandle(0x200), "a")) << "another window's press";
    EXPECT_TRUE(queue.AttachText(a, "a"));
    EXPECT_FALSE(queue.AttachText(a, "b")) << "a press types its text once";
    queue.Post(Message(a, WM_KEYUP, 'A'));
    EXPECT_FALSE(queue.AttachText(a, "c"));
    // The text travels with the press it joined, and the refused "b" and "c" have left no trace in
    // it.
    EXPECT_EQ(queue.Take(nullptr, 0, 0, true)->text, "a");
}

TEST(ThreadMessages, QuitIsRetrievedInOrderAndPeekCanLeaveMessagesQueued) {
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 10, 20));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));
    MSG msg{};
    // PM_NOREMOVE leaves the message in place, so the following peek returns the same one.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The quit message keeps its place between the two posted ones instead of waiting for the
    // queue to empty. Its wParam is the exit code given to PostQuitMessage.
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(ThreadMessages, TranslateMakesControlCharactersOfKeysThatTypeNoText) {
    struct Case {
        WPARAM key;
        UINT down;
        UINT expected;
        WPARAM character;
    };
    for (const Case c : {Case{VK_ESCAPE, WM_KEYDOWN, WM_CHAR, 27}, Case{VK_RETURN, WM_KEYDOWN, WM_CHAR, 13},
                         Case{VK_BACK, WM_KEYDOWN, WM_CHAR, 8}, Case{VK_RETURN, WM_SYSKEYDOWN, WM_SYSCHAR, 13}}) {
        // This message never went through the queue, so it carries no typed text, and the
        // character can come from the key code alone.
        const MSG key{nullptr, c.down, c.key, 1, 0, {0, 0}};
        EXPECT_TRUE(TranslateMessage(&key));
        MSG msg{};
        // Also clears the character away, so the next case finds its own first.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, c.expected);
        // Enter as a system key gives the same 13, but as WM_SYSCHAR.
        EXPECT_EQ(msg.wParam, c.character);
    }
    const MSG letter{nullptr, WM_KEYDOWN, 'A', 1, 0, {0, 0}};
    TranslateMessage(&letter);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a letter without typed text makes no character";
    const MSG mouse{nullptr, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    // The return value tells whether it was a key message.
    EXPECT_FALSE(TranslateMessage(&mouse));
}

TEST(ThreadMessages, PostingToAWindowThatDoesNotExistFails) {
    // A null handle posts to the thread, as above, but any other handle must belong to an existing
    // window.
    EXPECT_FALSE(PostMessageA(FakeHandle(0x12345), WM_USER, 0, 0));
}

}  // namespace
}  // namespace vellmora::win32
