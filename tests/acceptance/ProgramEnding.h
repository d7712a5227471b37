#pragma once

#include "AppProcess.h"

#include <memory>

/** How an acceptance case lets go of the program it started: ended if it still runs, waited
    for, and its error output read for what a sanitized build's program reports there.
*/
struct ProgramEnding
{
    /** Ends the program if it still runs and waits for it to go; nothing without one. */
    static void end (std::unique_ptr<AppProcess>& app);

    /** Fails the case on any sanitizer report in the program's error output. */
    static void expectNoSanitizerReport (const juce::File& errorOutput);
};
