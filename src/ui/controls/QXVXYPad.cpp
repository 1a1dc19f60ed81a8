/*
 * Turns a handle dragged over a square or circular area into values for an X and a Y parameter,
 * with an optional Z parameter changed by dragging vertically while Ctrl is held. In the square,
 * each axis maps linearly between pixels and its mapped range, with Y upward. In the circle, a
 * square-to-disc mapping and its inverse link the two values to a point. Listening to all three
 * parameters, every change moves the handle, while mouse writes go through QXVXYPadHelpers inside
 * the mDrag gesture, so the handle follows through parameterChanged as well as through mouseDrag.
 * The handle is painted in one of four styles, with an optional value tab.
 */
#include "QXVXYPad.h"

#include "QXVXYPadHelpers.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

namespace
{
// The square root of 2, used by the inverse disc mapping.
constexpr float sqrt2 = 1.41421356237f;

juce::Colour quarter (juce::Colour colour)
{
    // Sets an alpha of 0x40 out of 0xff, for the faint fills behind a lit handle.
    return colour.withAlpha ((juce::uint8) 0x40);
}

float mappedOf (const QXVParameter* parameter)
{
    // A missing parameter reads as 0.
    return parameter != nullptr ? parameter->getMappedValue() : 0.0f;
}
} // namespace

QXVXYPad::QXVXYPad (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface), mDrag (processorInterface)
{
    // When the gesture is taken away, both drag flags are cleared, so later mouseDrag events are
    // ignored and the handle is no longer drawn as active.
    mDrag.onTakenAway = [this] {
        mIsDragging = false;
        mIsZDrag = false;
        repaint();
    };
}

QXVXYPad::~QXVXYPad()
{
    // Listeners are removed so no parameter calls back into a destroyed pad.
    _stopListening();
}

void QXVXYPad::_stopListening()
{
    // Empty slots are skipped, so any of the three parameters may be null.
    for (auto* parameter : { mXParameter, mYParameter, mZParameter })
        if (parameter != nullptr)
            parameter->removeListener (this);
}

void QXVXYPad::setParameters (QXVParameter* xParameter, QXVParameter* yParameter, QXVParameter* zParameter)
{
    // The old parameters stop calling back before being replaced. The handle is then moved to the
    // new values.
    _stopListening();
    mXParameter = xParameter;
    mYParameter = yParameter;
    mZParameter = zParameter;
    for (auto* parameter : { mXParameter, mYParameter, mZParameter })
        if (parameter != nullptr)
            parameter->addListener (this);
    _placeHandle();
}

float QXVXYPad::_snap (const QXVParameter* parameter, float mappedValue)
{
    // Snaps through the parameter's mapping; without a parameter the value is returned unchanged.
    return parameter != nullptr ? QXVParameter::snap (parameter->getCurrentMapping(), mappedValue) : mappedValue;
}

//==============================================================================
float QXVXYPad::getXFromMappedValue (float value) const
{
    // The value is clamped, then scaled linearly. For example, with range 0 to 100 and width 200,
    // value 25 gives x = 50. An empty range gives 0, and a reversed range still clamps correctly.
    const auto [start, end] = mXRange;
    if (end == start)
        return 0.0f;
    return (juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), value) - start) * (float) getWidth() / (end - start);
}

float QXVXYPad::getYFromMappedValue (float value) const
{
    // Y runs upward from the bottom edge. For example, with range 0 to 1 and height 100, value
    // 0.25 gives y = 75. An empty range gives the bottom edge.
    const auto [start, end] = mYRange;
    const auto height = (float) getHeight();
    if (end == start)
        return height;
    return height - (juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), value) - start) * height / (end - start);
}

float QXVXYPad::getMappedValueFromX (float x) const
{
    const auto [start, end] = mXRange;
    // This is the inverse of getXFromMappedValue. For example, x = 50 with width 200 and range 0
    // to 100 gives 25 before snapping; zero width gives the start.
    const auto proportion = getWidth() > 0 ? x / (float) getWidth() : 0.0f;
    const auto value = juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), start + (end - start) * proportion);
    return _snap (mXParameter, value);
}

