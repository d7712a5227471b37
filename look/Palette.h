#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's one set of colours. Drawing code names these and derives shades from them
    with withAlpha, brighter and darker; none of them changes at run time.
*/
namespace Palette
{
inline const juce::Colour window      { 0xff0e1523 };
inline const juce::Colour sidebar     { 0xff0a101b };
inline const juce::Colour card        { 0xff131c2c };
inline const juce::Colour widget      { 0xff1a2538 };
inline const juce::Colour valueBox    { 0xff0d1422 };
inline const juce::Colour outline     { 0xff24324a };
inline const juce::Colour text        { 0xffffffff };
inline const juce::Colour textDim     { 0xff8f9bb2 };
inline const juce::Colour accent      { 0xff2f7cf6 };
inline const juce::Colour accentLight { 0xff5a9bff };
inline const juce::Colour running     { 0xff2fd26b };
inline const juce::Colour meterGreen  { 0xff1fc45a };
inline const juce::Colour meterYellow { 0xffd6f23e };
inline const juce::Colour warning     { 0xffffb547 };
inline const juce::Colour danger      { 0xffff4d5e };
inline const juce::Colour cyan        { 0xff27d3ff };
inline const juce::Colour blue        { 0xff2aa8ff };
}
