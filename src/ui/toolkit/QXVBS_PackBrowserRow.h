#pragma once

#include "QXVButtonStyleBase.h"

// A card with a drop shadow, an icon and the capitalised name.
class QXVBS_PackBrowserRow : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PackBrowserRow (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    // The name as shown: capitalised, with the maker's pack prefix kept in
    // capitals.
    static juce::String getDisplayName (const juce::String& text);
};
