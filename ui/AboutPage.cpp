// The about page: the program's icon, name, version and what it does.

#include "ui/MainComponent.h"

#include "look/AppIcon.h"
#include "look/Palette.h"

void MainComponent::buildAboutPage()
{
    auto& page = pages[aboutPage];

    // Panels are cleared on each layout so they do not pile up; the one panel is the area's
    // top-left part, at most 660 by 330, so an area of 500 by 400 gives 500 by 330.
    page.onLayout = [&page] (juce::Rectangle<int> area)
    {
        page.panels.clear();
        page.panels.add (area.withSize (juce::jmin (area.getWidth(), 660), juce::jmin (area.getHeight(), 330)));
    };

    page.onPaint = [this] (juce::Graphics& g) { paintAboutPage (g); };
}

void MainComponent::paintAboutPage (juce::Graphics& g)
{
    // The icon is rendered once, at 128 pixels, on the first paint and then reused, drawn down to
    // 60 by 60 with high-quality resampling.
    if (aboutIcon.isNull())
        aboutIcon = AppIcon::render (128);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (aboutIcon, juce::Rectangle<float> (26.0f, 26.0f, 60.0f, 60.0f));

    const auto left = juce::Justification::centredLeft;

    g.setColour (Palette::text);
    g.setFont (juce::Font (38.0f, juce::Font::bold));
    g.drawText ("Orlenza", 100, 30, 400, 52, left, false);

    g.setFont (juce::Font (17.0f, juce::Font::plain));
    g.drawText ("Version " ORLENZA_VERSION_STRING, 34, 96, 400, 26, left, false);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (16.0f, juce::Font::plain));
    g.drawText (juce::String::fromUTF8 ("マイクに VST3 エフェクトをかけて VB-CABLE へ送るアプリ"), 34, 126, 580, 24, left, false);
}
