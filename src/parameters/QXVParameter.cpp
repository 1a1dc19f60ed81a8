/*
 * Implements a host-visible parameter that can switch between several value mappings. The
 * normalised value and its mapped value are packed into one 64-bit atomic, so any thread reads a
 * pair that was written together, and every write passes through setValueIgnoringListener. The
 * audio thread smooths toward mPublishedTarget in getNextSmoothNormalisedValue; other threads
 * reach its ramp only through that target and the restart flag. Listener notices go out at once on
 * the message thread and as a flag for deliverPendingChange on other threads. While notifications
 * are deferred they are held, and they are sent when deferral ends.
 */
#include "QXVParameter.h"
#include "QXVNoteHelpers.h"
#include "QXVParameterDefinitions.h"
#include "QXVParameterMappingConversion.h"
#include "frame/QXVProcessorInterface.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// The tempo used for mapping conversion when there is no processor interface to ask.
constexpr float DEFAULT_HOST_TEMPO = 120.0f;

// Two finite values differ when their distance exceeds both the smallest normal float and one
// float epsilon of the larger magnitude.
bool differs (float a, float b)
{
    // Non-finite values are compared exactly, so a NaN always counts as different.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a != b;
    const auto distance = std::abs (a - b);
    // Example: 0.5 and 0.50000005 are 5e-8 apart, which is under 0.5 * 1.19e-7 ≈ 6e-8, so they
    // count as equal and start no ramp.
    return distance > 1.1754944e-38f && distance > 1.1920929e-7f * std::max (std::abs (a), std::abs (b));
}

bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

QXVParamInfo makeInfo (int index)
{
    return QXVParameters::getParameterInfo (index);
}
} // namespace

QXVParameter::QXVParameter (QXVProcessorInterface* processorInterface, int index)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { makeInfo (index).parameterID, makeInfo (index).versionHint },
                                           makeInfo (index).name),
      QXVProcessorAccess (processorInterface),
      mParameterIndex (index),
      mParamInfo (makeInfo (index)),
      mMappingConversion (std::make_unique<QXVParameterMappingConversion> (*this))
{
    jassert (! mParamInfo.mappings.isEmpty());

    // Clamped so that a default index past the list picks the last mapping: 5 with three mappings
    // gives 2.
    const int mappingIndex = juce::jlimit (0, juce::jmax (0, mParamInfo.mappings.size() - 1), mParamInfo.defaultMappingIndex);
    mCurrentMappingIndex = mappingIndex;

    // The check keeps a build without assertions from reading an empty list.
    if (! mParamInfo.mappings.isEmpty())
    {
        const auto& mapping = getCurrentMapping();
        _storeValuePair (normalise (mapping, mapping.defaultValue), mapping.defaultValue);
    }

    // The target, the restart value and the ramp all start at the default, so the first audio
    // block does not glide.
    mPublishedTarget = getValue();
    mRampRestartValue = getValue();
    mSmoothCurrent = mSmoothTarget = getValue();
}

QXVParameter::~QXVParameter() = default;

//==============================================================================
float QXVParameter::normalise (const Mapping& mapping, double mappedValue)
{
    // NaN maps to 0. A value outside the range is clamped first, so 30000 on a 20..20000 range
    // gives 1.
    if (std::isnan (mappedValue))
        return 0.0f;
    const auto& range = mapping.range;
    const auto limited = juce::jlimit (range.start, range.end, mappedValue);
    return (float) juce::jlimit (0.0, 1.0, range.convertTo0to1 (limited));
}

double QXVParameter::denormalise (const Mapping& mapping, float normalisedValue)
{
    // A non-finite proportion reads as 0, the start of the range.
    const auto proportion = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;
    return mapping.range.convertFrom0to1 ((double) proportion);
}

float QXVParameter::snap (const Mapping& mapping, double mappedValue)
{
    // Rounds to the range's interval, if it has one, as JUCE's NormalisableRange does.
    return (float) mapping.range.snapToLegalValue (mappedValue);
}

//==============================================================================
float QXVParameter::getValue() const
{
    return getValuePair().normalised;
}

// memcpy copies the float bits exactly, without aliasing casts; the normalised value fills the low
// 32 bits and the mapped value the high 32.
std::uint64_t QXVParameter::_pack (float normalised, float mapped) noexcept
{
    std::uint32_t low = 0, high = 0;
    std::memcpy (&low, &normalised, sizeof (low));
    std::memcpy (&high, &mapped, sizeof (high));
    return (std::uint64_t) low | ((std::uint64_t) high << 32);
}

