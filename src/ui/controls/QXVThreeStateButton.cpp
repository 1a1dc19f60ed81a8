/*
 * A round or icon-only button that steps through states 0, 1 and 2 on each press. It reads the
 * state from a parameter if one is set, else from a value-tree property, else from a local field,
 * and writes to whichever targets are set. paint() reads the state afresh each time, so parameter
 * and tree updates only need to repaint. A press optionally fades the output around the write,
 * then calls mOnStateChange.
 */
#include "QXVThreeStateButton.h"
#include "frame/QXVProcessorInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVThreeStateButton::QXVThreeStateButton (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface),
    QXVParameterControlBase (processorInterface),
    QXVValueTreeControlBase (processorInterface)
{
    setBufferedToImage (true);
    setOpaque (false);
    setRepaintsOnMouseActivity (true);
    setSize (defaultSize, defaultSize);
    mShadow->setShadowVisible (true, false);
    mShadow->setShadowMode (newButtonShadowMode);
    // Draws the initial state through the same path a parameter update takes.
    updateFromParameter (0.0f, 0.0f);
}

QXVThreeStateButton::~QXVThreeStateButton()
{
    mOnStateChange = nullptr;
    disconnectFromNodes();
}

int QXVThreeStateButton::getCurrentState()
{
    // The parameter takes precedence over the property when both are set.
    if (mParameter != nullptr)
        return (int) mParameter->getMappedValue();
    if (! mPropertyID.isNull())
        return (int) getCurrentPropertyValue();
    return mLocalState;
}

void QXVThreeStateButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    auto* processor = _processor();
    // Both fade steps test the same condition, so each wait is paired with a fadeIn.
    if (mFadeOutputOnChange && processor != nullptr)
        processor->waitForFadeout();

    const int state = getCurrentState();
    // Wraps after 2: 2 gives 0, and any value above 2 also gives 0.
    const int next = state < 2 ? state + 1 : 0;

    const bool toParameter = mParameter != nullptr;
    const bool toProperty = ! mPropertyID.isNull();
    // When both targets are set, both are written, even though reads use only the parameter.
    if (toParameter)
        writeParameterAsGesture (QXVParameter::normalise (mParameter->getCurrentMapping(), (double) next));
    if (toProperty)
        setCurrentPropertyValue (juce::var (next));
    // The local state has no listener to trigger a repaint, so this branch asks for one itself.
    if (! toParameter && ! toProperty)
    {
        mLocalState = next;
        repaint();
    }

    if (mFadeOutputOnChange && processor != nullptr)
        processor->fadeIn();

    if (mOnStateChange)
        mOnStateChange();
}

void QXVThreeStateButton::paint (juce::Graphics& g)
{
    const int state = getCurrentState();
    const bool hovered = isMouseOver();

    // Style 0 draws the filled round body; every other style only colours the icon.
    if (mStyle == 0)
        _paintRound (g, state, hovered);
    else
        _paintIconOnly (state, hovered);

    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;
    // The icon gets a 20000-px square centred on the button's middle, with centred justification.
    mIcon.paintSVG (g, juce::Rectangle<float> ((float) cx - 10000.0f, (float) cy - 10000.0f, 20000.0f, 20000.0f),
                    juce::Justification::centred, 0.0f);
}

void QXVThreeStateButton::_paintRound (juce::Graphics& g, int state, bool hovered)
{
    using namespace QXVInterfaceDefines::Colors;
    // A state outside 0 to 2 draws no body, though the icon is still painted with its last colour.
    if (state < 0 || state > 2)
        return;

    const juce::Point<float> from (1.0f, 1.0f);
    const juce::Point<float> to ((float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    // The gradients run diagonally from the top-left corner to the bottom-right corner.
    const auto gradient = [&] (juce::Colour first, juce::Colour second) { return juce::ColourGradient (first, from, second, to, false); };

    struct Look
    {
        juce::Colour fillFrom, fillTo;
        juce::Colour outlineFrom, outlineTo; // equal: a plain outline
    };
    // Rows are the state and columns are plain or hovered; for example, state 1 hovered fills
    // BLUE_300 to PURPS_200 with a plain PURPS_100 outline.
    static const Look looks[3][2] = {
        { { MONO_700, MONO_800, MONO_900, MONO_900 }, { MONO_700, MONO_800, PURPS_200, PURPS_200 } },
        { { BLUE_300, PURPS_200, PURPS_200, PURPS_400 }, { BLUE_300, PURPS_200, PURPS_100, PURPS_100 } },
        { { RED_100, ORANGE_100, ORANGE_100, RED_100 }, { RED_100, ORANGE_100, RED_100, RED_100 } },
    };
    const auto& look = looks[state][hovered ? 1 : 0];

    g.setGradientFill (gradient (look.fillFrom, look.fillTo));
    g.fillPath (mOutlinePath);
    // Equal outline colours give a solid stroke instead of a gradient.
    if (look.outlineFrom == look.outlineTo)
        g.setColour (look.outlineFrom);
    else
        g.setGradientFill (gradient (look.outlineFrom, look.outlineTo));
    g.strokePath (mOutlinePath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    mIcon.setColour (MONO_000, false);
}

// A state outside 0 to 2 leaves the icon colour unchanged.
void QXVThreeStateButton::_paintIconOnly (int state, bool hovered)
{
    using namespace QXVInterfaceDefines::Colors;
    switch (state)
    {
        case 0: mIcon.setColour (hovered ? MONO_200 : MONO_000, false); break;
        case 1: mIcon.setColour (hovered ? BLUE_100.darker (0.4f) : BLUE_100, false); break;
        case 2: mIcon.setColour (hovered ? ORANGE_100.darker (0.4f) : ORANGE_100, false); break;
        default: break;
    }
}

void QXVThreeStateButton::resized()
{
    mOutlinePath.clear();
    // The 0.5 inset keeps the 1-px stroke inside the bounds: a 24-px button gets an ellipse from
    // 0.5 to 23.5. std::max keeps the size at zero or more when the button is empty.
    mOutlinePath.addEllipse (0.5f, 0.5f, (float) std::max (getWidth() - 1, 0), (float) std::max (getHeight() - 1, 0));
    // The shadow follows the same ellipse.
    mShadow->setCustomPath (mOutlinePath);
}

void QXVThreeStateButton::enablementChanged()
{
    QXVComponent::enablementChanged();
    repaint();
}

void QXVThreeStateButton::updateFromParameter (float, float)
{
    // paint() rereads the state, so a repaint is all an update needs.
    repaint();
}

void QXVThreeStateButton::updateFromValueTree (const juce::Identifier&)
{
    repaint();
}
