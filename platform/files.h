// Whole-file reading and writing, with the reason for a failure in plain words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file into out. On failure returns false and puts "PATH: reason" into error.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// Writes data to path through a temporary file beside it (temp, or by default path + ".tmp" and the
// process id) and a rename, so that a failed write never leaves a half-written file in place. On
// failure returns false with the reason in error, and the temporary file is removed.
bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error,
                    const std::string& temp = "");
