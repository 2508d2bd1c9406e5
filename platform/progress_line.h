// A progress line on standard error, in one of two forms. For people: a percentage redrawn in
// place on a terminal, one line every 10% in a log, so that a long render neither floods a log
// file nor stays silent on a terminal. For programs (`--progress=plain`): a line
// "progress FRACTION" (0 to 1, three decimals) whenever it moves by a thousandth and at least
// every second, each line flushed as it is written.
#pragma once

#include <chrono>
#include <string>

// The form every progress line of the process takes; Text unless a program asked for Plain.
enum class ProgressForm { Text, Plain };
void setProgressForm(ProgressForm form);

class ProgressLine {
public:
    // label: what is in progress, e.g. "rendering frames".
    explicit ProgressLine(std::string label);
    // Shows done (0..1) with an optional detail behind the label (the text form only); repeats
    // are skipped.
    void show(double done, const std::string& detail = "");
    // Ends the line on a terminal, so that what follows starts on a line of its own.
    void finish();

private:
    std::string label_;
    bool terminal_;
    int shown_ = -1;                                    // text: percent; plain: thousandths
    std::chrono::steady_clock::time_point shownAt_{};   // plain: when the last line was written
};
