// The queue of pictures from the drawing thread to a writer thread: order, the bounded pool of
// buffers, a writer's failure, and ending with pictures still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/shell/picture_queue.h"

// Twenty 16-byte pictures pass through a pool of two buffers, so takeBuffer has to hand out
// buffers that earlier pictures used.
TEST(PictureQueue, PicturesAreWrittenInOrderFromAPoolOfBuffersThatAreUsedAgain) {
    std::vector<int64_t> tags;
    std::vector<uint8_t> firstBytes;
    std::set<const uint8_t*> buffersSeen;
    std::mutex seen;
    PictureQueue queue(16, 2, "test-writer", [&](const PictureQueue::Picture& picture, std::string&) {
        // The callback fills these containers while the test's own thread is still queueing; the
        // checks below read them without the lock, which relies on finish having waited for the
        // writer.
        std::lock_guard<std::mutex> lock(seen);
        tags.push_back(picture.tag);
        firstBytes.push_back(picture.pixels[0]);
        // Moving a vector keeps its allocation, so the data address identifies a buffer on its way
        // through the queue.
        buffersSeen.insert(picture.pixels.data());
        return true;
    });
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(queue.takeBuffer(pixels, error)) << error;
        ASSERT_EQ(pixels.size(), 16u);
        // The number travels both in the pixels and in the tag, so a buffer refilled before it was
        // written would show as a wrong first byte beside a right tag.
        pixels[0] = uint8_t(i);
        queue.hand(std::move(pixels), 100 + i);
    }
    std::string error;
    ASSERT_TRUE(queue.finish(error)) << error;
    ASSERT_EQ(tags.size(), 20u) << "finish waits for every queued picture";
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(tags[size_t(i)], 100 + i);
        EXPECT_EQ(firstBytes[size_t(i)], uint8_t(i));
    }
    EXPECT_LE(buffersSeen.size(), 2u) << "the pictures travel in the pool's buffers";
}

TEST(PictureQueue, AWritersFailureIsToldAtTheNextBufferAndAtTheEndAndStopsTheWriting) {
    std::atomic<int> written{0};
    PictureQueue queue(4, 1, "test-writer", [&](const PictureQueue::Picture& picture, std::string& error) {
        // Tag 1 is the second picture. With a single buffer, the take for i = 2 can't be served
        // until that picture has been dealt with, so it returns the failure, and only picture 0
        // has been counted.
        if (picture.tag == 1) {
            error = "frame-000001.png.part: cannot be created";
            return false;
        }
        ++written;
        return true;
    });
    std::string error;
    bool failed = false;
    for (int i = 0; i < 5 && !failed; ++i) {
        std::vector<uint8_t> pixels;
        if (!queue.takeBuffer(pixels, error)) {
            failed = true;
            break;
        }
        queue.hand(std::move(pixels), i);
    }
    EXPECT_TRUE(failed) << "with one buffer, the drawing thread hears of the failure before its third frame";
    EXPECT_EQ(error, "frame-000001.png.part: cannot be created");
    std::string atEnd;
    EXPECT_FALSE(queue.finish(atEnd));
    EXPECT_EQ(atEnd, error);
    EXPECT_EQ(written.load(), 1) << "nothing after the failed picture is written";
}

TEST(PictureQueue, EndingWithoutFinishingWhileAPictureIsBeingWrittenReturnsWithoutWritingAllOfThem) {
    std::atomic<int> written{0};
    // The flags and the thread are declared outside the block because the callback and the
    // releaser still use them while the queue is being destroyed.
    std::atomic<bool> writing{false}, release{false};
    std::thread releaser;
    {
        PictureQueue queue(4, 3, "test-writer", [&](const PictureQueue::Picture&, std::string&) {
            writing.store(true);
            while (!release.load()) std::this_thread::yield();
            ++written;
            return true;
        });
        // Three buffers for three pictures: with fewer, takeBuffer would wait on a writer that is
        // held until the releaser starts, further down.
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> pixels;
            std::string error;
            ASSERT_TRUE(queue.takeBuffer(pixels, error));
            queue.hand(std::move(pixels), i);
        }
        while (!writing.load()) std::this_thread::yield();
        // The first picture is being written and two wait; the queue goes away (an export that
        // failed) while the writer is still busy.
        releaser = std::thread([&] {
            // The pause gives this thread time to leave the block, so that the queue's destructor
            // normally meets a writer still inside its callback.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.store(true);
        });
    }
    releaser.join();
    EXPECT_GE(written.load(), 1) << "the picture being written is finished";
    EXPECT_LE(written.load(), 3);
}