float QXVXYPad::getMappedValueFromY (float y) const
{
    const auto [start, end] = mYRange;
    const auto height = (float) getHeight();
    // (y - h) / (0 - h) equals 1 - y/h, so y = 75 with h = 100 gives 0.25; zero height gives the
    // start.
    const auto proportion = height > 0.0f ? (y - height) / (0.0f - height) : 0.0f;
    const auto value = juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), start + (end - start) * proportion);
    return _snap (mYParameter, value);
}

juce::Point<float> QXVXYPad::getXYFromMappedValuesCircular (float xValue, float yValue) const
{
    // The square-to-disc law: the square's edges land on the circle.
    const auto p = 2.0f * xValue - 1.0f;
    // p and q span -1 to 1 when the values span 0 to 1, and a larger value places the handle
    // further right or lower. For example, values 1 and 1 give a factor of sqrt(0.5) on each axis,
    // which is a corner point at 0.707 times the radius on both axes, on the circle.
    const auto q = 2.0f * yValue - 1.0f;
    return { mCentre.x + mRadius * p * std::sqrt (std::max (0.0f, 1.0f - q * q / 2.0f)),
             mCentre.y + mRadius * q * std::sqrt (std::max (0.0f, 1.0f - p * p / 2.0f)) };
}

std::pair<float, float> QXVXYPad::getMappedValuesFromXYCircular (float x, float y) const
{
    // With no size or a radius below one pixel, the current values are returned unchanged.
    if (getWidth() == 0 || getHeight() == 0 || mRadius < 1.0f)
        return { mappedOf (mXParameter), mappedOf (mYParameter) };

    // The point is scaled to the unit disc; a point outside it is pulled onto the rim along its
    // direction.
    auto u = (x - mCentre.x) / mRadius;
    auto v = (y - mCentre.y) / mRadius;
    const auto length = std::sqrt (u * u + v * v);
    if (length > 1.0f)
    {
        u /= length;
        v /= length;
    }

    const auto u2 = u * u, v2 = v * v;
    const auto twoRoot2u = 2.0f * sqrt2 * u, twoRoot2v = 2.0f * sqrt2 * v;
    // This is the inverse of the disc mapping. For example, u = 1, v = 0 gives xs = 0.5 × (2.414 -
    // 0.414) = 1, which is value 1, and the centre gives 0.5. The max(0) calls keep rounding from
    // taking roots of negatives.
    const auto xs = 0.5f * (std::sqrt (std::max (0.0f, 2.0f + u2 - v2 + twoRoot2u)) - std::sqrt (std::max (0.0f, 2.0f + u2 - v2 - twoRoot2u)));
    const auto ys = 0.5f * (std::sqrt (std::max (0.0f, 2.0f - u2 + v2 + twoRoot2v)) - std::sqrt (std::max (0.0f, 2.0f - u2 + v2 - twoRoot2v)));
    return { juce::jlimit (0.0f, 1.0f, (xs + 1.0f) / 2.0f), juce::jlimit (0.0f, 1.0f, (ys + 1.0f) / 2.0f) };
}

//==============================================================================
void QXVXYPad::_placeHandle()
{
    // The handle starts at the centre. The circle needs both parameters, while the square places
    // each axis on its own, and a missing axis stays centred.
    juce::Point<float> point = mCentre;
    if (mIsCircular)
    {
        if (mXParameter != nullptr && mYParameter != nullptr)
            point = getXYFromMappedValuesCircular (mXParameter->getMappedValue(), mYParameter->getMappedValue());
    }
    else
    {
        if (mXParameter != nullptr)
            point.x = getXFromMappedValue (mXParameter->getMappedValue());
        if (mYParameter != nullptr)
            point.y = getYFromMappedValue (mYParameter->getMappedValue());
    }
    // Only the centre moves; the handle keeps its size.
    mHandleBounds.setCentre (point);
    repaint();
}

bool QXVXYPad::_isOnHandle (juce::Point<float> position) const
{
    // One pixel of slack around the handle.
    return mHandleBounds.expanded (1.0f).contains (position);
}

