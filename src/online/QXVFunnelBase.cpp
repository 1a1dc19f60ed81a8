/*
 * Gives each funnel a fresh random identifier and turns its entry-point and completion enums into
 * fixed report text.
 */
#include "QXVFunnelBase.h"

namespace
{
juce::String makeFunnelID()
{
    juce::Random random;
    // Seeding from a random source keeps two funnels created in the same instant from sharing an
    // identifier.
    random.setSeedRandomly();

    juce::uint8 bytes[16];
    for (auto& byte : bytes)
        byte = (juce::uint8) random.nextInt (256);
    // The masks keep the random low bits and overwrite only the fixed version and variant bits.
    bytes[6] = (juce::uint8) ((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = (juce::uint8) ((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return juce::Uuid (bytes).toString();
}
} // namespace

QXVFunnelBase::QXVFunnelBase (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface), mFunnelID (makeFunnelID()) {}

juce::String QXVFunnelBase::getEntryPointText (QXVFunnelEntryPoint entryPoint)
{
    switch (entryPoint)
    {
        case QXVFunnelEntryPoint::ProductOpened: return "ProductOpened";
        case QXVFunnelEntryPoint::Uninitialized: return "Uninitialized";
    }
    // Reached only for a value outside the listed enumerators, for example one cast from an
    // integer.
    return "Unknown";
}

juce::String QXVFunnelBase::getCompletionText (QXVFunnelCompletion completion)
{
    switch (completion)
    {
        case QXVFunnelCompletion::EngagementTimeout: return "EngagementTimeout";
        case QXVFunnelCompletion::ProductExit: return "ProductExit";
        case QXVFunnelCompletion::Uninitialized: return "Uninitialized";
    }
    // As with entry points, an unlisted completion value reports "Unknown" rather than an empty
    // string.
    return "Unknown";
}
