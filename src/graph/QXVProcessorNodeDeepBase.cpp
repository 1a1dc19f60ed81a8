/*
 * Gives every juce::AudioProcessor query a fixed answer, so derived nodes supply only buses and
 * processing. Nodes report an empty name and no tail, take and make MIDI without being a MIDI
 * effect, and have no editor. Each has one program that cannot be switched or renamed, and save
 * and restore of state do nothing.
 */
#include "QXVProcessorNodeDeepBase.h"

// The buses pass straight to juce::AudioProcessor, which builds the channel layout that derived
// nodes later query.
QXVProcessorNodeDeepBase::QXVProcessorNodeDeepBase (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

const juce::String QXVProcessorNodeDeepBase::getName() const { return {}; }
void QXVProcessorNodeDeepBase::prepareToPlay (double, int) {}
void QXVProcessorNodeDeepBase::releaseResources() {}
double QXVProcessorNodeDeepBase::getTailLengthSeconds() const { return 0.0; }
bool QXVProcessorNodeDeepBase::acceptsMidi() const { return true; }
bool QXVProcessorNodeDeepBase::producesMidi() const { return true; }
bool QXVProcessorNodeDeepBase::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* QXVProcessorNodeDeepBase::createEditor() { return nullptr; }
bool QXVProcessorNodeDeepBase::hasEditor() const { return false; }
int QXVProcessorNodeDeepBase::getNumPrograms() { return 1; }
int QXVProcessorNodeDeepBase::getCurrentProgram() { return 0; }
void QXVProcessorNodeDeepBase::setCurrentProgram (int) {}
const juce::String QXVProcessorNodeDeepBase::getProgramName (int) { return {}; }
void QXVProcessorNodeDeepBase::changeProgramName (int, const juce::String&) {}
// Saving writes nothing into the block, so host state for a node has to come from its tree.
void QXVProcessorNodeDeepBase::getStateInformation (juce::MemoryBlock&) {}
void QXVProcessorNodeDeepBase::setStateInformation (const void*, int) {}
