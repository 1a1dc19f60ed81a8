#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Base of the editor window. Components find their editor by walking up their parents.
class QXVEditorBase : public juce::AudioProcessorEditor,
                      public QXVProcessorAccess
{
public:
    QXVEditorBase (juce::AudioProcessor& audioProcessor, QXVProcessorInterface* processorInterface);
    ~QXVEditorBase() override;

    // The editor scale factor of the machine-wide settings; when the setting is missing the default
    // scale is stored first.
    double getScaleFactor() const;

    static constexpr double defaultScaleFactor = 1.0;
};
