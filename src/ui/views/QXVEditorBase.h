#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Base of the editor window. Components find their editor by walking up their parents.
class QXVEditorBase : public juce::AudioProcessorEditor,
                      public QXVProcessorAccess
{
public:
    QXVEditorBase (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface);
    ~QXVEditorBase() override;

    // The editor scale factor of the machine-wide settings. When the setting is missing, or is not
    // a number within the window's limits, the default scale snapped for the display is stored
    // first.
    double getScaleFactor() const;

    // The window's size at scale 1, given by the product's editor.
    void setBaseSize (int width, int height);
    juce::Point<int> getBaseSize() const noexcept { return { mBaseWidth, mBaseHeight }; }

    static constexpr double defaultScaleFactor = 1.0;

protected:
    // The defined factor nearest to the request whose window fits the display the editor is on.
    double _snapToDefinedScaleFactorForDisplay (double requested) const;
    // The usable area of the display the editor's centre is on; nothing without displays.
    std::optional<juce::Rectangle<int>> _findUsableArea() const;

private:
    int mBaseWidth = 0;
    int mBaseHeight = 0;
};
