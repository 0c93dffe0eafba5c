// The thread's message queue, in posting order. A key message carries the text SDL reported
// for it, which TranslateMessage turns into characters.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include <windows.h>

namespace vellmora::win32 {

struct QueuedMessage {
    MSG msg{};
    std::string text;
};

class MessageQueue {
public:
    void Post(const MSG& msg, std::string text = {});
    // Characters from TranslateMessage are retrieved before anything posted earlier.
    void PostFront(const MSG& msg);
    // The first message for the window (any when null) within [filterMin, filterMax] (all when
    // both are 0); WM_QUIT matches every window filter.
    std::optional<QueuedMessage> Take(HWND hWnd, UINT filterMin, UINT filterMax, bool remove);
    void RemoveWindow(HWND hWnd);
    bool Empty() const { return messages_.empty(); }
    // Attaches typed text to the key press just posted for the window; false when the newest
    // message is not such a press.
    bool AttachText(HWND hWnd, const std::string& text);

private:
    std::deque<QueuedMessage> messages_;
};

}  // namespace vellmora::win32