void QXVXYPad::parameterChanged (const juce::String&)
{
    _placeHandle();
}

void QXVXYPad::resized()
{
    // The radius keeps the handle inside the width. For example, width 200 and a 20-pixel handle
    // give 90.
    mCentre = { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
    mRadius = (float) getWidth() / 2.0f - mHandleBounds.getWidth() / 2.0f;
    _placeHandle();
}

//==============================================================================
void QXVXYPad::_anchorDrag (juce::Point<float> position, bool zDrag)
{
    // Records where the drag starts, with the normalised values there. A Z drag stores Z and
    // leaves the Y anchor as it was.
    setMouseCursor (mHandleCursor);
    mIsDragging = true;
    mIsZDrag = zDrag;
    mMouseDownPosition = position;
    mXAtMouseDown = mXParameter != nullptr ? mXParameter->getValue() : 0.0f;
    if (mIsZDrag && mZParameter != nullptr)
        mZAtMouseDown = mZParameter->getValue();
    else
        mYAtMouseDown = mYParameter != nullptr ? mYParameter->getValue() : 0.0f;
}

void QXVXYPad::_writeCircular (juce::Point<float> position)
{
    // The circle needs both axes; otherwise nothing is written.
    if (mXParameter == nullptr || mYParameter == nullptr)
        return;
    const auto [xValue, yValue] = getMappedValuesFromXYCircular (position.x, position.y);
    QXVXYPadHelpers::setParameterMappedValue (mXParameter, xValue, &mDrag);
    QXVXYPadHelpers::setParameterMappedValue (mYParameter, yValue, &mDrag);
}

void QXVXYPad::mouseDown (const juce::MouseEvent& e)
{
    // A press clears the wheel flag that makes hitTest accept the whole pad.
    mWheelWasUsed = false;
    // The event's own position, not the pointer's live one, which may have moved on since.
    const bool onHandle = _isOnHandle (e.position) && getLocalBounds().toFloat().contains (e.position);

    // A press off the handle is ignored unless clicking moves the handle.
    if (! onHandle && ! mClickMovesHandle)
    {
        mIsDragging = false;
        mIsZDrag = false;
        return;
    }

    // The jump to the press belongs to the drag that follows it: one gesture from here to the release.
    mDrag.startDrag (*this);
    // The handle jumps to the press point, each axis in the square or through the disc mapping in
    // the circle.
    if (! onHandle)
    {
        if (mIsCircular)
            _writeCircular (e.position);
        else
        {
            if (mXParameter != nullptr)
                QXVXYPadHelpers::setParameterMappedValue (mXParameter, getMappedValueFromX (e.position.x), &mDrag);
            if (mYParameter != nullptr)
                QXVXYPadHelpers::setParameterMappedValue (mYParameter, getMappedValueFromY (e.position.y), &mDrag);
        }
    }

    // Anchoring after the jump measures later movement from the press point.
    _anchorDrag (e.position, e.mods.isCommandDown());
}

void QXVXYPad::mouseDrag (const juce::MouseEvent& e)
{
    // Nothing happens unless a drag is running and its gesture is still held.
    if (! (mIsDragging || mIsZDrag) || ! mDrag.stillHeld())
        return;

    // Ctrl pressed or released mid-drag: start again from here, so nothing jumps.
    if (e.mods.isCommandDown() != mIsZDrag && mZParameter != nullptr)
        _anchorDrag (e.position, e.mods.isCommandDown());

    if (mIsCircular)
    {
        _writeCircular (e.position);
    }
    else
    {
        // dy is positive when the mouse moves up.
        const auto dy = mMouseDownPosition.y - e.position.y;
        const auto dx = e.position.x - mMouseDownPosition.x;

        if (mIsZDrag && mZParameter != nullptr)
        {
            // Dragging through the full height changes normalised Z by 1. For example, at height
            // 200, moving up 50 adds 0.25; jmax keeps zero height from dividing by zero.
            const auto height = juce::jmax (1.0f, (float) getHeight());
            const auto z = juce::jlimit (0.0f, 1.0f, mZAtMouseDown + dy / height);
            QXVXYPadHelpers::setParameterMappedValue (mZParameter, (float) QXVParameter::denormalise (mZParameter->getCurrentMapping(), z), &mDrag);
        }
        else if (mYParameter != nullptr)
        {
            // The Y anchor is turned back into pixels and offset by the movement, so the handle
            // keeps its distance from the pointer instead of jumping to it. A Z drag leaves Y
            // alone, but X still moves.
            const auto y = getYFromMappedValue ((float) QXVParameter::denormalise (mYParameter->getCurrentMapping(), mYAtMouseDown)) - dy;
            QXVXYPadHelpers::setParameterMappedValue (mYParameter, getMappedValueFromY (y), &mDrag);
        }

        if (mXParameter != nullptr)
        {
            const auto x = getXFromMappedValue ((float) QXVParameter::denormalise (mXParameter->getCurrentMapping(), mXAtMouseDown)) + dx;
            QXVXYPadHelpers::setParameterMappedValue (mXParameter, getMappedValueFromX (x), &mDrag);
        }
    }

    // The handle is placed at once rather than waiting for parameterChanged.
    _placeHandle();
}

void QXVXYPad::mouseUp (const juce::MouseEvent&)
{
    // Ends the gesture even when the press started no drag.
    mDrag.endDrag();
    mIsDragging = false;
    mIsZDrag = false;
    repaint();
}

void QXVXYPad::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void QXVXYPad::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void QXVXYPad::mouseMove (const juce::MouseEvent& e)
{
    repaint();
    // The cursor is changed only when a handle cursor other than the normal one is set.
    if (mHandleCursor != juce::MouseCursor (juce::MouseCursor::NormalCursor))
        setMouseCursor (_isOnHandle (e.position) || mIsDragging ? mHandleCursor : juce::MouseCursor::NormalCursor);
}

void QXVXYPad::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE calls this after the second release: each reset is a gesture of its own.
    if (mXParameter != nullptr)
        QXVXYPadHelpers::setParameterNormValue (mXParameter, mXParameter->getDefaultValue(), &mDrag);
    // Z keeps its value; only X and Y return to their defaults.
    if (mYParameter != nullptr)
        QXVXYPadHelpers::setParameterNormValue (mYParameter, mYParameter->getDefaultValue(), &mDrag);
}

