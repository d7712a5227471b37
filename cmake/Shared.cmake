# What every configuration of the program's code shares: the normal, sanitized and Windows
# builds (CMakeLists.txt) and the readers' fuzz targets (fuzz/CMakeLists.txt).

# ccache when present (its cache is shared by all the builds).
find_program(ORLENZA_CCACHE ccache)
if(ORLENZA_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ORLENZA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ORLENZA_CCACHE}")
endif()

# The framework's settings.
set(ORLENZA_JUCE_DEFINITIONS
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_AU=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_ALSA=1
    JUCE_JACK=0
    JUCE_USE_XINERAMA=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
