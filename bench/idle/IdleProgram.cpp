// A program that does nothing but keep running what the framework and the devices keep running
// in Orlenza with its main window closed: a small always-on-top window (the mini window), three
// 60 Hz timers started together (the VST3 hosting's parameter timers of three effects), a
// 30 Hz timer (the main timer) and two threads that wake every 10 ms at absolute deadlines (the
// simulated microphone and cable). BM_ProgramCpu measures it beside the program: what it costs
// is the least the program can cost on the machine and display it runs on.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
struct IdleTimer : public juce::Timer
{
    void timerCallback() override {}
};

struct SmallWindow : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** Wakes every 10 ms at absolute deadlines, as a simulated device's thread does. */
void pace (const std::atomic<bool>& stop)
{
    pthread_setname_np (pthread_self(), "Device pacing");
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);

    while (! stop.load())
    {
        deadline.tv_nsec += 10'000'000;

        if (deadline.tv_nsec >= 1'000'000'000)
        {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }

        while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        {
        }
    }
}
}

class IdleProgram : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orlenza idle program"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window.setSize (300, 116);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setAlwaysOnTop (true);
        window.setVisible (true);

        for (auto& timer : parameterTimers)
            timer.startTimerHz (60);

        mainTimer.startTimerHz (30);

        for (int i = 0; i < 2; ++i)
            devices.emplace_back ([this] { pace (stop); });
    }

    void shutdown() override
    {
        stop = true;

        for (auto& device : devices)
            device.join();
    }

private:
    SmallWindow window;
    IdleTimer parameterTimers[3], mainTimer;
    std::atomic<bool> stop { false };
    std::vector<std::thread> devices;
};

START_JUCE_APPLICATION (IdleProgram)
