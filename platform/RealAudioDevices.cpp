#include "platform/RealAudioDevices.h"

#include <algorithm>
#include <map>

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
 #include <cerrno>
 #include <cstdlib>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

namespace
{
    std::function<RealAudioDevices::Survey()>& surveyForTests()
    {
        static std::function<RealAudioDevices::Survey()> make;
        return make;
    }
}

RealAudioDevices::Offer RealAudioDevices::choose (const Survey& survey)
{
    const auto isOffered = [&survey] (const Entry& e)
    {
        return e.kind != Kind::rateConverter && (e.kind != Kind::jack || survey.jackServerRuns);
    };

    const auto mayOpen = [&] (const Entry& e)
    {
        return isOffered (e) && (e.kind != Kind::soundServer || survey.soundServerAnswers);
    };

    // Without a card or a server every entry leads nowhere: nothing is tried, so nothing
    // prints its complaints or starts a server.
    if (! (survey.hasSoundCard || survey.soundServerAnswers || survey.jackServerRuns) || survey.opens == nullptr)
        return {};

    const auto anyOpens = [&] (const std::vector<Entry>& entries, bool isInput)
    {
        return std::any_of (entries.begin(), entries.end(),
                            [&] (const Entry& e) { return mayOpen (e) && survey.opens (e.name, isInput); });
    };

    if (! anyOpens (survey.outputs, false) && ! anyOpens (survey.inputs, true))
        return {};

    Offer offer;

    for (const auto& e : survey.inputs)
        if (isOffered (e))
            offer.inputs.add (e.name);

    for (const auto& e : survey.outputs)
        if (isOffered (e))
            offer.outputs.add (e.name);

    offer.defaultInput = juce::jmax (0, offer.inputs.indexOf (survey.defaultInput));
    offer.defaultOutput = juce::jmax (0, offer.outputs.indexOf (survey.defaultOutput));
    return offer;
}

void RealAudioDevices::setSurveyForTests (std::function<Survey()> make)
{
    surveyForTests() = std::move (make);
}

#if JUCE_LINUX
namespace
{
    juce::String hint (const void* entry, const char* field)
    {
        char* text = snd_device_name_get_hint (entry, field);
        const auto s = juce::String::fromUTF8 (text);
        ::free (text);
        return s;
    }

    /** The ALSA name of each entry the framework lists, by the name it shows: the framework
        names an entry after its description, and adds "default" and "pulse" under names of its
        own when they are not in the hints. Names it had to number apart stay unknown.
    */
    std::map<juce::String, juce::String> alsaIdsByName (bool wantInputs)
    {
        std::map<juce::String, juce::String> ids;
        void** hints = nullptr;

        if (snd_device_name_hint (-1, "pcm", &hints) == 0)
        {
            for (auto** h = hints; *h != nullptr; ++h)
            {
                const auto id = hint (*h, "NAME");
                const auto description = hint (*h, "DESC").replace ("\n", "; ");
                const auto direction = hint (*h, "IOID");

                // The entries the framework leaves out, as it does.
                if (id.isEmpty() || id.startsWith ("default:") || id.startsWith ("sysdefault:")
                    || id.startsWith ("plughw:") || id == "null")
                    continue;

                if (direction != (wantInputs ? "Output" : "Input"))
                    ids.emplace (description.isNotEmpty() ? description : id, id);
            }

            snd_device_name_free_hint (hints);
        }

        ids.emplace (wantInputs ? "Default ALSA Input" : "Default ALSA Output", "default");
        ids.emplace (wantInputs ? "Pulseaudio input" : "Pulseaudio output", "pulse");
        return ids;
    }

    /** The plug-in type behind an ALSA name ("hw", "plug", "pulse", "jack", "rate" …). */
    juce::String pluginType (const juce::String& id)
    {
        juce::String type;
        snd_config_t* definition = nullptr;

        if (snd_config_update() >= 0
            && snd_config_search_definition (snd_config, "pcm", id.toRawUTF8(), &definition) >= 0)
        {
            snd_config_t* node = nullptr;
            const char* text = nullptr;

            if (snd_config_search (definition, "type", &node) >= 0 && snd_config_get_string (node, &text) >= 0)
                type = juce::String::fromUTF8 (text);

            snd_config_delete (definition);
        }

        return type;
    }

    RealAudioDevices::Kind kindOf (const juce::String& id)
    {
        using Kind = RealAudioDevices::Kind;
        const auto type = pluginType (id);
        const auto base = id.upToFirstOccurrenceOf (":", false, false);

        if (type == "jack" || (type.isEmpty() && base == "jack"))
            return Kind::jack;

        if (type == "pulse" || (type.isEmpty() && base == "pulse"))
            return Kind::soundServer;

        if (type == "rate" || (type.isEmpty() && base.endsWith ("rate")))
            return Kind::rateConverter;

        return Kind::device;
    }

