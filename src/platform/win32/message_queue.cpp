/*
 * Holds posted messages in a deque and hands out the first one that passes a window and range
 * filter. Post appends at the back, while PostFront puts a message ahead of the waiting ones.
 * AttachText looks at the back entry alone, so text must arrive before another message is posted.
 */
#include "message_queue.h"

#include <algorithm>

namespace vellmora::win32 {
namespace {

bool Matches(const MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    // WM_QUIT skips the window test but must still pass the range below.
    if (msg.message != WM_QUIT && hWnd != nullptr && msg.hwnd != hWnd) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool IsKeyDown(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

}  // namespace

void MessageQueue::Post(const MSG& msg, std::string text) {
    messages_.push_back({msg, std::move(text)});
}

void MessageQueue::PostFront(const MSG& msg) {
    messages_.push_front({msg, {}});
}

std::optional<QueuedMessage> MessageQueue::Take(HWND hWnd, UINT filterMin, UINT filterMax, bool remove) {
    const auto found = std::find_if(messages_.begin(), messages_.end(), [&](const QueuedMessage& queued) {
        return Matches(queued.msg, hWnd, filterMin, filterMax);
    });
    if (found == messages_.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which invalidates the iterator.
    QueuedMessage taken = *found;
    if (remove) {
        messages_.erase(found);
    }
    return taken;
}

void MessageQueue::RemoveWindow(HWND hWnd) {
    std::erase_if(messages_, [&](const QueuedMessage& queued) { return queued.msg.hwnd == hWnd; });
}

bool MessageQueue::AttachText(HWND hWnd, const std::string& text) {
    // SDL reports the text right after the key press that typed it.
    if (messages_.empty()) {
        return false;
    }
    QueuedMessage& newest = messages_.back();
    // A press that already has text refuses more, so a second report cannot overwrite the first.
    if (newest.msg.hwnd != hWnd || !IsKeyDown(newest.msg.message) || !newest.text.empty()) {
        return false;
    }
    newest.text = text;
    return true;
}

}  // namespace vellmora::win32
