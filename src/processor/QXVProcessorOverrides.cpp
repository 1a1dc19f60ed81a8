/*
 * Fixed answers to the host's processor queries: an audio effect that neither takes nor makes
 * MIDI, has no tail, one program named "None" and an editor. It also decides which bus layouts are
 * accepted and which parameter identifiers the host sees. getVST3ClientExtensions returns the
 * object itself, so VST3 extensions come from this class.
 */
#include "QXVProcessorOverrides.h"

const juce::String QXVProcessorOverrides::getName() const { return "Orbitone"; }
double QXVProcessorOverrides::getTailLengthSeconds() const { return 0.0; }
bool QXVProcessorOverrides::acceptsMidi() const { return false; }
bool QXVProcessorOverrides::producesMidi() const { return false; }
bool QXVProcessorOverrides::isMidiEffect() const { return false; }
bool QXVProcessorOverrides::hasEditor() const { return true; }
// A single program at index 0; selecting or renaming it does nothing.
int QXVProcessorOverrides::getNumPrograms() { return 1; }
int QXVProcessorOverrides::getCurrentProgram() { return 0; }
void QXVProcessorOverrides::setCurrentProgram (int) {}
const juce::String QXVProcessorOverrides::getProgramName (int) { return "None"; }
void QXVProcessorOverrides::changeProgramName (int, const juce::String&) {}
juce::VST3ClientExtensions* QXVProcessorOverrides::getVST3ClientExtensions() { return this; }
bool QXVProcessorOverrides::getPluginHasMainInput() const { return true; }

// Accepts a mono or stereo main input, a stereo output only, and a disabled, mono or stereo
// side-chain; e.g. mono in, mono side-chain, stereo out passes, while mono out is refused.
bool QXVProcessorOverrides::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Indexes outside the layout read as disabled, so a layout with too few buses fails the checks
    // without reading out of range.
    const auto busOrDisabled = [] (const juce::Array<juce::AudioChannelSet>& buses, int index) {
        return juce::isPositiveAndBelow (index, buses.size()) ? buses.getReference (index)
                                                              : juce::AudioChannelSet::disabled();
    };
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainInput = busOrDisabled (layout.inputBuses, 0);
    if (mainInput != mono && mainInput != stereo)
        return false;

    if (busOrDisabled (layout.outputBuses, 0) != stereo)
        return false;

    // The side-chain sits at the index of our own last input bus.
    const auto sideChain = busOrDisabled (layout.inputBuses, getBusCount (true) - 1);
    return sideChain == juce::AudioChannelSet::disabled() || sideChain == mono || sideChain == stereo;
}

// Out-of-range indexes and parameters without an ID fall back to the index as text, e.g. index 7
// gives "7".
juce::String QXVProcessorOverrides::getParameterID (int index)
{
    const auto& parameters = getParameters();
    if (juce::isPositiveAndBelow (index, parameters.size()))
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (index)))
        {
            // Every wrapper other than AAX gets the ID unchanged.
            if (wrapperType != wrapperType_AAX)
                return withId->paramID;

            // AAX limits identifiers to 31 characters; reversing keeps the distinctive tail.
            const auto bytes = withId->paramID.toStdString();
            // E.g. a 40-character ID keeps its last 31 characters, in reverse order.
            const std::string reversed (bytes.rbegin(), bytes.rend());
            return juce::String (reversed.substr (0, 31));
        }
    }
    return juce::String (index);
}
