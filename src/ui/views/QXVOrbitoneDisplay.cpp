/*
 * Draws the node's shift display in two layers. A backplate buffered to an image holds the channel
 * letters, the frequency grid and the axis labels. The display paints one band of shift markers
 * and echoes per channel over it. Each vblank polls the node's dirty flag and repaints. paint
 * reads a fresh record and repaints the backplate only when the grid's inputs or the mid/side mode
 * changed. paintOverChildren then draws the bands from that same record, relying on paint running
 * first within one repaint.
 */
#include "QXVOrbitoneDisplay.h"

#include "QXVOrbitoneDisplayHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

namespace
{
// Width of the letter column at the left; the channel area begins just after it.
constexpr int LETTER_COLUMN_WIDTH = 17;

// The grid must be drawn again when anything it is made of changes.
bool gridDiffers (const QXVOrbitoneNode::ShiftDisplayRecord& a, const QXVOrbitoneNode::ShiftDisplayRecord& b)
{
    if (a.displayRange != b.displayRange || a.mapping != b.mapping || a.curveExponent != b.curveExponent)
        return true;
    // Tempo and sample rate count as grid changes only when mapping is 3; under other mappings
    // their changes leave the buffered grid as it is.
    return a.mapping == 3 && (a.bpm != b.bpm || a.sampleRate != b.sampleRate);
}
} // namespace

//==============================================================================
QXVOrbitoneDisplay::Backplate::Backplate (QXVProcessorInterface* processorInterface, QXVOrbitoneDisplay& owner) :
    QXVComponent (processorInterface),
    mOwner (owner),
    mLineColour (&QXVInterfaceDefines::Colors::MONO_700),
    mTextColour (&QXVInterfaceDefines::Colors::MONO_400)
{
    // Mouse clicks pass through to the display. Image buffering keeps the grid until the display
    // explicitly repaints the backplate.
    mShadow->setShadowVisible (false, false);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void QXVOrbitoneDisplay::Backplate::paint (juce::Graphics& g)
{
    // With no prepared node the backplate is left empty; the display repaints it when the prepared
    // state flips.
    if (! mOwner._isNodePrepared())
        return;

    const bool midSide = mOwner.mLastMidSide;
    g.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM);
    g.setColour (*mTextColour);
    // The letters sit at fixed positions, y 4 and y 143, each 11 high, whatever the component's
    // height.
    g.drawText (midSide ? "M" : "L", juce::Rectangle<int> (0, 4, LETTER_COLUMN_WIDTH, 11), juce::Justification::centred, true);
    g.drawText (midSide ? "S" : "R", juce::Rectangle<int> (0, 143, LETTER_COLUMN_WIDTH, 11), juce::Justification::centred, true);

    const auto area = mOwner.mChannelArea;
    juce::Graphics::ScopedSaveState state (g);
    // The clip keeps grid lines inside the channel area.
    g.reduceClipRegion (area);

    // The line stays at full colour for 90% of the gradient, then fades to transparent 10 px above
    // the bottom. For an area 160 high at y 0, it is solid to 135, fades until 150, and is
    // invisible below that.
    juce::ColourGradient fade (*mLineColour, 0.0f, (float) area.getY(), mLineColour->withAlpha (0.0f), 0.0f,
                               (float) (area.getY() + area.getHeight() - 10), false);
    fade.addColour (0.9, *mLineColour);
    g.setGradientFill (fade);
    // A one-pixel line at x 17 separates the letters from the channels.
    g.fillRect (juce::Rectangle<int> (LETTER_COLUMN_WIDTH, area.getY(), 1, area.getHeight()));

    const auto& record = mOwner.mRecord;
    for (auto hz : QXVOrbitoneDisplayHelpers::gridLineFrequencies (record.mapping, record.sampleRate, record.bpm))
        QXVOrbitoneDisplayHelpers::drawDisplayLine (g, hz, record.displayRange, record.curveExponent, area);

    _paintText (g);
}

void QXVOrbitoneDisplay::Backplate::_paintText (juce::Graphics& g)
{
    const auto area = mOwner.mChannelArea;
    const auto& record = mOwner.mRecord;
    // Each label box is 15% of the channel width, never negative, and at most 14 px high, resting
    // on the bottom edge. For example, a 200 px area gives 30 px boxes centred on each label's
    // frequency.
    const float width = std::max (0.15f * (float) area.getWidth(), 0.0f);
    const float height = (float) std::min (area.getHeight(), 14);
    const float y = (float) (area.getY() + area.getHeight()) - height;

    g.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_XSM);
    g.setColour (*mTextColour);
    for (const auto& label :
         QXVOrbitoneDisplayHelpers::axisLabels (record.mapping, record.sampleRate, record.bpm, mOwner.mTextRange))
    {
        const float centre = mOwner.xOfFrequency (label.hz);
        // Text that does not fit is cut off rather than shortened with an ellipsis.
        g.drawText (label.text, juce::Rectangle<float> (centre - width * 0.5f, y, width, height), juce::Justification::centred, false);
    }
}

//==============================================================================
QXVOrbitoneDisplay::QXVOrbitoneDisplay (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface),
    mBackplate (std::make_unique<Backplate> (processorInterface, *this))
{
    addAndMakeVisible (*mBackplate);
    // Enables onVBlankCallback, which runs once per frame.
    setCallVBlankCallback (true);
    mShadow->setShadowVisible (false, false);
}

