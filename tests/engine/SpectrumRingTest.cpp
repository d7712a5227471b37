// The spectrum ring is written by the audio thread and read by the interface's timer while the
// audio runs: the read must neither block the writer nor race with it (the sanitizer builds
// run this).

#include "support/TestSupport.h"

#include <thread>

TEST (SpectrumRing, IsReadWhileTheAudioThreadWritesIt)
{
    AudioEngine engine;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Each block carries one value, 1 … 4, so every sample the reader sees is one of them.
    std::thread audio ([&]
    {
        std::vector<float> input (480), left (480), right (480);

        while (! stop)
        {
            std::fill (input.begin(), input.end(), 0.25f * (float) (blocks % 4 + 1));
            testing_support::runBlock (engine, input.data(), left.data(), right.data(), 480);
            ++blocks;
        }
    });

    std::vector<float> frame (4096);
    int framesRead = 0;

    while (blocks < 400 || framesRead < 50)
    {
        const auto blocksBefore = blocks.load();
        AudioEngine::readSpectrumRing (engine.spectrumRing, engine.spectrumWritePos.load (std::memory_order_acquire),
                                       frame.data(), (int) frame.size());
        ++framesRead;

        if (blocksBefore > 20)
        {
            for (auto sample : frame)
                ASSERT_TRUE (sample == 0.25f || sample == 0.5f || sample == 0.75f || sample == 1.0f) << sample;
        }
    }

    stop = true;
    audio.join();
}

TEST (SpectrumRing, ReadsTheNewestSamplesOldestFirstAcrossTheWrap)
{
    AudioEngine engine;
    std::vector<float> input (3000), left (3000), right (3000);

    // Three blocks of 3000 fill 9000 samples: the ring has wrapped and ends at 808.
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 3000; ++i)
            input[(size_t) i] = (float) (block * 3000 + i) / 16384.0f;

        testing_support::runBlock (engine, input.data(), left.data(), right.data(), 3000);
    }

    ASSERT_EQ (engine.spectrumWritePos.load(), 9000 - AudioEngine::spectrumSize);

    for (int count : { 1, 1024, 4096, AudioEngine::spectrumSize, AudioEngine::spectrumSize + 5 })
    {
        SCOPED_TRACE (count);
        const auto copied = juce::jmin (count, AudioEngine::spectrumSize);
        std::vector<float> dest ((size_t) count, -1.0f);
        AudioEngine::readSpectrumRing (engine.spectrumRing, engine.spectrumWritePos, dest.data(), count);

        for (int i = 0; i < copied; ++i)
            ASSERT_FLOAT_EQ (dest[(size_t) i], (float) (9000 - copied + i) / 16384.0f) << i;

        for (int i = copied; i < count; ++i)
            ASSERT_EQ (dest[(size_t) i], -1.0f);
    }
}
