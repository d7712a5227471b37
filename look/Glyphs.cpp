/*
 * Draws line glyphs in the largest square centred in the given area, with every point written in a
 * unit square that GlyphSpace maps onto it. Most kinds build one path and stroke it once at the
 * end with round ends and joints, in the one colour set at the start. A few draw parts of their
 * own (filled cups, knobs, dots, flat-ended spokes, a letter) and return early. A kind not listed
 * in the switch draws nothing.
 */
#include "look/Glyphs.h"

namespace
{
// Arcs here are measured as JUCE measures them: clockwise from 12 o'clock.
constexpr auto pi = juce::MathConstants<float>::pi;

/** Maps the unit square onto the glyph's square. */
struct GlyphSpace
{
    // The top-left corner of the glyph's square and the length of its side in pixels.
    float x0, y0, size;

    // On a 20 px square at (10, 10), the unit point (0.5, 0.5) gives (20, 20).
    juce::Point<float> at (float u, float v) const { return { x0 + u * size, y0 + v * size }; }
    // Lengths scale by the side alone, so circles and corners stay round.
    float len (float l) const { return l * size; }

    // A diameter of 0.84 on a 20 px square gives a 16.8 px circle.
    juce::Rectangle<float> circle (float cu, float cv, float diameter) const
    {
        return juce::Rectangle<float> (len (diameter), len (diameter)).withCentre (at (cu, cv));
    }

    // Each call starts a new open subpath, so separate calls never join up.
    void lines (juce::Path& p, std::initializer_list<juce::Point<float>> unitPoints) const
    {
        auto first = true;

        for (auto pt : unitPoints)
        {
            if (first)
                p.startNewSubPath (at (pt.x, pt.y));
            else
                p.lineTo (at (pt.x, pt.y));

            first = false;
        }
    }

    // Starts a new subpath, with the same radius both ways.
    void arc (juce::Path& p, float cu, float cv, float radius, float from, float to) const
    {
        const auto c = at (cu, cv);
        p.addCentredArc (c.x, c.y, len (radius), len (radius), 0.0f, from, to, true);
    }

    void roundedRect (juce::Path& p, float u, float v, float w, float h, float corner) const
    {
        p.addRoundedRectangle (at (u, v).x, at (u, v).y, len (w), len (h), len (corner));
    }
};

// Capsule, then a U-shaped holder whose lowest point (0.46 + 0.26 = 0.72) is where the stem
// starts, then the base.
void microphone (juce::Path& p, const GlyphSpace& s)
{
    s.roundedRect (p, 0.36f, 0.10f, 0.28f, 0.48f, 0.14f);
    s.arc (p, 0.5f, 0.46f, 0.26f, pi / 2.0f, 1.5f * pi);
    s.lines (p, { { 0.5f, 0.72f }, { 0.5f, 0.88f } });
    s.lines (p, { { 0.34f, 0.88f }, { 0.66f, 0.88f } });
}

// Ring of diameter 0.84, with the letter in bold at 62% of the side, nudged down by 2% of the
// side.
void letterInCircle (juce::Graphics& g, const GlyphSpace& s, const juce::PathStrokeType& stroke,
                     const char* letter)
{
    juce::Path ring;
    ring.addEllipse (s.circle (0.5f, 0.5f, 0.84f));
    g.strokePath (ring, stroke);

    g.setFont (juce::Font (0.62f * s.size, juce::Font::bold));
    g.drawText (letter, juce::Rectangle<float> (s.x0, s.y0 + 0.02f * s.size, s.size, s.size),
                juce::Justification::centred, false);
}
}

