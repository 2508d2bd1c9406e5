// A progress percentage on standard error: redrawn in place on a terminal, one line every 10% in
// a log, so that a long render neither floods a log file nor stays silent on a terminal.
#pragma once

#include <string>

class ProgressLine {
public:
    // label: what is in progress, e.g. "rendering frames".
    explicit ProgressLine(std::string label);
    // Shows percent (0..100) with an optional detail behind the label; repeats are skipped.
    void show(int percent, const std::string& detail = "");
    // Ends the line on a terminal, so that what follows starts on a line of its own.
    void finish();

private:
    std::string label_;
    bool terminal_;
    int shown_ = -1;
};
