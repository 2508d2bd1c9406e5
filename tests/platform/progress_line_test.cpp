// The progress line's two forms, read from standard error sent to a file.
#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

// What run writes on standard error (not a terminal here).
std::string standardErrorOf(const std::function<void()>& run) {
    const std::string path = ::testing::TempDir() + "progress_line_test." + std::to_string(getpid());
    // Text already buffered must leave before the descriptor is switched, or it would land in the
    // file.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), STDERR_FILENO);
    run();
    // Flushed while the descriptor still points at the file, so nothing run wrote escapes the
    // capture.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(file);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::remove(path.c_str());
    return text.str();
}

TEST(ProgressLine, ForProgramsEveryThousandthIsALineOfItsOwn) {
    setProgressForm(ProgressForm::Plain);
    const std::string written = standardErrorOf([] {
        ProgressLine line("exporting");
        // Values are cut down to a thousandth, and a repeated one prints nothing: 0.0004 falls in
        // with 0.000, 0.9999 gives 0.999, and 1.7 is held to 1.000, already shown.
        for (double done : {0.0, 0.0004, 0.001, 0.5, 0.5, 0.9999, 1.0, 1.7}) line.show(done, "a detail");
        line.finish();
    });
    // The form is shared by the whole process, and the next test relies on Text without setting
    // it.
    setProgressForm(ProgressForm::Text);
    EXPECT_EQ(written, "progress 0.000\nprogress 0.001\nprogress 0.500\nprogress 0.999\nprogress 1.000\n");
}

TEST(ProgressLine, ForPeopleInALogEveryTenPercent) {
    const std::string written = standardErrorOf([] {
        ProgressLine line("rendering");
        // The step reached is printed, not the value: 0.12 shows as 10%, and 0.19 adds no line.
        for (double done : {0.0, 0.05, 0.12, 0.19, 0.5, 1.0}) line.show(done);
        line.finish();
    });
    EXPECT_EQ(written, "rendering:   0%\nrendering:  10%\nrendering:  50%\nrendering: 100%\n");
}

}  // namespace
