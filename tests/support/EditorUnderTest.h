#pragma once

#include "MouseDriver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orbitone::test
{
// The real plug-in as a host opens it: the processor from the plug-in's factory and its editor
// from createEditorIfNeeded, put on the desktop at the front with keyboard focus. Closing deletes
// the editor first, as the wrapper does when its window closes.
class EditorUnderTest
{
public:
    EditorUnderTest();
    explicit EditorUnderTest (std::unique_ptr<juce::AudioProcessor> processor);
    ~EditorUnderTest();

    juce::AudioProcessor& processor() { return *mProcessor; }
    juce::AudioProcessorEditor* editor() { return mEditor.get(); }
    MouseDriver& mouse() { return *mMouse; }

    // Opens the editor (again, after close); false when it did not reach the screen in time.
    bool open();
    void close();

private:
    std::unique_ptr<juce::AudioProcessor> mProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    std::unique_ptr<MouseDriver> mMouse;
};
} // namespace orbitone::test
