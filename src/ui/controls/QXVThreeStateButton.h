#pragma once

#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVParameterControlBase.h"
#include "ui/toolkit/QXVSvg.h"
#include "ui/toolkit/QXVValueTreeControlBase.h"

#include <functional>

// A small round button that steps through the states 0, 1, 2 and back to 0, one step per click. The state
// lives in the bound parameter (its mapped value), else in the bound state property, else in the button. Each
// state has its own fill, outline and icon colour.
class QXVThreeStateButton : public QXVComponent,
                            public juce::SettableTooltipClient,
                            public QXVParameterControlBase,
                            public QXVValueTreeControlBase
{
public:
    explicit QXVThreeStateButton (QXVProcessorInterface* processorInterface);
    ~QXVThreeStateButton() override;

    // The state as the bindings give it; may lie outside 0..2 when stored so elsewhere.
    int getCurrentState();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;

    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    QXVSvg mIcon;
    juce::Path mOutlinePath;
    int mStyle = 0;
    bool mFadeOutputOnChange = false;
    std::function<void()> mOnStateChange;
    int mLocalState = 0;

    static constexpr int defaultSize = 24;
    static constexpr int newButtonShadowMode = 20;

private:
    QXVProcessorInterface* _processor() const { return QXVComponent::getProcessorInterface(); }
    void _paintRound (juce::Graphics& g, int state, bool hovered);
    void _paintIconOnly (int state, bool hovered);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVThreeStateButton)
};