    bool hasSoundCard()
    {
        // The kernel's list holds a line per card, starting with its number.
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/asound/cards").loadFileAsString()))
            if (juce::CharacterFunctions::isDigit (line.trimStart()[0]))
                return true;

        return false;
    }

    bool socketAnswers (const juce::String& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto utf8 = path.toStdString();

        if (utf8.empty() || utf8.size() >= sizeof (address.sun_path))
            return false;

        std::copy (utf8.begin(), utf8.end(), address.sun_path);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        const auto answered = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return answered;
    }

    juce::String environment (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }

    /** Whether a PulseAudio server (or PipeWire's, which speaks its protocol) takes
        connections, asked without starting one: opening its ALSA entry would start a server
        for a user whose machine lets it.
    */
    bool soundServerAnswers()
    {
        juce::StringArray sockets;

        for (auto server : juce::StringArray::fromTokens (environment ("PULSE_SERVER"), false))
        {
            if (server.startsWith ("{"))
                server = server.fromFirstOccurrenceOf ("}", false, false);

            if (server.startsWith ("unix:"))
                sockets.add (server.substring (5));
            else if (server.startsWith ("/"))
                sockets.add (server);
            else if (server.isNotEmpty())
                return true; // a server over the network: the device's own probe tells
        }

        if (const auto runtime = environment ("XDG_RUNTIME_DIR"); runtime.startsWith ("/"))
            sockets.add (runtime + "/pulse/native");

        // Without a runtime folder the server keeps its socket behind a link in the user's
        // configuration folder; a system-wide server keeps it in /run.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        for (const auto& folder : { home.getChildFile (".config/pulse"), home.getChildFile (".pulse") })
            for (const auto& runtime : folder.findChildFiles (juce::File::findDirectories, false, "*-runtime"))
                sockets.add (runtime.getChildFile ("native").getFullPathName());

        sockets.add ("/run/pulse/native");
        sockets.add ("/var/run/pulse/native");

        return std::any_of (sockets.begin(), sockets.end(), socketAnswers);
    }

    bool isSocket (const juce::String& path)
    {
        struct stat info {};
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode);
    }

    /** Whether a JACK server runs: its socket in the shared-memory folder, where both JACK
        versions keep it.
    */
    bool jackServerRuns()
    {
        auto server = environment ("JACK_DEFAULT_SERVER");

        if (server.isEmpty())
            server = "default";

        const auto uid = juce::String ((int) ::getuid());

        return isSocket ("/dev/shm/jack_" + server + "_" + uid + "_0")
            || isSocket ("/dev/shm/jack_" + server + "_0")
            || isSocket ("/dev/shm/jack-" + uid + "/" + server + "/jack_0");
    }

    /** Opens and closes the device without waiting; one that another program holds counts
        as there.
    */
    bool opens (const juce::String& id, bool isInput)
    {
        if (id.isEmpty())
            return false;

        snd_pcm_t* handle = nullptr;
        const auto result = snd_pcm_open (&handle, id.toRawUTF8(),
                                          isInput ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                                          SND_PCM_NONBLOCK);

        if (result >= 0)
            snd_pcm_close (handle);

        return result >= 0 || result == -EBUSY;
    }
}
#endif

RealAudioDevices::Survey RealAudioDevices::survey (juce::AudioIODeviceType* alsa)
{
    if (auto& make = surveyForTests())
        return make();

    Survey survey;

   #if JUCE_LINUX
    if (alsa == nullptr)
        return survey;

    auto inputIds = std::make_shared<std::map<juce::String, juce::String>> (alsaIdsByName (true));
    auto outputIds = std::make_shared<std::map<juce::String, juce::String>> (alsaIdsByName (false));

    const auto idOf = [] (const std::map<juce::String, juce::String>& ids, const juce::String& name)
    {
        const auto found = ids.find (name);
        return found != ids.end() ? found->second : juce::String();
    };

    for (const auto isInput : { true, false })
    {
        const auto names = alsa->getDeviceNames (isInput);
        auto& entries = isInput ? survey.inputs : survey.outputs;
        const auto& ids = isInput ? *inputIds : *outputIds;

        for (const auto& name : names)
        {
            const auto id = idOf (ids, name);
            entries.push_back ({ name, id.isNotEmpty() ? kindOf (id) : Kind::device });
        }

        (isInput ? survey.defaultInput : survey.defaultOutput) = names[alsa->getDefaultDeviceIndex (isInput)];
    }

    survey.hasSoundCard = hasSoundCard();
    survey.soundServerAnswers = soundServerAnswers();
    survey.jackServerRuns = jackServerRuns();
    survey.opens = [inputIds, outputIds, idOf] (const juce::String& name, bool isInput)
    {
        return opens (idOf (isInput ? *inputIds : *outputIds, name), isInput);
    };
   #else
    juce::ignoreUnused (alsa);
   #endif

    return survey;
}
