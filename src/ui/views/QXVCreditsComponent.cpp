/*
 * Builds one attributed string from all credit groups at construction and lays it out again at the
 * component's current width on every paint. A width change therefore rewraps the names without
 * rebuilding the text.
 */
#include "QXVCreditsComponent.h"

#include "ui/toolkit/QXVInterfaceDefines.h"

QXVCreditsComponent::QXVCreditsComponent (QXVCredits::CreditsList credits)
{
    using namespace QXVInterfaceDefines;

    mText.setLineSpacing (2.0f);
    mText.setJustification (juce::Justification::left | juce::Justification::top);
    mText.setWordWrap (juce::AttributedString::byWord);

    const auto headingFont = Fonts::INTERTEXT_BASE.get();
    const auto namesFont = Fonts::INTERTEXT_SM.get();
    bool first = true;
    for (const auto& group : credits.groups)
    {
        // The blank-line separator goes only between groups, so the text never starts with blank
        // lines. With no groups the string stays empty.
        if (! first)
            mText.append ("\n\n", headingFont, Colors::MONO_100);
        first = false;
        mText.append (group.heading + ":\n", headingFont, Colors::MONO_100);
        mText.append (group.names.joinIntoString (", "), namesFont, Colors::MONO_300);
    }
}

void QXVCreditsComponent::paint (juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout (mText, (float) getWidth());
    layout.draw (g, getLocalBounds().toFloat());
}
