/*
 * Forwards one sample or one block, with side-chain inputs, to the shifter core, so its inlined
 * loop is compiled once here.
 */
#include "ShifterCoreSteps.h"

namespace orbitone::test
{
void processCoreSample (QXVOrbitone& core, float& left, float& right, float sidechainLeft, float sidechainRight) noexcept
{
    core.processSample (left, right, sidechainLeft, sidechainRight);
}

void processCoreBlock (QXVOrbitone& core, float* left, float* right, const float* sidechainLeft, const float* sidechainRight,
                       int numSamples) noexcept
{
    core.processBlock (left, right, sidechainLeft, sidechainRight, numSamples);
}
} // namespace orbitone::test