void QXVXYPad::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel is ignored during a drag and in the circular layout.
    if (! mWheelEnabled || mIsDragging || mIsZDrag || mIsCircular)
        return;

    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    QXVParameter* target = nullptr;
    // With a Z parameter, the wheel changes only Z, and only over the handle; otherwise it changes
    // Y, or X when there is no Y.
    if (mZParameter != nullptr)
        target = _isOnHandle (e.position) ? mZParameter : nullptr;
    else
        target = mYParameter != nullptr ? mYParameter : mXParameter;

    if (target == nullptr)
        return;

    mWheelWasUsed = true;
    // Each wheel unit moves the normalised value by half; for example, a delta of 0.1 adds 0.05.
    // The write gets no drag gesture.
    QXVXYPadHelpers::setParameterNormValue (target, target->getValue() + delta * 0.5f);
}

bool QXVXYPad::hitTest (int x, int y)
{
    const juce::Point<float> point ((float) x, (float) y);
    if (mIsCircular)
        return _isOnHandle (point) && point.getDistanceFrom (mCentre) <= (float) juce::jmax (getWidth(), getHeight()) / 2.0f;
    // Any of these flags makes the whole pad clickable; otherwise only the handle is.
    if (mClickMovesHandle || mWheelWasUsed || mHandleOnlyOnHover)
        return true;
    return _isOnHandle (point);
}