QXVParameter::ValuePair QXVParameter::getValuePair() const noexcept
{
    // A single acquire load of the whole word means both halves come from the same store.
    const auto packed = mValuePair.load (std::memory_order_acquire);
    const auto low = (std::uint32_t) packed;
    const auto high = (std::uint32_t) (packed >> 32);
    ValuePair pair;
    std::memcpy (&pair.normalised, &low, sizeof (low));
    std::memcpy (&pair.mapped, &high, sizeof (high));
    return pair;
}

void QXVParameter::_storeValuePair (float normalised, float mapped) noexcept
{
    mValuePair.store (_pack (normalised, mapped), std::memory_order_release);
}

void QXVParameter::keepExactMappedValue (float normalisedValue, float mappedValue) noexcept
{
    // The mapped half is replaced only while the normalised half still equals the given value. If
    // another store lands between the load and the exchange, the exchange fails and the newer pair
    // stays.
    auto expected = mValuePair.load (std::memory_order_acquire);
    const auto low = (std::uint32_t) expected;
    float current = 0.0f;
    std::memcpy (&current, &low, sizeof (low));
    if (current == normalisedValue)
        mValuePair.compare_exchange_strong (expected, _pack (normalisedValue, mappedValue), std::memory_order_acq_rel);
}

void QXVParameter::setValue (float newValue)
{
    setValueIgnoringListener (newValue, nullptr);
}

float QXVParameter::getDefaultValue() const
{
    const auto& mapping = getCurrentMapping();
    return normalise (mapping, mapping.defaultValue);
}

int QXVParameter::getNumSteps() const
{
    const auto& range = getCurrentMapping().range;
    // With an interval the count includes both ends: 0..10 in steps of 0.5 gives 20 + 1 = 21
    // steps.
    if (range.interval > 0.0)
        return (int) ((range.end - range.start) / range.interval) + 1;
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String QXVParameter::getText (float normalisedValue, int) const
{
    const auto& mapping = getCurrentMapping();
    const auto text = mapping.valueToText ((float) denormalise (mapping, normalisedValue), true);
    // Hosts get plain text: no accidental symbols.
    return QXVNoteHelpers::get_plain_accidentals (text);
}

float QXVParameter::getValueForText (const juce::String& text) const
{
    const auto& mapping = getCurrentMapping();
    const auto mapped = mapping.textToValue (text);

    // Text that names no value leaves the parameter where it is.
    if (! std::isfinite (mapped))
        return getValue();

    return normalise (mapping, snap (mapping, mapped));
}

//==============================================================================
void QXVParameter::setValueIgnoringListener (float normalisedValue, Listener* listenerToSkip)
{
    if (! std::isfinite (normalisedValue))
        return;

    const auto value = juce::jlimit (0.0f, 1.0f, normalisedValue);

    // A mapping switch on the message thread may land between reading the mapping and storing the
    // pair: the pair is then stored again on the new mapping, so it never stays on the old one.
    for (;;)
    {
        const auto mappingIndex = getCurrentMappingIndex();
        const auto& mapping = mParamInfo.mappings.getReference (mappingIndex);
        _storeValuePair (value, snap (mapping, denormalise (mapping, value)));
        if (getCurrentMappingIndex() == mappingIndex)
            break;
    }
    // The audio thread's ramp heads for this value from its next block on.
    mPublishedTarget.store (value, std::memory_order_release);

    _notifyValueChanged (listenerToSkip);
    mValueChanged.store (true, std::memory_order_release);
}

void QXVParameter::setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener* listenerToSkip)
{
    if (! std::isfinite (mappedValue))
        return;

    const auto value = normalise (getCurrentMapping(), mappedValue);
    setValueIgnoringListener (value, listenerToSkip);
    // While notifications are deferred only the latest host value is kept; an earlier one is
    // overwritten and never sent.
    if (mNotificationsDeferred.load())
        mDeferredHostValue = value;
    else
        sendValueChangedMessageToListeners (value);
}

void QXVParameter::restoreSavedValue (float normalisedValue, float mappedValue)
{
    if (! std::isfinite (normalisedValue))
        return;

    // The normalised value is applied and the mapped value derived from it again. When the result
    // agrees with the saved mapped value up to rounding, the saved value replaces it, so a round
    // trip through the range does not shift it.
    setValueNotifyingHost (normalisedValue);
    const auto& mapping = getCurrentMapping();
    if (std::isfinite (mappedValue) && agreeUpToRounding (mapping, getMappedValue(), mappedValue))
        keepExactMappedValue (getValue(), mappedValue);
}

