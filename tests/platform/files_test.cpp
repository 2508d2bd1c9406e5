/*
 * Checks whole-file writing and reading against the real file system, first by a round trip in the
 * test's temporary folder, then by paths that cannot be opened, where the error text must carry
 * the path.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Files, WriteThenReadRoundTrips) {
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/files_test.bin";
    std::string error;
    const uint8_t bytes[] = {0, 1, 2, 255};
    ASSERT_TRUE(writeWholeFile(path, bytes, sizeof bytes, error)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(readWholeFile(path, back, error)) << error;
    EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 4));
    // An empty file, handed over as an empty vector's (null) data.
    std::vector<uint8_t> empty;
    // The path still holds four bytes and so does the vector read into: the write must truncate
    // the file and the read must replace the vector's old contents.
    ASSERT_TRUE(writeWholeFile(path, empty.data(), empty.size(), error)) << error;
    ASSERT_TRUE(readWholeFile(path, back, error)) << error;
    EXPECT_TRUE(back.empty());
    std::remove(path.c_str());
}

TEST(Files, MissingFileAndUnwritableFolderSayWhy) {
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_FALSE(readWholeFile("/nonexistent/folder/x.bin", data, error));
    EXPECT_NE(error.find("/nonexistent/folder/x.bin"), std::string::npos);
    EXPECT_NE(error.find("No such file"), std::string::npos);
    EXPECT_FALSE(writeWholeFile("/nonexistent/folder/x.bin", "a", 1, error));
    EXPECT_NE(error.find("/nonexistent/folder/x.bin"), std::string::npos);
}
