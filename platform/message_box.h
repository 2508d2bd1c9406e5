// Message boxes: the text always goes to standard error as "caption: text"; a box is shown as well
// only when boxes are enabled and a display exists, so that an unattended run never blocks.
#pragma once

#include <string>

enum class MessageIcon { Information, Error };

// Writes the message to standard error and, when boxes are shown, waits until the box is dismissed.
void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);
// Turns boxes on or off for the rest of the run (off with --batch); on by default.
void setMessageBoxesShown(bool shown);
// False after setMessageBoxesShown(false).
bool messageBoxesShown();
// Writes "caption: text" to standard error (the part every implementation shares).
void printMessageToStderr(const std::string& text, const std::string& caption);
