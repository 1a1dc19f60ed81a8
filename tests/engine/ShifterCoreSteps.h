#pragma once

#include <engine/dsp/QXVOrbitone.h>

namespace orbitone::test
{
// The shifter core's sample and block steps as ordinary calls. The core forces them inline into
// every caller, so a test that called them from many places would compile a copy of the whole
// sample loop at each one: minutes per copy in the sanitizer builds. Here they are compiled once.
void processCoreSample (QXVOrbitone& core, float& left, float& right, float sidechainLeft, float sidechainRight) noexcept;
void processCoreBlock (QXVOrbitone& core, float* left, float* right, const float* sidechainLeft, const float* sidechainRight,
                       int numSamples) noexcept;
} // namespace orbitone::test
