// The part of video file writing that needs no encoder: the container a file name asks for, the
// checks of a path and a picture size, and loading the encoder library.
#include "platform/video_file.h"

#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"

// The encoder library's entry point; linked in (tests) or looked up in the loaded library.
extern "C" VideoFileWriter* korvaneOpenVideoFile(const std::string& path, const std::string& container,
                                                  const VideoFormat& format, std::string& error)
    __attribute__((weak));

namespace {

constexpr const char* kEncoderLibrary = "korvane-video.so";

using OpenVideoFile = VideoFileWriter* (*)(const std::string&, const std::string&, const VideoFormat&, std::string&);

std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The encoder library's entry point, loaded once (beside the program, then in ../lib/korvane/);
// null with the reason in `why` when it cannot be loaded. The library stays loaded.
OpenVideoFile encoderEntry(std::string& why) {
    static std::once_flag once;
    static OpenVideoFile entry = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        if (&korvaneOpenVideoFile != nullptr) {
            entry = &korvaneOpenVideoFile;
            return;
        }
        const std::string here = executableDirectory();
        for (const std::string& path : {here + "/" + kEncoderLibrary, here + "/../lib/korvane/" + kEncoderLibrary}) {
            void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                const char* text = dlerror();
                if (failure.empty() && text) failure = text;
                continue;
            }
            entry = reinterpret_cast<OpenVideoFile>(dlsym(library, "korvaneOpenVideoFile"));
            if (entry) return;
            failure = path + " is not the player's encoder library";
            dlclose(library);
        }
    });
    why = failure;
    return entry;
}

}  // namespace

bool videoContainerForPath(const std::string& path, std::string& container, std::string& error) {
    const std::string ext = lowerExtension(path);
    if (ext.empty() || ext == ".mp4") container = "mp4";
    else if (ext == ".mkv") container = "matroska";
    else if (ext == ".mov") container = "mov";
    else {
        error = path + ": a video file name must end in .mp4, .mkv or .mov";
        return false;
    }
    return true;
}

std::unique_ptr<VideoFileWriter> VideoFileWriter::create(const std::string& path, const VideoFormat& format,
                                                         std::string& error) {
    std::string container;
    if (!videoContainerForPath(path, container, error)) return nullptr;
    if (format.width <= 0 || format.height <= 0 || format.width % 2 || format.height % 2 || format.fps <= 0) {
        error = path + ": the picture size must be even, such as 1280x720, not " + std::to_string(format.width) +
                "x" + std::to_string(format.height);
        return nullptr;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a video file name";
        return nullptr;
    }
    std::string why;
    const OpenVideoFile open = encoderEntry(why);
    if (!open) {
        error = path + ": the video encoders could not be loaded (" + std::string(kEncoderLibrary) +
                (why.empty() ? "" : ": " + why) + ")";
        return nullptr;
    }
    return std::unique_ptr<VideoFileWriter>(open(path, container, format, error));
}
