#pragma once

#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVScaledImage.h"

#include <cstddef>

// The picture behind all of an effect panel's controls, with rounded corners. The embedded image is
// kept resampled to the backplate's size times the display's pixel scale: a new size or a move to
// a display with another scale renders it again, once; painting at an unchanged scale only draws.
class QXVEffectPanelBackplate : public QXVComponent
{
public:
    explicit QXVEffectPanelBackplate (QXVProcessorInterface* processorInterface);
    ~QXVEffectPanelBackplate() override;

    // The embedded image (PNG or other format JUCE decodes); null draws nothing.
    void setImageResource (const void* data, std::size_t size);

    void resized() override;
    void paint (juce::Graphics& g) override;

    const QXVScaledImage& getScaledImage() const noexcept { return mScaledImage; }
    // How many times the image has been decoded and resampled.
    int getRenderCount() const noexcept { return mRenderCount; }

    static constexpr float cornerSize = 8.0f;

private:
    void _render();

    QXVScaledImage mScaledImage;
    int mRenderCount = 0;

    JUCE_DECLARE_NON_COPYABLE (QXVEffectPanelBackplate)
};
