#include "platform/progress_line.h"

#include <cstdio>
#include <unistd.h>

ProgressLine::ProgressLine(std::string label) : label_(std::move(label)), terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(int percent, const std::string& detail) {
    const int step = terminal_ ? 1 : 10;
    const int shownPercent = percent / step * step;
    if (shownPercent == shown_ && !terminal_) return;
    if (shownPercent == shown_ && detail.empty()) return;
    shown_ = shownPercent;
    std::fprintf(stderr, terminal_ ? "\r%s%s%s: %3d%%" : "%s%s%s: %3d%%\n", label_.c_str(), detail.empty() ? "" : " ",
                 detail.c_str(), shownPercent);
}

void ProgressLine::finish() {
    if (terminal_ && shown_ >= 0) std::fputc('\n', stderr);
    shown_ = -1;
}
