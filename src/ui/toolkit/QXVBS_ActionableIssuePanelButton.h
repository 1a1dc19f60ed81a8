#pragma once

#include "QXVButtonStyleBase.h"

// A momentary flat panel button with large text; the bottom corners may be rounded to sit in a
// rounded card.
class QXVBS_ActionableIssuePanelButton : public QXVButtonStyleBase
{
public:
    explicit QXVBS_ActionableIssuePanelButton (QXVButton* button);
    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    bool mRoundBottomLeft = false;
    bool mRoundBottomRight = false;
};
