/*
 * Lets go of a started program after a case and checks what it wrote to its error output.
 */
#include "ProgramEnding.h"

#include <gtest/gtest.h>

void ProgramEnding::end (std::unique_ptr<AppProcess>& app)
{
    if (app == nullptr)
        return;

    if (app->isRunning())
        app->terminate();

    // The wait is up to 20 seconds, and its result is not checked.
    app->waitForExit (20000);
}

void ProgramEnding::expectNoSanitizerReport (const juce::File& errorOutput)
{
    const auto errors = errorOutput.loadFileAsString();

    // Each marker found fails the case once, printing the whole output.
    for (const auto* report : { "AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer" })
        EXPECT_FALSE (errors.contains (report)) << "the program's error output:\n" << errors;
}
