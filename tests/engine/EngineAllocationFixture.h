#pragma once

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

/** The allocation tests' fixture, shared by every file of the suite (a suite has exactly one
    fixture class): skips where the sanitizer owns the heap and gives each test an engine.
*/
class EngineAllocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! AllocationCounter::isAvailable())
            GTEST_SKIP() << "the sanitizer owns the heap";
    }

    AudioEngine engine;
};
