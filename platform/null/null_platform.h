// Test controls of the null platform: a window without pixels whose events a test scripts, and
// message boxes that are recorded instead of shown.
#pragma once

#include "platform/message_box.h"
#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

// One message box the program asked for.
struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// Queues an event for the next pollWindowEvent.
void pushNullWindowEvent(const WindowEvent& event);
// Calls hook after every buffer swap with the number of swaps so far (an empty hook: none).
void setNullWindowSwapHook(std::function<void(long)> hook);
// Buffer swaps since the window was opened.
long nullWindowSwapCount();
// The mode the window was last opened in.
WindowMode nullWindowMode();
// Makes the next openWindow fail (once).
void failNextNullWindowOpen();
// The message boxes shown so far, oldest first.
const std::vector<RecordedMessage>& recordedMessages();
// Forgets the recorded message boxes.
void clearRecordedMessages();
