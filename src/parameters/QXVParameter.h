#pragma once

#include "QXVParamInfo.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"

#include <atomic>
#include <cstdint>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <optional>

class QXVParameterMappingConversion;

// One host-automatable parameter: the host's normalised value, the mapped value under the
// selected mapping, a one-block linear ramp for the audio thread, mapping switches and texts.
//
// Threads: the host may set values from any thread (often the audio thread); controls, presets
// and mapping switches set them on the message thread; the audio thread pulls the ramp. Values
// are atomics. The setters only publish a target; the ramp itself belongs to the audio thread.
// Listeners are told on the message thread: at once when the change happens there, otherwise a
// change is only flagged and the processor's one timer delivers it, so an automated change
// never allocates, locks or posts a message.
class QXVParameter : public juce::AudioProcessorParameterWithID,
                     public QXVProcessorAccess
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (const juce::String& parameterID) = 0;
        virtual void parameterMappingChanged (const juce::String& parameterID) { juce::ignoreUnused (parameterID); }
        virtual void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex)
        {
            juce::ignoreUnused (parameterID, modulatorIndex);
        }
        virtual void lockStateChanged (const juce::String& parameterID) { juce::ignoreUnused (parameterID); }
    };

    QXVParameter (QXVProcessorInterface* processorInterface, int index);
    ~QXVParameter() override;

    // Host side, on the current mapping.
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return true; }

    // The central setter. Non-finite values are ignored, others limited to 0..1.
    void setValueIgnoringListener (float normalisedValue, Listener* listenerToSkip);
    // Sets a mapped value and reports it to the host; no change gesture is wrapped around it.
    void setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener* listenerToSkip);
    // Restores a saved pair: the host gets the normalised value, and the mapped value is kept
    // exactly as saved when the two agree up to float rounding, so a state comes back unchanged.
    void restoreSavedValue (float normalisedValue, float mappedValue);
    // Keeps a saved mapped value exactly, when the normalised value is still the given one (no other
    // thread set a value meanwhile).
    void keepExactMappedValue (float normalisedValue, float mappedValue) noexcept;

    // The normalised and the mapped value, written and read as one, so no thread ever sees the
    // one of a change with the other from before it.
    struct ValuePair
    {
        float normalised = 0.0f;
        float mapped = 0.0f;
    };
    ValuePair getValuePair() const noexcept;

    // Audio thread: advances the ramp by the given number of samples and returns the mapped value
    // there. No allocation, lock or notification.
    float getNextSmoothMappedValue (int numSamples);
    // The same advance, returning the ramp's normalised value limited to 0..1.
    float getNextSmoothNormalisedValue (int numSamples);

    // Message thread: while deferred, the listener and host notifications of value and mapping
    // changes are held back; ending the deferral sends what was held, once. Lets a caller switch a
    // mapping under a lock the audio thread takes and notify only after releasing it.
    void setNotificationsDeferred (bool shouldDefer);

    // Selects a mapping without writing the node state (the caller is the node state).
    void setCurrentMappingSkipModel (int mappingIndex);
    void setMappingConversionActive (bool shouldConvert);
    // Ramp length in samples; the ramp restarts at the current value.
    void resetSmoothing (int rampLengthInSamples);

    void sendModulatorConnectionChangedMessage (int modulatorIndex);
    void sendLockStateChangedMessage();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getParameterIndex() const noexcept { return mParameterIndex; }
    float getMappedValue() const noexcept { return getValuePair().mapped; }
    int getCurrentMappingIndex() const noexcept { return mCurrentMappingIndex.load (std::memory_order_relaxed); }
    const QXVParamInfo& getParamInfo() const noexcept { return mParamInfo; }
    const Mapping& getCurrentMapping() const noexcept { return mParamInfo.mappings.getReference (getCurrentMappingIndex()); }
    bool isMappingConversionActive() const noexcept { return mConvertValueOnMappingChange.load(); }
    int getSmoothingLength() const noexcept { return mSmoothLength.load (std::memory_order_relaxed); }

    // Reads and clears the changed flag (the effect node's parameter pull).
    bool consumeValueChanged() noexcept { return mValueChanged.exchange (false, std::memory_order_acq_rel); }

    // Audio thread: the ramp stands on the parameter's value at once (a block that must start on the
    // values instead of gliding to them, such as the first block after playback starts).
    void snapSmoothingToValue() noexcept;

    // Conversions on a mapping: normalise limits the value to the range first; denormalise limits
    // the proportion to 0..1; snap rounds to the interval and limits to the range.
    static float normalise (const Mapping& mapping, double mappedValue);
    static double denormalise (const Mapping& mapping, float normalisedValue);
    static float snap (const Mapping& mapping, double mappedValue);
    // Whether two mapped values differ by no more than float rounding across the mapping's range.
    static bool agreeUpToRounding (const Mapping& mapping, double a, double b);

    // A mapping switch without conversion: the normalised value stays and the mapped value
    // follows the new mapping.
    void keepNormalisedValueAfterMappingSwitch();

    // Delivers a change flagged off the message thread, once for any number of changes. Called on
    // the message thread by the owning processor's single timer for all its parameters.
    void deliverPendingChange();

    const int mParameterIndex;
    std::atomic<std::uint64_t> mValuePair { 0 };
    std::atomic<int> mCurrentMappingIndex { 0 };
    const QXVParamInfo mParamInfo;
    std::atomic<bool> mValueChanged { true };
    std::atomic<bool> mConvertValueOnMappingChange { false };

private:
    void _notifyValueChanged (Listener* listenerToSkip);
    void _storeValuePair (float normalised, float mapped) noexcept;
    static std::uint64_t _pack (float normalised, float mapped) noexcept;
    void _restartRampAt (float normalisedValue);
    double _getHostTempo() const;

    // Ramp: written only by the audio thread.
    float mSmoothCurrent = 0.0f;
    float mSmoothTarget = 0.0f;
    int mSmoothCountdown = 0;
    float mSmoothStep = 0.0f;

    // What other threads hand to the ramp.
    std::atomic<int> mSmoothLength { 0 };
    std::atomic<float> mPublishedTarget { 0.0f };
    std::atomic<float> mRampRestartValue { 0.0f };
    std::atomic<bool> mRampRestartPending { false };

    std::atomic<bool> mChangePending { false };

    std::atomic<bool> mNotificationsDeferred { false };
    bool mDeferredMappingChanged = false;
    bool mDeferredValueChanged = false;
    std::optional<float> mDeferredHostValue;

    QXVSafeListenerList<Listener> mListeners;
    std::unique_ptr<QXVParameterMappingConversion> mMappingConversion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVParameter)
};
