// An asset archive written to a temporary file and opened, as the player opens its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive.h"

struct TestArchiveFile {
    FILE* stream = nullptr;
    std::vector<ArchiveEntry> entries;
    std::string path;
    explicit TestArchiveFile(const std::vector<ArchiveFile>& files, const std::string& name = "test.zrc") {
        path = ::testing::TempDir() + name;
        std::string error;
        EXPECT_TRUE(writeArchive(path, files, error)) << error;
        EXPECT_TRUE(openArchive(path, stream, entries, error)) << error;
    }
    ~TestArchiveFile() {
        if (stream) std::fclose(stream);
        std::remove(path.c_str());
    }
    TestArchiveFile(const TestArchiveFile&) = delete;
    TestArchiveFile& operator=(const TestArchiveFile&) = delete;
};
