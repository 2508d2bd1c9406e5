/*
 * Checks a bounds-checked reader over a fixed block of bytes. Reads advance one shared position,
 * and a read, skip or seek past the end marks the reader failed instead of touching memory outside
 * the block.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsBothByteOrdersAndFailsPastTheEnd) {
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u32be(), 0x03040506u);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.u8(), 0);          // nothing left: zero, and the reader is failed from now on
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, PartialFieldAtTheEndIsNotRead) {
    const uint8_t data[] = {0xAA, 0xBB, 0xCC};
    ByteReader r(data, sizeof data);
    // Three bytes cannot fill a four-byte field, so the result is zero rather than a value built
    // from those present.
    EXPECT_EQ(r.u32le(), 0u);
    EXPECT_TRUE(r.failed());
}

TEST(ByteReader, FixedStringStopsAtNulAndSkipsTheWholeField) {
    const uint8_t data[] = {'a', 'b', 0, 'x', 'y', 'z'};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.fixedString(4), "ab");
    EXPECT_EQ(r.position(), 4u);
    // Two bytes remain after the first field, one short of three.
    EXPECT_EQ(r.fixedString(3), "");
    EXPECT_TRUE(r.failed());
}

TEST(ByteReader, SkipAndSeekAreBounded) {
    const uint8_t data[4] = {};
    ByteReader r(data, sizeof data);
    EXPECT_TRUE(r.skip(4));
    EXPECT_FALSE(r.skip(1));
    ByteReader s(data, sizeof data);
    EXPECT_FALSE(s.seek(5));
    EXPECT_TRUE(s.failed());
}
