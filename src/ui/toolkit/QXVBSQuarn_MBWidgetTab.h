#pragma once

#include "QXVButtonStyleBase.h"

// One tab of a group of up to seven whose position picks its shape: icon-only
// end tabs, caption tabs, and lower tabs with an icon beside the caption.
class QXVBSQuarn_MBWidgetTab : public QXVButtonStyleBase
{
public:
    explicit QXVBSQuarn_MBWidgetTab (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // The shape and caption inset of a position (the inset limited to the width).
    static juce::Path makeShape (int position, int width, int height, float radius);
    static int getTextInset (int position, bool compact, int width);
    // The box the icon is fitted into beside a caption of the width.
    juce::Rectangle<float> getIconBox (int width, int height, float captionWidth) const;

    int mTabPosition = 1;
    bool mCompact = false;
    float mTabCornerRadius = 24.0f;
};
