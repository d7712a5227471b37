#pragma once

#include "engine/PluginSlot.h"

/** A slot of the chain and its clone, which carries the live voice while a trial loop plays.
    The source's bypass flag decides whether the clone runs, and the clone's figures are
    reported into the source.
*/
struct ShadowPair
{
    std::shared_ptr<PluginSlot> source;
    std::shared_ptr<PluginSlot> clone;

    ShadowPair() = default;
    ShadowPair (std::shared_ptr<PluginSlot> s, std::shared_ptr<PluginSlot> c)
        : source (std::move (s)), clone (std::move (c)) {}

    ShadowPair (const ShadowPair&) = default;
    ShadowPair (ShadowPair&&) noexcept = default;
    ShadowPair& operator= (const ShadowPair&) = default;
    ShadowPair& operator= (ShadowPair&&) noexcept = default;

    // The clone goes first, then its source.
    ~ShadowPair()
    {
        clone.reset();
        source.reset();
    }
};
