// The keyboard poll and the delay as the program uses them: keys typed ahead come out
// oldest first, an empty poll never repeats the last key, a flood is cut at the queue's
// bound without disturbing the order, and a zero delay does not wait.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/key_queue.h"
#include "platform/platform.h"

namespace tempora::test {
namespace {

// Counts what the poll and the delay ask of the backend.
struct CountingBackend : Backend {
    std::vector<std::uint16_t> delays;
    std::vector<double> waits; // what each delay was told to wait
    std::vector<bool> idlePolls;
    int start() override { return 0; }
    void stop() override {}
    void beforePoll(bool idle) override { idlePolls.push_back(idle); }
    void delay(std::uint16_t ms, double wait) override {
        delays.push_back(ms);
        waits.push_back(wait);
    }
    void consoleLine(std::string_view) override {}
};

class KeyQueue : public ::testing::Test {
protected:
    void SetUp() override {
        clearKeyQueue();
        setBackend(&backend);
    }
    void TearDown() override {
        setBackend(nullptr);
        clearKeyQueue();
        setDelaySpeed(1);
    }

    // Polls once and returns what came as {charCode, scanCode}; kind must match.
    PcKey poll() {
        pollKey(keyEvent);
        EXPECT_EQ(keyEvent.kind, (keyEvent.charCode || keyEvent.scanCode) ? KeyPressed : 0);
        return {keyEvent.charCode, keyEvent.scanCode};
    }

    CountingBackend backend;
};

bool same(PcKey a, PcKey b) { return a.charCode == b.charCode && a.scanCode == b.scanCode; }

TEST_F(KeyQueue, KeysComeOutOldestFirst) {
    const PcKey typed[] = {{'c', 0x2E}, {0, 0x3B}, {13, 0x1C}, {'5', 0x06}, {0, 0x48}, {'H', 0x23}};
    for (PcKey k : typed) ASSERT_TRUE(pushKey(k));
    for (PcKey k : typed) {
        PcKey got = poll();
        EXPECT_TRUE(same(got, k)) << int(got.charCode) << "/" << int(got.scanCode);
        EXPECT_EQ(keyEvent.kind, KeyPressed);
    }
    EXPECT_TRUE(keyQueueEmpty());
}

TEST_F(KeyQueue, AnEmptyPollClearsAllThreeFields) {
    pushKey({27, 0x01});
    pollKey(keyEvent);
    ASSERT_EQ(keyEvent.charCode, 27);
    for (int i = 0; i < 3; ++i) {
        pollKey(keyEvent);
        EXPECT_EQ(keyEvent.kind, 0);
        EXPECT_EQ(keyEvent.charCode, 0) << "never the previous key";
        EXPECT_EQ(keyEvent.scanCode, 0) << "never the previous key";
    }
    KeyEvent other{KeyPressed, 'x', 0x2D}; // any record the caller passes
    pollKey(other);
    EXPECT_EQ(other.kind, 0);
    EXPECT_EQ(other.charCode, 0);
    EXPECT_EQ(other.scanCode, 0);
}

TEST_F(KeyQueue, AFloodIsCutAtTheBoundAndKeepsItsOrder) {
    const int flood = 300;
    int accepted = 0;
    for (int i = 0; i < flood; ++i) {
        bool taken = pushKey({static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 256 + 1)});
        EXPECT_EQ(taken, i < static_cast<int>(KeyQueueCapacity)) << i;
        accepted += taken;
    }
    EXPECT_EQ(accepted, 256);
    EXPECT_EQ(keyQueueSize(), 256u);
    for (int i = 0; i < 256; ++i) {
        PcKey got = poll();
        ASSERT_TRUE(same(got, {static_cast<std::uint8_t>(i), 1})) << "key " << i;
    }
    EXPECT_TRUE(same(poll(), {0, 0})) << "the dropped keys never come";

    // The queue keeps working, and in order, once it has been full and emptied.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(pushKey({static_cast<std::uint8_t>(i), 2}));
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(same(poll(), {static_cast<std::uint8_t>(i), 2})) << i;
    }
}

TEST_F(KeyQueue, AZeroDelayReturnsAtOnce) {
    delayMs(0);
    EXPECT_TRUE(backend.delays.empty());
    delayMs(1);
    delayMs(2000);
    EXPECT_EQ(backend.delays, (std::vector<std::uint16_t>{1, 2000}));
}

// The speed is applied here, once, for every backend; one out of range, or no number,
// is taken as the nearest bound.
TEST_F(KeyQueue, EveryDelayIsDividedByTheDelaySpeed) {
    const struct {
        double set, speed, wait; // the wait of a 1000 ms delay
    } cases[] = {
        {1, 1, 1000},   {4, 4, 250},       {0.25, 0.25, 4000}, {16, 16, 62.5},
        {0.1, 0.25, 4000}, {40, 16, 62.5}, {-3, 0.25, 4000},   {std::nan(""), 0.25, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        backend.delays.clear();
        backend.waits.clear();
        setDelaySpeed(c.set);
        EXPECT_EQ(delaySpeed(), c.speed);
        delayMs(1000);
        EXPECT_EQ(backend.delays, (std::vector<std::uint16_t>{1000}));
        EXPECT_EQ(backend.waits, (std::vector<double>{c.wait}));
    }
}

TEST_F(KeyQueue, KeysTypedDuringADelayWaitForTheNextPoll) {
    struct TypingBackend : CountingBackend {
        void delay(std::uint16_t ms, double wait) override {
            CountingBackend::delay(ms, wait);
            pushKey({' ', 0x39});
            pushKey({27, 0x01});
        }
    } typing;
    setBackend(&typing);
    delayMs(1000);
    EXPECT_TRUE(same(poll(), {' ', 0x39}));
    EXPECT_TRUE(same(poll(), {27, 0x01}));
    EXPECT_TRUE(same(poll(), {0, 0}));
}

// The backend may wait for the next event only when nothing can have changed since the
// last empty poll; a drawing call must count as a change, or a picture would be late.
TEST_F(KeyQueue, OnlyAProgramThatDidNothingButPollIsIdle) {
    const struct {
        const char* name;
        void (*between)();
        bool idle;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a key taken", [] {
             pushKey({'c', 0x2E});
             pollKey(keyEvent);
         }, false},
        {"a delay", [] { delayMs(100); }, false},
        {"drawing", [] { drawText(0, 0, "Run"); }, false},
        {"a bar", [] { fillBar(0, 0, 9, 9); }, false},
        {"a new background", [] { setBackgroundColour(1); }, false},
        {"settings only", [] {
             setDrawColour(4);
             setFill(SolidFill, 2);
             setLineWidth(3);
         }, true},
    };
    for (const auto& c : cases) {
        resetGraphicsState();
        pollKey(keyEvent);
        pollKey(keyEvent);
        c.between();
        backend.idlePolls.clear();
        pollKey(keyEvent);
        ASSERT_EQ(backend.idlePolls.size(), 1u);
        EXPECT_EQ(backend.idlePolls[0], c.idle) << c.name;
    }
}

} // namespace
} // namespace tempora::test
