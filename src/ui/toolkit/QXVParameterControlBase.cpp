/*
 * Connects a control to one parameter, found by index through the processor's parameter manager,
 * and listens to it. Each notification reaches a subclass hook only when its string ID matches the
 * bound index. The drag gesture is made on first use and owned here; binding elsewhere or
 * destroying the control ends it before the listener is removed. Click writes go through
 * writeParameterAsGesture, which clamps the value, skips unchanged values and wraps the write in
 * its own begin and end.
 */
#include "QXVParameterControlBase.h"

#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSharedDefines.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>

QXVParameterControlBase::QXVParameterControlBase (QXVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

QXVParameterControlBase::~QXVParameterControlBase()
{
    // The gesture goes first: its end reaches the host while the parameter is still known.
    mGesture.reset();
    _disconnect();
}

QXVParameterGesture& QXVParameterControlBase::getGesture()
{
    if (mGesture == nullptr)
    {
        // Made on first use, so a control that is never dragged holds no gesture. The callback
        // captures this; the gesture is owned here and reset first in the destructor.
        mGesture = std::make_unique<QXVParameterGesture> (mProcessorInterface);
        mGesture->onTakenAway = [this] { dragTakenAway(); };
    }
    return *mGesture;
}

void QXVParameterControlBase::dragTakenAway()
{
    if (mIsConnected && mParameter != nullptr)
        updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

bool QXVParameterControlBase::approximatelyEqual (float a, float b) noexcept
{
    // Infinities and NaN fall back to ==, so NaN never equals anything, itself included.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    // For a = 1.0f and b = 1.0000001f the difference is one epsilon, within epsilon times 1, so
    // they count as equal. Near zero the min() test keeps the relative bound from shrinking to
    // nothing.
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void QXVParameterControlBase::writeParameterAsGesture (float normalisedValue)
{
    if (! mIsConnected || mParameter == nullptr || ! std::isfinite (normalisedValue))
        return;

    // A value out of range is pulled in first, so 1.3 becomes 1.0. The comparison uses the clamped
    // value, so writing 1.3 to a parameter already at 1.0 sends nothing.
    const auto value = std::clamp (normalisedValue, 0.0f, 1.0f);
    if (approximatelyEqual (value, mParameter->getValue()))
        return;

    // Listeners are told after setValue and before the end, so the whole change belongs to one
    // host gesture.
    mParameter->beginChangeGesture();
    mParameter->setValue (value);
    mParameter->sendValueChangedMessageToListeners (value);
    mParameter->endChangeGesture();
}

void QXVParameterControlBase::_disconnect()
{
    // May be called repeatedly: the flag stops a second removal. mParameter itself is left for the
    // caller to reset.
    if (mIsConnected && mParameter != nullptr)
        mParameter->removeListener (this);
    mIsConnected = false;
}

void QXVParameterControlBase::connectToParameter (int parameterIndex)
{
    auto* manager = mProcessorInterface != nullptr ? mProcessorInterface->getParameterManagerInterface() : nullptr;
    // A drag writes to the parameter it began on, or to none.
    if (mGesture != nullptr)
        mGesture->takeAway();
    _disconnect();

    // On failure the control ends unbound: _disconnect already cleared mIsConnected, and the index
    // and pointer are reset so _isBoundID matches nothing.
    auto* parameter = manager != nullptr ? manager->getParameterForID (parameterIndex) : nullptr;
    if (parameter == nullptr)
    {
        mParameter = nullptr;
        mParameterIndex = -1;
        if (mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << logError << "control not bound: no parameter with index " << parameterIndex;
        return;
    }

    mIsConnected = true;
    mParameterIndex = parameterIndex;
    mParameter = parameter;
    mParameter->addListener (this);

    // The hook runs before the first value arrives, so a subclass can adapt to the new parameter
    // before updateFromParameter uses it.
    connectedParameterChanged();
    updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

bool QXVParameterControlBase::_isBoundID (const juce::String& parameterID) const
{
    const auto& ids = QXVParameters::StringID;
    // An index outside the table of string IDs maps to an empty string instead of reading past the
    // table.
    const auto bound = juce::isPositiveAndBelow (mParameterIndex, ids.size()) ? ids[mParameterIndex] : juce::String();
    return mParameter != nullptr && bound == parameterID;
}

void QXVParameterControlBase::parameterChanged (const juce::String& parameterID)
{
    if (_isBoundID (parameterID))
        updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

void QXVParameterControlBase::parameterMappingChanged (const juce::String& parameterID)
{
    if (_isBoundID (parameterID))
        updateParameterMapping();
}

void QXVParameterControlBase::modulatorConnectionChanged (const juce::String& parameterID, int)
{
    if (_isBoundID (parameterID))
        updateDisplayedModulators();
}

void QXVParameterControlBase::lockStateChanged (const juce::String& parameterID)
{
    if (_isBoundID (parameterID))
        updateLockedParameterDisplay();
}
