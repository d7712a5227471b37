#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's look: the dark palette fed into every framework colour, rounded buttons,
    pill switches, thin-chevron combo boxes and soft call-out boxes.

    A ToggleButton whose component property "switch" is true draws as an on/off switch; the
    property "danger" makes its on colour Palette::danger.

    The control with the keyboard focus shows the FocusRing: buttons, switches and tick boxes,
    combo boxes, sliders and text editors, read-only ones and those of message boxes included.
*/
class KelvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KelvaneLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path& outline,
                                   juce::Image& cache) override;

    /** The framework's message boxes as AlertBox windows, laid out as the base look lays them. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    /** Bold text of the default family in its bold typeface where the platform needs one
        of its own (see PlatformFonts::uiTypeface).
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    juce::Typeface::Ptr boldTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaneLookAndFeel)
};
