/*
 * Adds up what each named part of a frame costs to draw and prints averages per frame. A begin and
 * end pair takes the difference of the running drawCounts and adds it to the part's entry, and
 * counting the frame supplies the divisor for the report. With pixel counting on, each pair also
 * runs an occlusion query and waits for the drawing, which slows the frame being measured. The log
 * of frame times at the end works on its own, whether or not costs are enabled.
 */
#include "player/shell/frame_costs.h"

// Must come before the GL headers: glext.h declares the query functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "player/assets/draw_counts.h"
#include "player/shell/gl_window.h"

namespace {

struct PartCost {
    const char* name;
    DrawCounts counts;
    double pixels = 0;            // fragments that passed the depth test
    double ms = 0;                // wall time from the part's start to its drawing finished (pixel counts only)
};

bool enabled = false;
bool countPixels = false;       // occlusion queries per part: they wait for each part's drawing
long frames = 0;
std::vector<PartCost> parts;
const char* currentPart = nullptr;
DrawCounts partStart;
GLuint query = 0;
std::chrono::steady_clock::time_point partStartTime;
double cpuMsTotal = 0, cpuMsMost = 0;
long cpuFrames = 0;
FILE* frameTimes = nullptr;

// Keeps the name's pointer, not a copy, so the string must outlive the list. The reference
// returned holds only until another part is added.
PartCost& partNamed(const char* name) {
    for (PartCost& part : parts)
        if (std::strcmp(part.name, name) == 0) return part;
    parts.push_back(PartCost{name, {}, 0});
    return parts.back();
}

}  // namespace

// Clears the totals when switching off too, so a report has to be printed before that.
void enableFrameCosts(bool on) {
    enabled = on;
    const char* value = std::getenv("KORVANE_DRAW_STATS");
    countPixels = on && value != nullptr && std::strcmp(value, "pixels") == 0;
    frames = 0;
    parts.clear();
    currentPart = nullptr;
    cpuMsTotal = cpuMsMost = 0;
    cpuFrames = 0;
}

bool frameCostsRequested() {
    const char* value = std::getenv("KORVANE_DRAW_STATS");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool frameCostsEnabled() { return enabled; }

// Pairs can't nest: a second begin would replace the current part, and GL allows one active query
// per target.
void beginFrameCost(const char* part) {
    if (!enabled) return;
    currentPart = part;
    partStart = drawCounts;
    if (!countPixels) return;
    // Made at first use, when a GL context is current; one object is enough because each result is
    // read before the next begin.
    if (query == 0) glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    partStartTime = std::chrono::steady_clock::now();
}

void endFrameCost() {
    if (!enabled || currentPart == nullptr) return;
    GLuint samples = 0;
    double ms = 0;
    if (countPixels) {
        glEndQuery(GL_SAMPLES_PASSED);
        finishRendering();   // the part's batch is waited for before its count is read
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - partStartTime).count();
    }
    PartCost& part = partNamed(currentPart);
    // A part drawn several times in a frame adds up under its one name.
    part.counts += drawCounts - partStart;
    part.pixels += samples;
    part.ms += ms;
    currentPart = nullptr;
}

void countFrameCost() {
    if (enabled) ++frames;
}

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Counts its own frames, so the processor average doesn't depend on countFrameCost.
void addFrameCpuMs(double ms) {
    if (!enabled) return;
    cpuMsTotal += ms;
    cpuMsMost = std::max(cpuMsMost, ms);
    ++cpuFrames;
}

void printFrameCosts(FILE* out) {
    if (!enabled || frames == 0) return;
    PartCost total{"total", {}, 0};
    for (const PartCost& part : parts) {
        total.counts += part.counts;
        total.pixels += part.pixels;
        total.ms += part.ms;
    }
    std::vector<PartCost> sorted = parts;
    std::sort(sorted.begin(), sorted.end(),
              [](const PartCost& a, const PartCost& b) { return a.counts.triangles > b.counts.triangles; });
    // Put in after the sort, so that the total heads the table.
    sorted.insert(sorted.begin(), total);
    const double n = double(frames);
    if (cpuFrames > 0)
        std::fprintf(out, "processor time of a frame's drawing (all threads): %.2f ms on average, at most %.2f ms\n",
                     cpuMsTotal / double(cpuFrames), cpuMsMost);
    std::fprintf(out, "per frame (average of %ld): %-18s %9s %7s %9s %7s %7s %9s %9s%s\n", frames, "part",
                 "triangles", "draws", "materials", "binds", "models", "pixels", "culled", countPixels ? "        ms" : "");
    // Divides by all frames, even those without the part: 600 triangles drawn in one frame of
    // three print as 200.
    for (const PartCost& part : sorted) {
        std::fprintf(out, "per frame:%24s %-18s %9.0f %7.1f %9.1f %7.1f %7.1f %9.0f %9.0f", "", part.name,
                     part.counts.triangles / n, part.counts.draws / n, part.counts.materials / n,
                     part.counts.textureBinds / n, part.counts.modelDraws / n, part.pixels / n,
                     part.counts.culledTriangles / n);
        if (countPixels) std::fprintf(out, " %9.2f", part.ms / n);
        std::fputc('\n', out);
    }
}

void openFrameTimes() {
    closeFrameTimes();
    const char* path = std::getenv("KORVANE_FRAME_TIMES");
    if (path == nullptr || *path == '\0') return;
    frameTimes = std::fopen(path, "w");
    if (frameTimes == nullptr) std::fprintf(stderr, "korvane: cannot write the frame times to %s\n", path);
}

void logFrameTime(long frame, double songSeconds, double ms) {
    if (frameTimes != nullptr) std::fprintf(frameTimes, "%ld %.3f %.3f\n", frame, songSeconds, ms);
}

void closeFrameTimes() {
    if (frameTimes == nullptr) return;
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(frameTimes) != 0) std::fprintf(stderr, "korvane: the frame times were not all written\n");
    frameTimes = nullptr;
}
