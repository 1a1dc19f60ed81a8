#pragma once

#include "QXVButtonStyleBase.h"

// A two-segment switch: "Local" while off, "Cloud" while on.
class QXVBSVelmora_OnlineOfflineButton : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_OnlineOfflineButton (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    QXVSvg mOfflineIcon;
    QXVSvg mOnlineIcon;
    QXVSvg mOfflineTab;
    QXVSvg mOnlineTab;
};
