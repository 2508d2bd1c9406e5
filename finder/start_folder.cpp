/*
 * Picks the folder to search and says why when it is not the expected one. A folder given as an
 * operand settles the choice even when it is bad: the remembered one is then not tried.
 */
#include "finder/start_folder.h"

#include <filesystem>
#include <system_error>

namespace {
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    // Normalizing "/music/." leaves "/music/", and the slash is then dropped; the length test
    // keeps the root "/" whole.
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) full = path;
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}
}  // namespace

StartFolder chooseStartFolder(const std::vector<std::string>& operands, const std::string& remembered,
                              const std::string& current) {
    StartFolder chosen{absolute(current), ""};
    if (!operands.empty()) {
        const std::string& asked = operands.front();
        if (isFolder(asked)) chosen.folder = absolute(asked);
        else chosen.notice = asked + " is not a folder; searching the current folder";
        return chosen;
    }
    if (remembered.empty()) return chosen;
    if (isFolder(remembered)) chosen.folder = absolute(remembered);
    else chosen.notice = "The remembered folder " + remembered + " is gone; searching the current folder";
    return chosen;
}