void drawIcon (juce::Graphics& g, Glyph kind, const juce::Rectangle<float>& area,
               juce::Colour colour, float strokeWidth)
{
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);

    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    // A 30 × 20 area centred at (15, 10) gives a 20 px square at (5, 0).
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    const GlyphSpace s { square.getX(), square.getY(), side };

    juce::Path p;

    switch (kind)
    {
        case Glyph::home:
            s.lines (p, { { 0.1f, 0.5f }, { 0.5f, 0.14f }, { 0.9f, 0.5f } });
            s.lines (p, { { 0.22f, 0.4f }, { 0.22f, 0.86f }, { 0.78f, 0.86f }, { 0.78f, 0.4f } });
            s.lines (p, { { 0.42f, 0.86f }, { 0.42f, 0.62f }, { 0.58f, 0.62f }, { 0.58f, 0.86f } });
            break;

        case Glyph::swapArrows:
            s.lines (p, { { 0.12f, 0.34f }, { 0.86f, 0.34f } });
            s.lines (p, { { 0.7f, 0.18f }, { 0.86f, 0.34f }, { 0.7f, 0.5f } });
            s.lines (p, { { 0.88f, 0.68f }, { 0.14f, 0.68f } });
            s.lines (p, { { 0.3f, 0.52f }, { 0.14f, 0.68f }, { 0.3f, 0.84f } });
            break;

        case Glyph::headphones:
        {
            // The band runs over the top from 9 to 3 o'clock and is stroked here, because the cups
            // are filled rather than stroked.
            s.arc (p, 0.5f, 0.56f, 0.34f, -pi / 2.0f, pi / 2.0f);
            g.strokePath (p, stroke);

            juce::Path cups;
            s.roundedRect (cups, 0.10f, 0.55f, 0.14f, 0.3f, 0.05f);
            s.roundedRect (cups, 0.76f, 0.55f, 0.14f, 0.3f, 0.05f);
            g.fillPath (cups);
            return;
        }

        case Glyph::gear:
        {
            // The spokes are about twice the stroke width, with flat ends.
            const juce::PathStrokeType spokeStroke (1.9f * strokeWidth, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::butt);

            for (int k = 0; k < 8; ++k)
            {
                // dx = sin and dy = −cos put k = 0 straight up; k = 2 (90°) gives (1, 0), to the
                // right. Each spoke runs from radius 0.3, the outer circle's edge, out to 0.44.
                const auto angle = (float) k * pi / 4.0f;
                const auto dx = std::sin (angle), dy = -std::cos (angle);
                juce::Path spoke;
                s.lines (spoke, { { 0.5f + 0.3f * dx, 0.5f + 0.3f * dy }, { 0.5f + 0.44f * dx, 0.5f + 0.44f * dy } });
                g.strokePath (spoke, spokeStroke);
            }

            // The rim and the hub go into p and are stroked together at the end.
            p.addEllipse (s.circle (0.5f, 0.5f, 0.6f));
            p.addEllipse (s.circle (0.5f, 0.5f, 0.24f));
            break;
        }

        case Glyph::sliders:
        {
            const float rows[] { 0.24f, 0.5f, 0.76f };
            // Each row's knob sits at its own position along that row.
            const float knobs[] { 0.34f, 0.66f, 0.44f };

            for (int r = 0; r < 3; ++r)
            {
                juce::Path line;
                s.lines (line, { { 0.1f, rows[r] }, { 0.9f, rows[r] } });
                g.strokePath (line, stroke);
                g.fillEllipse (s.circle (knobs[r], rows[r], 0.2f));
            }

            return;
        }

        case Glyph::questionMark:
        case Glyph::info:
            letterInCircle (g, s, stroke, kind == Glyph::questionMark ? "?" : "i");
            return;

        case Glyph::microphone:
        case Glyph::mutedMicrophone:
            microphone (p, s);

            // The slash, corner to corner, joins the same path and is stroked with the microphone.
            if (kind == Glyph::mutedMicrophone)
                s.lines (p, { { 0.14f, 0.1f }, { 0.86f, 0.9f } });

            break;

        case Glyph::speaker:
            s.lines (p, { { 0.1f, 0.38f }, { 0.28f, 0.38f }, { 0.5f, 0.18f }, { 0.5f, 0.82f },
                          { 0.28f, 0.62f }, { 0.1f, 0.62f } });
            // Closes the speaker body back to its first point; the two arcs, from 45° to 135°,
            // face right around (0.52, 0.5).
            p.closeSubPath();
            s.arc (p, 0.52f, 0.5f, 0.16f, pi / 4.0f, 0.75f * pi);
            s.arc (p, 0.52f, 0.5f, 0.32f, 0.22f * pi, 0.78f * pi);
            break;

        case Glyph::moreDots:
            // Three filled dots down the middle, nothing stroked.
            for (auto v : { 0.22f, 0.5f, 0.78f })
                g.fillEllipse (s.circle (0.5f, v, 0.15f));

            return;

        case Glyph::plus:
            s.lines (p, { { 0.5f, 0.18f }, { 0.5f, 0.82f } });
            s.lines (p, { { 0.18f, 0.5f }, { 0.82f, 0.5f } });
            break;

        case Glyph::power:
            // Leaves a gap of 0.22 π on either side of 12 o'clock, where the stem stands from 0.1
            // to 0.48.
            s.arc (p, 0.5f, 0.54f, 0.34f, 0.22f * pi, 1.78f * pi);
            s.lines (p, { { 0.5f, 0.1f }, { 0.5f, 0.48f } });
            break;

        case Glyph::save:
            // The body, then the shutter hanging from the top edge, then the label.
            s.roundedRect (p, 0.14f, 0.14f, 0.72f, 0.72f, 0.08f);
            s.lines (p, { { 0.34f, 0.14f }, { 0.34f, 0.36f }, { 0.62f, 0.36f }, { 0.62f, 0.14f } });
            s.roundedRect (p, 0.3f, 0.55f, 0.4f, 0.22f, 0.03f);
            break;

        case Glyph::stackedPages:
            // The front page, then the back page's top and right edges showing above it and to its
            // right.
            s.roundedRect (p, 0.15f, 0.19f, 0.62f, 0.7f, 0.08f);
            s.lines (p, { { 0.3f, 0.12f }, { 0.8f, 0.12f }, { 0.8f, 0.74f } });
            s.lines (p, { { 0.28f, 0.44f }, { 0.62f, 0.44f } });
            s.lines (p, { { 0.28f, 0.62f }, { 0.54f, 0.62f } });
            break;

        case Glyph::chevronRight:
            s.lines (p, { { 0.38f, 0.2f }, { 0.66f, 0.5f }, { 0.38f, 0.8f } });
            break;

        default:
            return;
    }

    // One stroke for every kind that breaks out of the switch.
    g.strokePath (p, stroke);
}
