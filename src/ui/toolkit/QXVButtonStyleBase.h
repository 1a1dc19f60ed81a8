#pragma once

#include "QXVComponentShadow.h"
#include "QXVSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QXVButton;

// The painter a button hands its whole look to. A style reads the button's state at paint time,
// keeps only geometry it rebuilds in resized, and exposes its members for the views to set.
class QXVButtonStyleBase
{
public:
    struct QXVButtonColors
    {
        juce::Colour offColour;
        juce::Colour offHoverColour;
        juce::Colour onColour;
        juce::Colour onHoverColour;

        QXVButtonColors();
        // While a toggling button is pressed it shows the hover colour of the state it switches to;
        // a momentary button shows onColour under the mouse and onHoverColour pressed.
        juce::Colour getColour (QXVButton* target, bool isMouseOver, bool isButtonDown) const;
    };

    explicit QXVButtonStyleBase (QXVButton* button);
    virtual ~QXVButtonStyleBase();

    virtual void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) = 0;
    virtual void resized() {}
    virtual bool hasFixedSize() { return false; }
    virtual juce::Rectangle<int> getButtonSize() { return {}; }
    virtual void setLabel (juce::String, juce::Colour) {}

    QXVButtonColors colours;
    QXVSvg icon;
    QXVSvg secondIcon;
    QXVButton* button;
    juce::Font font { 14.0f };
    juce::Justification textJustification { juce::Justification::centred };
    std::unique_ptr<QXVComponentShadow> shadow;
    bool escapesMusicalNotes = false;
    float cornerRadius = 0.0f;

protected:
    // Attaches the shadow to the button, visible unless the button is disabled, in a preset.
    void _useShadow (int preset);
    void _setColours (juce::Colour off, juce::Colour offHover, juce::Colour on, juce::Colour onHover);
    bool _isOn() const;
    // onColour or offColour by the toggle state, their hover colours under the mouse.
    juce::Colour _getStateColour (bool isMouseOver) const;
    int _width() const;
    int _height() const;
    // A two-stop linear gradient of opaque palette colours.
    static juce::ColourGradient _gradient (juce::Colour from, juce::Point<float> p, juce::Colour to, juce::Point<float> q);
    static void _stroke (juce::Graphics& g, const juce::Path& path);
    // The icon at its natural size, centred on the point.
    static void _paintIconCentred (juce::Graphics& g, const QXVSvg& svg, juce::Point<float> centre);
    static void _drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification);

    JUCE_DECLARE_NON_COPYABLE (QXVButtonStyleBase)
};
