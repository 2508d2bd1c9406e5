// Message boxes that are recorded for tests and written to standard error.
#include "platform/null/null_platform.h"

namespace {
std::vector<RecordedMessage> messages;
}

void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    printMessageToStderr(text, caption);
    messages.push_back({text, caption, icon});
}

const std::vector<RecordedMessage>& recordedMessages() { return messages; }
void clearRecordedMessages() { messages.clear(); }