bool QXVParameter::agreeUpToRounding (const Mapping& mapping, double a, double b)
{
    const auto span = std::abs (mapping.range.end - mapping.range.start);
    // The tolerance scales with the span of the range, but the span never counts as less than 1:
    // on 0..1000, two values within 0.01 agree.
    return std::abs (a - b) <= 1.0e-5 * juce::jmax (1.0, span);
}

float QXVParameter::getNextSmoothMappedValue (int numSamples)
{
    const auto normalised = getNextSmoothNormalisedValue (numSamples);
    const auto& mapping = getCurrentMapping();
    return snap (mapping, denormalise (mapping, normalised));
}

float QXVParameter::getNextSmoothNormalisedValue (int numSamples)
{
    // Audio thread: reads what the other threads published, then advances its own ramp.
    if (mRampRestartPending.exchange (false, std::memory_order_acq_rel))
    {
        // A restart requested from another thread jumps the ramp to the new value with no glide.
        mSmoothCurrent = mSmoothTarget = mRampRestartValue.load (std::memory_order_relaxed);
        mSmoothCountdown = 0;
    }

    const auto target = mPublishedTarget.load (std::memory_order_acquire);
    // A new target starts a fresh ramp from the current value, lasting the full length.
    if (differs (target, mSmoothTarget))
    {
        const auto length = mSmoothLength.load (std::memory_order_relaxed);
        // A length below 1 means smoothing is off, so the ramp jumps straight to the target.
        if (length < 1)
        {
            mSmoothCurrent = mSmoothTarget = target;
            mSmoothCountdown = 0;
        }
        else
        {
            mSmoothTarget = target;
            mSmoothCountdown = length;
            // Example: from 0.2 to 0.6 over 100 samples the step is 0.004. A 64-sample block moves
            // to 0.456 with 36 samples left, and the next 64-sample block, longer than 36, lands
            // on 0.6.
            mSmoothStep = (target - mSmoothCurrent) / (float) length;
        }
    }

    if (numSamples < mSmoothCountdown)
    {
        mSmoothCountdown -= numSamples;
        mSmoothCurrent += (float) numSamples * mSmoothStep;
        // Rounding must never carry the ramp past its target.
        mSmoothCurrent = mSmoothStep >= 0.0f ? juce::jmin (mSmoothCurrent, mSmoothTarget)
                                             : juce::jmax (mSmoothCurrent, mSmoothTarget);
    }
    else
    {
        mSmoothCountdown = 0;
        mSmoothCurrent = mSmoothTarget;
    }

    // The output is held in 0..1, whatever the ramp arithmetic gives.
    return mSmoothCurrent < 0.0f ? 0.0f : juce::jmin (mSmoothCurrent, 1.0f);
}

void QXVParameter::snapSmoothingToValue() noexcept
{
    // Any pending restart is dropped, because the ramp is placed on the published target directly.
    mRampRestartPending.store (false, std::memory_order_relaxed);
    mSmoothCurrent = mSmoothTarget = mPublishedTarget.load (std::memory_order_acquire);
    mSmoothCountdown = 0;
}

void QXVParameter::resetSmoothing (int rampLengthInSamples)
{
    mSmoothLength.store (rampLengthInSamples, std::memory_order_relaxed);
    // The new length applies to later targets; the ramp itself restarts at the present value.
    _restartRampAt (getValue());
}

void QXVParameter::_restartRampAt (float normalisedValue)
{
    mRampRestartValue.store (normalisedValue, std::memory_order_relaxed);
    mPublishedTarget.store (normalisedValue, std::memory_order_relaxed);
    // The release store comes after the relaxed ones and pairs with the audio thread's acq_rel
    // exchange, so the value and target are visible once the flag is seen.
    mRampRestartPending.store (true, std::memory_order_release);
}

