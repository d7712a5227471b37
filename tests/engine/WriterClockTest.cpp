#include "engine/DriftReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr double blockSeconds = block / rate;

struct HandOverCase
{
    const char* what;
    double lateMs;          // each block hands its samples over up to that late (uniformly)
    double leastMs;         // the least hand-over delay it must show
};

void PrintTo (const HandOverCase& c, std::ostream* os) { *os << c.what; }

class WriterClockHandOver : public ::testing::TestWithParam<HandOverCase> {};

// The level counts a sample from the writer's typical block; a sample of a late writer was
// there that much earlier, which its latency has to hold. The writer's samples were taken in
// on a clock whose count was zero at 1 s, so the delay is how far its origin is from that.
TEST_P (WriterClockHandOver, IsHowFarTheTypicalBlockIsFromTheSamplesOwnTime)
{
    const auto c = GetParam();
    DriftReader::WriterClock writer;
    std::mt19937 random (3);
    std::uniform_real_distribution<double> late (0.0, c.lateMs / 1000.0);

    constexpr double samplesOrigin = 1.0;
    constexpr double withinMs = 0.3;
    auto time = 0.0;

    for (int i = 1; i * blockSeconds < 60.0; ++i)
    {
        time = std::max (time, samplesOrigin + i * blockSeconds + late (random));
        writer.wrote (block, time, rate);
    }

    const auto delayMs = writer.getHandOverDelay() * 1000.0;
    EXPECT_NEAR (delayMs, (writer.getOrigin() - samplesOrigin) * 1000.0, withinMs);
    EXPECT_GE (delayMs, c.leastMs);
}

INSTANTIATE_TEST_SUITE_P (
    Lateness, WriterClockHandOver,
    ::testing::Values (HandOverCase { "on time", 0.0, 0.0 },
                       HandOverCase { "late by up to 16 ms", 16.0, 4.0 }));
}
