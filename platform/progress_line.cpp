/*
 * Writes progress to standard error, either as a labelled percentage or as plain "progress" lines,
 * depending on a form shared by the whole process. Each call of show compares the new value with
 * the last one written and drops repeats that would add nothing. finish ends the line and resets
 * that memory for another run.
 */
#include "platform/progress_line.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {
// Set once by the main thread from the command line, before any progress is shown.
std::atomic<ProgressForm> progressForm{ProgressForm::Text};
}  // namespace

void setProgressForm(ProgressForm form) { progressForm.store(form, std::memory_order_relaxed); }

ProgressLine::ProgressLine(std::string label) : label_(std::move(label)), terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(double done, const std::string& detail) {
    done = std::clamp(done, 0.0, 1.0);
    if (progressForm.load(std::memory_order_relaxed) == ProgressForm::Plain) {
        const int thousandths = int(done * 1000);
        const auto now = std::chrono::steady_clock::now();
        // An unchanged value is still repeated once a second has passed, if show is called. Values
        // are cut, not rounded: 0.4567 prints as 0.456.
        if (thousandths == shown_ && now - shownAt_ < std::chrono::seconds(1)) return;
        shown_ = thousandths;
        shownAt_ = now;
        std::fprintf(stderr, "progress %.3f\n", thousandths / 1000.0);
        std::fflush(stderr);
        return;
    }
    const int percent = int(done * 100);
    const int step = terminal_ ? 1 : 10;
    // Away from a terminal only steps of 10 count, so 47 becomes 40 and a log gets few lines.
    const int shownPercent = percent / step * step;
    if (shownPercent == shown_ && !terminal_) return;
    // On a terminal, a detail text forces a redraw even at the same percentage, since the detail
    // may have changed.
    if (shownPercent == shown_ && detail.empty()) return;
    shown_ = shownPercent;
    std::fprintf(stderr, terminal_ ? "\r%s%s%s: %3d%%" : "%s%s%s: %3d%%\n", label_.c_str(), detail.empty() ? "" : " ",
                 detail.c_str(), shownPercent);
}

void ProgressLine::finish() {
    if (terminal_ && shown_ >= 0 && progressForm.load(std::memory_order_relaxed) == ProgressForm::Text)
        std::fputc('\n', stderr);
    // No real value equals -1, so the next show is not taken for a repeat.
    shown_ = -1;
}
