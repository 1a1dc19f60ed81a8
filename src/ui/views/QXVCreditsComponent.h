#pragma once

#include "QXVCredits.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A plain text card listing contributors: each group's heading with a colon on its own line,
// then the group's names separated by commas; groups are set apart by a blank line. The text is
// built once and laid out at the card's width when painted.
class QXVCreditsComponent : public juce::Component
{
public:
    explicit QXVCreditsComponent (QXVCredits::CreditsList credits);

    const juce::AttributedString& getText() const noexcept { return mText; }

    void paint (juce::Graphics& g) override;

private:
    juce::AttributedString mText;

    JUCE_DECLARE_NON_COPYABLE (QXVCreditsComponent)
};