//==============================================================================
void QXVParameter::setCurrentMappingSkipModel (int mappingIndex)
{
    // A request out of range is clamped to the first or last mapping.
    const int index = juce::jlimit (0, mParamInfo.mappings.size() - 1, mappingIndex);

    if (index == getCurrentMappingIndex())
    {
        // Choosing the current mapping again changes nothing, except that the conversion records
        // it.
        mMappingConversion->recordMapping (getCurrentMapping().mappingID);
        return;
    }

    // The index is stored before the listeners and the conversion run, so they see the new
    // mapping.
    mCurrentMappingIndex.store (index);

    if (mNotificationsDeferred.load())
        mDeferredMappingChanged = true;
    else
        mListeners.callExcludingOnMessageThread (
            nullptr, [this] (Listener& listener) { listener.parameterMappingChanged (paramID); }, false);

    // With conversion on, the value is translated into the new mapping at the host tempo.
    // Otherwise the normalised position is kept and its mapped value is worked out again.
    if (mConvertValueOnMappingChange.load())
        mMappingConversion->applyMappingSwitch (_getHostTempo());
    else
        keepNormalisedValueAfterMappingSwitch();

    // A mapping switch never glides.
    _restartRampAt (getValue());
}

void QXVParameter::keepNormalisedValueAfterMappingSwitch()
{
    const auto& mapping = getCurrentMapping();
    // The normalised value stays and the mapping is new, so the mapped value follows the new
    // range. It is snapped, and recorded under the new mapping's ID.
    const auto mapped = snap (mapping, denormalise (mapping, getValue()));
    setMappedValueIgnoringListenerNotifyingHost (mapped, nullptr);
    mMappingConversion->record (mapping.mappingID, mapped);
}

void QXVParameter::setNotificationsDeferred (bool shouldDefer)
{
    // Nothing is done when the setting is unchanged or deferral is being turned on; only turning
    // it off sends what was held.
    if (mNotificationsDeferred.exchange (shouldDefer) == shouldDefer || shouldDefer)
        return;

    // Each held item is taken and cleared before any listener runs, so each is sent at most once,
    // in the order mapping, value, host.
    const auto mappingChanged = std::exchange (mDeferredMappingChanged, false);
    const auto valueChanged = std::exchange (mDeferredValueChanged, false);
    const auto hostValue = std::exchange (mDeferredHostValue, std::nullopt);

    if (mappingChanged)
        mListeners.callExcludingOnMessageThread (
            nullptr, [this] (Listener& listener) { listener.parameterMappingChanged (paramID); }, false);
    if (valueChanged)
        mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& listener) { listener.parameterChanged (paramID); }, false);
    if (hostValue.has_value())
        sendValueChangedMessageToListeners (*hostValue);
}

void QXVParameter::setMappingConversionActive (bool shouldConvert)
{
    mConvertValueOnMappingChange.store (shouldConvert);
}

double QXVParameter::_getHostTempo() const
{
    return mProcessorInterface != nullptr ? (double) mProcessorInterface->getLastBPM() : (double) DEFAULT_HOST_TEMPO;
}

//==============================================================================
void QXVParameter::sendModulatorConnectionChangedMessage (int modulatorIndex)
{
    mListeners.callExcludingOnMessageThread (
        nullptr, [this, modulatorIndex] (Listener& listener) { listener.modulatorConnectionChanged (paramID, modulatorIndex); }, false);
    // A connection change also raises the value-changed flag, the same flag that
    // setValueIgnoringListener sets.
    mValueChanged.store (true, std::memory_order_release);
}

void QXVParameter::sendLockStateChangedMessage()
{
    mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& listener) { listener.lockStateChanged (paramID); }, false);
}

void QXVParameter::addListener (Listener* listener)
{
    // A null listener is ignored.
    if (listener != nullptr)
        mListeners.add (listener);
}

void QXVParameter::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

void QXVParameter::_notifyValueChanged (Listener* listenerToSkip)
{
    if (isOnMessageThread())
    {
        // While deferred, one flag stands for every change. listenerToSkip is not kept, so the
        // notice sent later goes to all listeners.
        if (mNotificationsDeferred.load())
        {
            mDeferredValueChanged = true;
            return;
        }
        mListeners.callExcludingOnMessageThread (
            listenerToSkip, [this] (Listener& listener) { listener.parameterChanged (paramID); }, false);
        return;
    }

    // Off the message thread (host automation, often the audio thread) only a flag is set; the
    // processor's timer delivers one notification for any number of changes since its last tick.
    mChangePending.store (true, std::memory_order_release);
}

void QXVParameter::deliverPendingChange()
{
    // The exchange clears the flag, so any number of changes since the last call give one notice,
    // sent to every listener.
    if (mChangePending.exchange (false, std::memory_order_acq_rel))
        mListeners.callExcludingOnMessageThread (nullptr, [this] (Listener& listener) { listener.parameterChanged (paramID); }, false);
}