//==============================================================================
void QXVXYPad::paint (juce::Graphics& g)
{
    // Saving the state undoes the clip once painting ends.
    juce::Graphics::ScopedSaveState state (g);
    if (! mClipPath.isEmpty())
        g.reduceClipRegion (mClipPath);

    // Hover comes from the live mouse position, since a repaint may come from a parameter change
    // with no mouse event.
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getMousePosition()).toFloat();
    const bool hovered = _isOnHandle (mouse) && getLocalBounds().toFloat().contains (mouse);
    const bool active = mIsDragging || mIsZDrag;

    // In hover-only mode the handle is drawn only while the mouse is over the pad or dragging.
    if (! mHandleOnlyOnHover || isMouseOverOrDragging())
        _paintHandle (g, hovered, active);

    // The value tab shows while the handle is hovered or dragged, if it has a width.
    if ((active || hovered) && mLabelWidth > 0.0f)
        _paintLabel (g);
}

void QXVXYPad::_paintHandle (juce::Graphics& g, bool hovered, bool active)
{
    namespace C = QXVInterfaceDefines::Colors;
    const auto r = mHandleBounds;
    // Each inset is capped at half the size, so a small handle shrinks to nothing instead of
    // inverting; a 12-pixel handle inset by 7 is reduced by only 6.
    const auto inset = [&r] (float n) { return r.reduced (juce::jmin (n, r.getWidth() / 2.0f), juce::jmin (n, r.getHeight() / 2.0f)); };
    const bool lit = hovered || active;

    // Styles 1, 2 and 4 draw rings with a lit state, and style 3 draws a vertical line. Any other
    // style draws nothing.
    switch (mHandleStyle)
    {
        case 1:
            if (lit)
            {
                g.setColour (quarter (C::PINK_100));
                g.fillEllipse (r);
            }
            g.setColour (C::PURPS_100);
            g.fillEllipse (inset (5.0f));
            g.setColour (lit ? C::MONO_000 : C::PURPS_200);
            g.fillEllipse (inset (7.0f));
            break;

        case 2:
            if (lit)
            {
                g.setColour (quarter (C::PURPS_200));
                g.fillEllipse (r);
                g.setColour (active ? C::PURPS_200 : C::PURPS_100);
                g.drawEllipse (r.reduced (0.5f), 1.0f);
            }
            g.setColour (C::MONO_000);
            g.fillEllipse (inset (5.0f));
            g.setColour (active ? C::PURPS_200.darker (0.125f) : C::PURPS_200);
            g.fillEllipse (inset (7.0f));
            break;

        case 3:
            g.setColour (C::MONO_000);
            g.drawLine (r.getCentreX(), r.getY(), r.getCentreX(), r.getBottom(), 2.0f);
            break;

        case 4:
        {
            const auto ring = active ? C::PURPS_200 : C::PURPS_100;
            if (lit)
            {
                g.setColour (quarter (ring));
                g.fillRect (r);
                g.setColour (ring);
                g.drawRect (r, 1.0f);
            }
            g.setColour (C::MONO_000);
            g.fillEllipse (inset (5.0f));
            g.setColour (hovered && ! active ? C::PURPS_100 : C::PURPS_200);
            g.fillEllipse (inset (7.0f));
            break;
        }

        default:
            break;
    }
}

void QXVXYPad::_paintLabel (juce::Graphics& g)
{
    // The tab shows the X parameter's value only.
    if (mXParameter == nullptr)
        return;

    namespace C = QXVInterfaceDefines::Colors;
    // The tab sits at the right edge, 12 pixels down and 18 pixels high, and only its left corners
    // are rounded.
    const juce::Rectangle<float> tab ((float) getWidth() - mLabelWidth, 12.0f, mLabelWidth, 18.0f);
    juce::Path shape;
    shape.addRoundedRectangle (tab.getX(), tab.getY(), tab.getWidth(), tab.getHeight(), 8.0f, 8.0f, true, false, true, false);
    g.setColour (C::MONO_100);
    g.fillPath (shape);

    const auto& mapping = mXParameter->getCurrentMapping();
    const auto text = QXVGraphicHelpers::getEscapedMusicNoteString (mapping.valueToText (mXParameter->getMappedValue(), true));
    g.setColour (C::MONO_800);
    g.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM.get());
    // The text starts 8 pixels in, or at the tab's width if that is smaller.
    g.drawText (text, tab.withTrimmedLeft (juce::jmin (mLabelWidth, 8.0f)), juce::Justification::centredLeft, true);
}
