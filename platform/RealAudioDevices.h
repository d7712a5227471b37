#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

/** Which of the machine's real devices the shared types offer, and whether any of them can
    carry sound at all.

    ALSA lists more than devices. With its PulseAudio and JACK plug-ins installed it lists the
    sound server's and JACK's entries whether a server runs or not, and rate converters and
    other plug-ins that only pass sound on to another device. On a machine with no sound card
    and no sound server none of them opens: such a machine is treated like one that lists
    nothing, and the simulated devices stand in. Rate converters are never offered, nor the
    JACK entry while no JACK server runs (a user who picks one silences the voice, and opening
    the JACK entry then only prints the JACK library's complaints).
*/
struct RealAudioDevices
{
    enum class Kind
    {
        device,        ///< a sound card's device, or a plug-in in front of one
        soundServer,   ///< a sound server's entry (PulseAudio, or PipeWire speaking its protocol)
        jack,          ///< the JACK server's entry
        rateConverter  ///< a rate converter, which only passes sound on to another device
    };

    struct Entry
    {
        juce::String name;
        Kind kind = Kind::device;
    };

    /** One look at the machine: what the framework's ALSA type lists, in its order, and what
        answers there.
    */
    struct Survey
    {
        std::vector<Entry> inputs, outputs;
        juce::String defaultInput, defaultOutput;  ///< the framework's default devices
        bool hasSoundCard = false;                 ///< the kernel lists a sound card
        bool soundServerAnswers = false;           ///< a sound server takes connections
        bool jackServerRuns = false;               ///< a JACK server's socket is there

        /** Tries to open a listed device for one direction; null: nothing opens. Only called
            for entries that may open: never for the JACK entry without a JACK server, nor for a
            sound server's entry while none answers (which could start one).
        */
        std::function<bool (const juce::String& name, bool isInput)> opens;
    };

    struct Offer
    {
        juce::StringArray inputs, outputs;        ///< both empty: no real device can carry sound
        int defaultInput = 0, defaultOutput = 0;  ///< indices into the lists
    };

    /** The devices worth offering: none at all unless one of them opens, which is only tried
        when the machine has a sound card or a server answers; then every entry but the ones
        that can never carry sound, with the framework's defaults (else the first) as defaults.
    */
    static Offer choose (const Survey& survey);

    /** This machine's survey, through an ALSA type that has scanned (null: nothing listed), or
        what a test gave to setSurveyForTests.
    */
    static Survey survey (juce::AudioIODeviceType* alsa);

    /** Makes survey() answer with what make returns, until it is given null: lets a test feed the
        shared types any device list, on any machine. Message thread only.
    */
    static void setSurveyForTests (std::function<Survey()> make);
};
