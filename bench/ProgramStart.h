#pragma once

// What the benchmarks that run the real program share: the environment of a start and the
// settings of a user with a chain of three zam-plugins effects in stable mode.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace bench
{
/** Sets the environment the program is started with and puts the old values back after. */
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment (std::map<std::string, std::optional<std::string>> values)
    {
        for (const auto& [name, value] : values)
        {
            const auto* old = std::getenv (name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
            set (name, value);
        }
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
            set (name, value);
    }

private:
    static void set (const std::string& name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    std::map<std::string, std::optional<std::string>> saved;
};

/** The environment of one start: its own home, simulated audio speaking a sine, the cable
    recorded into the home.
*/
ScopedEnvironment startEnvironment (const juce::File& home);

/** The settings of a user who set up the chain once: written by the program itself at the end
    of a start from the template, so that the device state and the presets are its own. Made
    once, below root; error tells why it could not be.
*/
struct SettingsTemplate
{
    juce::String text, error;
};

const SettingsTemplate& settingsTemplate (const juce::File& root);
}
