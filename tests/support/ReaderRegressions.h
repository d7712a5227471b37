#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support
{
/** Ends the test program with a message when the scope it guards runs longer than its limit:
    a reader that hangs fails its test instead of holding the whole run.
*/
class Watchdog
{
public:
    Watchdog (std::string what, std::chrono::seconds limit)
        : watcher ([this, what = std::move (what), limit]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! done.wait_for (lock, limit, [this] { return finished; }))
              {
                  std::fprintf (stderr, "hung for more than %lld s: %s\n", (long long) limit.count(), what.c_str());
                  std::_Exit (1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        done.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};

/** The inputs that once found a fault in a reader, kept in fuzz/regressions/kind: every file
    there is refused, except those whose name starts with "accepted-".
*/
struct Regression
{
    juce::File file;
    bool accepted;
};

inline std::vector<Regression> regressions (const char* kind)
{
    std::vector<Regression> found;

    for (const auto& file : juce::File (ORLENZA_REGRESSION_DIR).getChildFile (kind)
                                .findChildFiles (juce::File::findFiles, false))
        found.push_back ({ file, file.getFileName().startsWith ("accepted-") });

    std::sort (found.begin(), found.end(), [] (const Regression& a, const Regression& b) { return a.file < b.file; });
    return found;
}
}