QXVOrbitoneDisplay::~QXVOrbitoneDisplay() = default;

void QXVOrbitoneDisplay::setNode (int nodeId, QXVOrbitoneNode* node) noexcept
{
    mNodeId = nodeId;
    // The node is not owned here, and may be null; onVBlankCallback checks for that.
    mNode = node;
}

void QXVOrbitoneDisplay::resized()
{
    mBackplate->setBounds (getLocalBounds());
    // On a component narrower than 17 the letter column takes the whole width, so the channel area
    // is 0 wide.
    const int letters = std::min (getWidth(), LETTER_COLUMN_WIDTH);
    mChannelArea = { letters, 0, getWidth() - letters, getHeight() };
}

void QXVOrbitoneDisplay::onVBlankCallback()
{
    // The node is asked every frame, but painting happens only when it reports a change.
    if (mNode != nullptr && mNode->consumeShiftDisplayDirty())
        repaint();
}

float QXVOrbitoneDisplay::xOfFrequency (float hz) const noexcept
{
    // The x position is the channel area's left edge plus its width times the helper's axis
    // position. A position of 0.5 in a 200 px area starting at 17 gives 117.
    return (float) mChannelArea.getX()
           + (float) mChannelArea.getWidth() * QXVOrbitoneDisplayHelpers::axisPosition (hz, mRecord.displayRange, mRecord.curveExponent);
}

void QXVOrbitoneDisplay::paint (juce::Graphics&)
{
    // The backplate's buffered grid must go when the node is released and come back with it.
    const bool prepared = _isNodePrepared();
    // A change in prepared state must clear or restore the buffered grid.
    if (prepared != mWasPrepared)
        mBackplate->repaint();
    mWasPrepared = prepared;
    if (! prepared)
        return;

    // The previous record is kept to tell whether the grid changed.
    const auto previous = mRecord;
    mNode->readShiftDisplayRecord (mRecord);
    const bool midSide = mNode->isMidSideActive();
    if (gridDiffers (previous, mRecord) || midSide != mLastMidSide)
        mBackplate->repaint();
    mLastMidSide = midSide;
}

void QXVOrbitoneDisplay::paintOverChildren (juce::Graphics& g)
{
    if (! _isNodePrepared())
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto area = mChannelArea.toFloat();
    g.reduceClipRegion (mChannelArea);

    // The feedback comes with the record, so a change of it alone also raises the dirty flag.
    const float feedback = mRecord.feedback;
    // The echo intensity is recomputed only when the feedback value changes.
    if (feedback != mLastFeedback)
    {
        mLastFeedback = feedback;
        mEchoIntensity = QXVOrbitoneDisplayHelpers::echoIntensity (feedback);
    }

    // Bands are laid out as a 13 px top margin, a first band of up to 63, a 5 px gap and a second
    // band of up to 63, each shrinking to fit. For an area 160 high: the first band spans 13 to
    // 76, the second 81 to 144. Heights never go negative.
    const float topMargin = std::min (area.getHeight(), 13.0f);
    juce::Rectangle<float> first (area.getX(), area.getY() + topMargin, area.getWidth(),
                                  std::min (area.getHeight() - topMargin, 63.0f));
    const float rest = area.getBottom() - first.getBottom();
    const float gap = std::min (rest, 5.0f);
    juce::Rectangle<float> second (area.getX(), first.getBottom() + gap, area.getWidth(), std::min (rest - gap, 63.0f));

    // With cross feedback each channel's echoes use the other channel's shift; otherwise they use
    // its own.
    const bool cross = mRecord.crossFeedback;
    mLastEchoCounts[0] = _renderChannel (g, first, QXVInterfaceDefines::Colors::PURPS_200, mRecord.leftShift,
                                         cross ? mRecord.rightShift : mRecord.leftShift, mEchoIntensity);
    mLastEchoCounts[1] = _renderChannel (g, second, QXVInterfaceDefines::Colors::PINK_100, mRecord.rightShift,
                                         cross ? mRecord.leftShift : mRecord.rightShift, mEchoIntensity);
}

int QXVOrbitoneDisplay::_renderChannel (juce::Graphics& g, juce::Rectangle<float>& band, juce::Colour colour, float ownShift,
                                        float otherShift, float intensity)
{
    g.setColour (colour);
    // A 2 px wide rounded marker is centred on the channel's own shift.
    g.fillRoundedRectangle (xOfFrequency (ownShift) - 1.0f, band.getY(), 2.0f, band.getHeight(), 1.0f);

    const float width = (float) getWidth();
    return QXVOrbitoneDisplayHelpers::forEachEcho (ownShift, otherShift, intensity, [&] (float hz, float weight) {
        const float x = xOfFrequency (hz);
        // An echo whose marker would start left of 0 or past the component's width is not drawn,
        // and the callback returns false; it returns true after drawing.
        if (x - 1.0f < 0.0f || x - 1.0f > width)
            return false;
        // The echo's weight scales its alpha, so weaker echoes appear fainter.
        g.setColour (colour.withMultipliedAlpha (weight));
        g.fillRoundedRectangle (x - 1.0f, band.getY(), 2.0f, band.getHeight(), 1.0f);
        return true;
    });
}
