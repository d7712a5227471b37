#include "settings/AppSettings.h"
#include "settings/KeptXml.h"
#include "settings/OutsideText.h"

#include <cmath>

float AppSettings::limitGain (double gainDb)
{
    if (! std::isfinite (gainDb))
        return 0.0f;

    return (float) juce::jlimit ((double) minGainDb, (double) maxGainDb, gainDb);
}

int AppSettings::limitUiScale (int percent)
{
    return (percent == 100 || percent == 115 || percent == 130) ? percent : 115;
}

namespace
{
/** A screen coordinate of the mini window as the file holds it: a plain decimal within
    maxMiniCoordinate of the origin, or nothing.
*/
std::optional<int> readCoordinate (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return {};

    const auto value = trimmed.getIntValue();

    if (std::abs (value) > AppSettings::maxMiniCoordinate)
        return {};

    return value;
}
}

AppSettings AppSettings::fromXml (const juce::XmlElement* document)
{
    AppSettings s;

    if (document == nullptr)
        return s;

    const auto& d = *document;
    // Of the elements only what is read is kept, built anew (see KeptXml).
    auto keptOf = [&d] (const char* tag, auto keep) -> std::unique_ptr<juce::XmlElement>
    {
        if (auto* child = d.getChildByName (tag))
            return keep (*child);

        return {};
    };

    s.inputGainDb = limitGain (d.getDoubleAttribute ("inputGain", 0.0));
    s.outputGainDb = limitGain (d.getDoubleAttribute ("outputGain", 0.0));
    s.monitorDevice = d.getStringAttribute ("monitorDevice");
    s.monitorOn = d.getBoolAttribute ("monitorOn", false);
    s.spectrumSource = d.getIntAttribute ("spectrumSource", 0) == 1 ? 1 : 0;
    s.fftOrder = juce::jlimit (10, 12, d.getIntAttribute ("fftOrder", 11));
    s.stableMarginMs = juce::jlimit (1, 50, d.getIntAttribute ("stableMarginMs", 5));
    s.stableMigrated = d.getBoolAttribute ("stableMigrated", false);
    s.deviceSetup = keptOf ("DEVICESETUP", KeptXml::deviceSetup);

    if (d.hasAttribute ("scanPath"))
        s.scanPath = d.getStringAttribute ("scanPath");

    s.knownPlugins = keptOf ("KNOWNPLUGINS", KeptXml::knownPlugins);
    s.plugins = keptOf ("PLUGINS", [] (const juce::XmlElement& e) { return KeptXml::chain (e, "PLUGINS"); });
    s.miniOnClose = d.getBoolAttribute ("miniOnClose", true);
    s.uiScale = limitUiScale (d.getIntAttribute ("uiScale", 115));
    s.hideCableNotice = d.getBoolAttribute ("hideCableNotice", false);

    if (auto* presets = d.getChildByName ("PRESETS"))
    {
        // The limits of an imported preset hold here too: a preset larger than a preset file
        // may be is left out.
        for (auto* preset : presets->getChildWithTagNameIterator ("PRESET"))
            if (auto kept = KeptXml::preset (*preset); KeptXml::textBytes (*kept) <= OutsideText::maxPresetBytes)
                s.presets.push_back (std::move (kept));

        const int count = (int) s.presets.size();
        auto current = presets->getIntAttribute ("current", 0);
        current = current <= -2 ? -1 : juce::jmin (current, count - 1);

        s.presetDirty = presets->getBoolAttribute ("dirty", false) && current >= 0 && current < count;
        // Out of range only until a default preset exists; then the first one is current.
        s.currentPreset = juce::isPositiveAndBelow (current, count) ? current : 0;
    }

    if (d.hasAttribute ("miniX"))
    {
        // A hand-edited file may hold anything: a place far beyond any desktop, or one that
        // does not fit an int, would overflow as soon as the window is measured against it.
        const auto x = readCoordinate (d.getStringAttribute ("miniX"));
        const auto y = readCoordinate (d.getStringAttribute ("miniY", "0"));

        if (x.has_value() && y.has_value() && *x >= 0)
        {
            s.miniX = *x;
            s.miniY = *y;
        }
    }

    return s;
}

std::unique_ptr<juce::XmlElement> AppSettings::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("KELVANE");

    root->setAttribute ("inputGain", (double) inputGainDb);
    root->setAttribute ("outputGain", (double) outputGainDb);
    root->setAttribute ("monitorDevice", monitorDevice);
    root->setAttribute ("monitorOn", monitorOn ? 1 : 0);
    root->setAttribute ("spectrumSource", spectrumSource);
    root->setAttribute ("fftOrder", fftOrder);
    root->setAttribute ("stableMarginMs", stableMarginMs);
    root->setAttribute ("stableMigrated", 1);

    if (deviceSetup != nullptr)
        root->addChildElement (new juce::XmlElement (*deviceSetup));

    // Written even when empty: an empty list is the user's choice, a missing one means the
    // default folders.
    if (scanPath.has_value())
        root->setAttribute ("scanPath", *scanPath);

    if (knownPlugins != nullptr)
        root->addChildElement (new juce::XmlElement (*knownPlugins));

    root->addChildElement (plugins != nullptr ? new juce::XmlElement (*plugins)
                                              : new juce::XmlElement ("PLUGINS"));
    root->setAttribute ("miniOnClose", miniOnClose ? 1 : 0);
    root->setAttribute ("uiScale", uiScale);
    root->setAttribute ("hideCableNotice", hideCableNotice ? 1 : 0);

    auto* presetList = root->createNewChildElement ("PRESETS");
    presetList->setAttribute ("current", currentPreset);
    presetList->setAttribute ("dirty", presetDirty ? 1 : 0);

    for (const auto& preset : presets)
        presetList->addChildElement (new juce::XmlElement (*preset));

    if (miniX >= 0)
    {
        root->setAttribute ("miniX", miniX);
        root->setAttribute ("miniY", miniY);
    }

    return root;
}
