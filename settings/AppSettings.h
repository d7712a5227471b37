#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

/** What the settings file holds, as plain values.

    fromXml reads a document with every limit and default applied, so that nothing read from
    the file reaches the running program unchecked; toXml writes the document in its fixed
    order. The application fills the values from the live objects before a save and hands
    them out at start-up.
*/
struct AppSettings
{
    static constexpr float minGainDb = -24.0f;
    static constexpr float maxGainDb = 24.0f;

    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    juce::String monitorDevice;
    bool monitorOn = false;
    int spectrumSource = 0;
    int fftOrder = 11;
    int stableMarginMs = 5;
    bool stableMigrated = false;
    std::unique_ptr<juce::XmlElement> deviceSetup;
    std::optional<juce::String> scanPath;
    std::unique_ptr<juce::XmlElement> knownPlugins;
    std::unique_ptr<juce::XmlElement> plugins;
    bool miniOnClose = true;
    int uiScale = 115;
    bool hideCableNotice = false;
    std::vector<std::unique_ptr<juce::XmlElement>> presets;
    int currentPreset = 0;
    bool presetDirty = false;
    /** The mini window's remembered top-left; miniX below 0 means never placed. */
    int miniX = -1;
    int miniY = -1;

    /** The farthest a remembered mini-window position may lie from the origin; farther ones
        are taken as never placed.
    */
    static constexpr int maxMiniCoordinate = 1000000;

    AppSettings() = default;
    AppSettings (AppSettings&&) = default;
    AppSettings& operator= (AppSettings&&) = default;

    /** The settings of a document; a null document gives the defaults. */
    static AppSettings fromXml (const juce::XmlElement* document);

    /** The whole document, root "KELVANE". */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** A gain as the program may use it: within the gain limits, and 0 for what is not a
        number at all (a hand-edited "nan" or "inf" must not reach the audio thread).
    */
    static float limitGain (double gainDb);

    /** The requested scale: 100, 115 or 130; anything else counts as 115. */
    static int limitUiScale (int percent);
};
