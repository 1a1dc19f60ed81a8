// The parameter object: setting values from any thread, the audio thread's ramp, mapping
// switches with and without conversion, host texts and listener calls.

#include "processor/OrbitoneAudioProcessor.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterDefinitions.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Exercises QXVParameter alone and inside a real processor. Values are clamped to 0..1, non-finite
// input is ignored and mapped values are snapped to the current mapping. An audio-side ramp moves
// in the normalised domain and stays between its ends. Sets from another thread only raise a
// change flag and reach listeners once, later, when deliverPendingChange is called; sets on the
// test thread reach listeners at once. Mapping switches either keep the normalised value or, with
// conversion on, carry a rate or time over to a tempo division. The enum names the parameter
// indices used.
enum Index
{
    DryWet = 2,
    ModRate = 4,
    ModShape = 5,
    Frequency = 8,
    FMRatio = 12,
    DelayTime = 16
};

// Keeps, for each callback kind, the identifiers it received in order.
struct RecordingListener : QXVParameter::Listener
{
    void parameterChanged (const juce::String& id) override { changed.push_back (id); }
    void parameterMappingChanged (const juce::String& id) override { mappings.push_back (id); }
    void modulatorConnectionChanged (const juce::String& id, int modulator) override { modulators.push_back ({ id, modulator }); }
    void lockStateChanged (const juce::String& id) override { locks.push_back (id); }

    std::vector<juce::String> changed, mappings, locks;
    std::vector<std::pair<juce::String, int>> modulators;
};

// Keeps every normalised value the parameter reports to juce parameter listeners.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

TEST (Parameter, ValuesAreLimitedAndNonFiniteOnesIgnored)
{
    QXVParameter parameter (nullptr, DryWet);
    parameter.setValue (0.25f);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        // Both setters drop non-finite input and leave the normalised and mapped values as they
        // were.
        parameter.setValue (bad);
        EXPECT_EQ (parameter.getValue(), 0.25f);
        EXPECT_EQ (parameter.getMappedValue(), 0.25f);
        parameter.setMappedValueIgnoringListenerNotifyingHost (bad, nullptr);
        EXPECT_EQ (parameter.getValue(), 0.25f);
    }

    // Finite values outside 0..1 are clamped, not dropped.
    parameter.setValue (1.5f);
    EXPECT_EQ (parameter.getValue(), 1.0f);
    parameter.setValue (-0.5f);
    EXPECT_EQ (parameter.getValue(), 0.0f);

    // The mapped value is snapped onto the mapping: FM ratio steps are whole.
    QXVParameter ratio (nullptr, FMRatio);
    ratio.setValue (0.53f); // -7 + 14 * 0.53 = 0.42
    EXPECT_EQ (ratio.getMappedValue(), 0.0f);
    // Only the mapped value is snapped; the normalised value stays 0.53.
    EXPECT_FLOAT_EQ (ratio.getValue(), 0.53f);
}

TEST (Parameter, RampLastsOneBlockAndJumpsWithoutLength)
{
    QXVParameter parameter (nullptr, DryWet);

    // No ramp length yet (node not prepared): every set jumps.
    parameter.setValue (0.8f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (1), 0.8f);

    parameter.setValue (0.0f);
    // resetSmoothing sets the ramp length in samples and puts the ramp at the current value, so
    // this block stays at 0.
    parameter.resetSmoothing (512);
    EXPECT_EQ (parameter.getSmoothingLength(), 512);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (64), 0.0f);

    parameter.setValue (1.0f);
    // Each call moves the ramp on by the given number of samples and returns where it then stands:
    // 256 of 512 samples from 0 to 1 is 0.5.
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (256), 0.5f);
    // Setting the value it already heads for does not restart the ramp.
    parameter.setValue (1.0f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (256), 1.0f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (256), 1.0f);

    // A new target mid-ramp glides from where the ramp is, over a full block again.
    parameter.setValue (0.0f);
    // Heading from 1 to 0, 128 of 512 samples gives 0.75.
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (128), 0.75f);
    parameter.setValue (0.5f);
    // The new ramp runs from 0.75 to 0.5, so half of it gives 0.625, and a block longer than the
    // ramp ends exactly on the target.
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (256), 0.625f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (1024), 0.5f);

    // Resetting puts the ramp at the current value at once.
    parameter.setValue (0.9f);
    parameter.resetSmoothing (512);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (1), 0.9f);
}

TEST (Parameter, RampReturnsSnappedMappedValues)
{
    QXVParameter ratio (nullptr, FMRatio);
    ratio.setValue (0.0f);
    // Over 100 samples the normalised value moves from 0 to 1, and each result is that position
    // mapped onto -7..7 and snapped.
    ratio.resetSmoothing (100);
    ratio.setValue (1.0f);
    // Halfway through the normalised glide from -7 to 7 is 0, on the whole-step grid.
    EXPECT_EQ (ratio.getNextSmoothMappedValue (50), 0.0f);
    EXPECT_EQ (ratio.getNextSmoothMappedValue (20), 3.0f); // 0.7 of the way: -7 + 9.8 = 2.8, snapped
}

TEST (Parameter, RampNeverOvershootsWhenValuesArriveFromAnotherThread)
{
    QXVParameter parameter (nullptr, DryWet); // mapped value equals the normalised value
    parameter.setValue (0.5f);
    parameter.resetSmoothing (256);
    // One sample after the reset leaves the ramp at rest on 0.5 before automation starts.
    parameter.getNextSmoothMappedValue (1);

    constexpr float LOW = 0.2f, HIGH = 0.8f;
    std::atomic<bool> running { true };
    // The writer keeps jumping between the two ends and finishes on LOW, so targets change both
    // between and during blocks.
    std::thread automation ([&] {
        juce::Random random (42);
        while (running.load())
            parameter.setValue (random.nextBool() ? LOW : HIGH);
        parameter.setValue (LOW);
    });

    // The sizes include 1 and one above the 256-sample ramp, so reads land both mid-ramp and past
    // its end.
    const int blockSizes[] { 1, 7, 64, 255, 256, 300 };
    float lowest = 1.0f, highest = 0.0f;
    for (int block = 0; block < 200000; ++block)
    {
        const auto value = parameter.getNextSmoothMappedValue (blockSizes[block % 6]);
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }
    running = false;
    automation.join();

    // Each returned value lies between the two ends, whatever order the targets arrived in.
    EXPECT_GE (lowest, LOW);
    EXPECT_LE (highest, HIGH);

    // Once automation stops the ramp lands exactly on the last value within one block.
    parameter.getNextSmoothMappedValue (256);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (1), LOW);
}

TEST (Parameter, ListenersHearMessageThreadChangesAtOnce)
{
    QXVParameter parameter (nullptr, DryWet);
    RecordingListener first, second;
    parameter.addListener (&first);
    parameter.addListener (&first); // listed once
    parameter.addListener (&second);

    // The listener passed in is skipped; the others are called before setValueIgnoringListener
    // returns.
    parameter.setValueIgnoringListener (0.3f, &second);
    ASSERT_EQ (first.changed.size(), 1u);
    EXPECT_EQ (first.changed[0], "QXVOrbitoneNode_Main_DryWet");
    EXPECT_TRUE (second.changed.empty());

    // Modulator and lock messages go to every listener.
    parameter.sendModulatorConnectionChangedMessage (2);
    ASSERT_EQ (second.modulators.size(), 1u);
    EXPECT_EQ (second.modulators[0].second, 2);
    parameter.sendLockStateChangedMessage();
    EXPECT_EQ (first.locks.size(), 1u);

    // consumeValueChanged returns the flag and clears it, and a modulator connection message
    // raises it again.
    EXPECT_TRUE (parameter.consumeValueChanged());
    EXPECT_FALSE (parameter.consumeValueChanged());
    parameter.sendModulatorConnectionChangedMessage (0);
    EXPECT_TRUE (parameter.consumeValueChanged());

    parameter.removeListener (&first);
    // With first removed, only second hears this set, the one it was skipped for before.
    parameter.setValue (0.4f);
    EXPECT_EQ (first.changed.size(), 1u);
    EXPECT_EQ (second.changed.size(), 1u);
    parameter.removeListener (&second);
}

TEST (Parameter, AutomationFromAnotherThreadIsCoalescedOntoTheMessageThread)
{
    QXVParameter parameter (nullptr, DryWet);
    RecordingListener listener;
    parameter.addListener (&listener);

    // The last set is i = 4999, giving 99 / 100 = 0.99.
    std::thread automation ([&] {
        for (int i = 0; i < 5000; ++i)
            parameter.setValue ((float) (i % 100) / 100.0f);
    });
    automation.join();

    // Nothing was called on the automating thread, and nothing was queued per change.
    EXPECT_TRUE (listener.changed.empty());
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.99f);
    EXPECT_TRUE (parameter.consumeValueChanged());

    // The owner's tick delivers one notification for all of them, and nothing more after it.
    orbitone::test::pumpMessages (60);
    EXPECT_TRUE (listener.changed.empty()) << "a parameter runs no timer of its own";
    // Two calls still give one notification, and it arrives asynchronously, so the test waits for
    // it and then pumps more to see that no second one follows.
    parameter.deliverPendingChange();
    parameter.deliverPendingChange();
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return ! listener.changed.empty(); }, 20000));
    orbitone::test::pumpMessages (100);
    EXPECT_EQ (listener.changed.size(), 1u);
    EXPECT_EQ (listener.changed[0], "QXVOrbitoneNode_Main_DryWet");

    parameter.removeListener (&listener);
}

TEST (Parameter, PendingAutomationAfterDestructionCallsNobody)
{
    RecordingListener listener;
    {
        QXVParameter parameter (nullptr, DryWet);
        parameter.addListener (&listener);
        // The set from another thread leaves a change pending when the parameter is destroyed, and
        // pumping afterwards must reach no listener.
        std::thread ([&] { parameter.setValue (0.1f); }).join();
    }
    orbitone::test::pumpMessages (60);
    EXPECT_TRUE (listener.changed.empty());
}

TEST (Parameter, HostTextsUseTheCurrentMappingInPlainCharacters)
{
    QXVParameter frequency (nullptr, Frequency);
    // Mapping 0 spans -5000..5000 Hz, so 0.5 is 0 Hz and 1.0 is 5000 Hz, written in kHz.
    EXPECT_EQ (frequency.getText (0.5f, 8), "0.00 Hz");
    EXPECT_EQ (frequency.getText (1.0f, 8), "5.00 kHz");

    frequency.setCurrentMappingSkipModel (1); // signed note steps
    // Note steps over -109..109 make 219 values, and a note name, sign included, reads back as the
    // same text.
    EXPECT_EQ (frequency.getNumSteps(), 219);
    const auto f3 = frequency.getValueForText ("F#3");
    EXPECT_EQ (frequency.getText (f3, 100), "F#3");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("-A3"), 100), "-A3");

    frequency.setCurrentMappingSkipModel (3); // signed tempo divisions
    // Divisions 0..56 make 57 steps, and the centre, 28, is written without a unit.
    EXPECT_EQ (frequency.getNumSteps(), 57);
    EXPECT_EQ (frequency.getText (0.5f, 100), "0") << "standing still carries no unit";

    QXVParameter time (nullptr, DelayTime);
    const auto oneAndAHalf = time.getValueForText ("1.50 sec");
    EXPECT_EQ (time.getText (oneAndAHalf, 100), "1.50 sec");
    // A bare number is read as milliseconds and written back with its unit.
    EXPECT_EQ (time.getText (time.getValueForText ("250"), 100), "250 ms");

    // Text that names nothing leaves the value where it is, not at the start of the range.
    time.setValue (oneAndAHalf);
    EXPECT_EQ (time.getValueForText ("soon"), oneAndAHalf);
    EXPECT_EQ (frequency.getValueForText ("xyz"), frequency.getValue());
    QXVParameter ratio (nullptr, FMRatio);
    // A ratio given as a fraction reads back as the same fraction.
    EXPECT_EQ (ratio.getText (ratio.getValueForText ("1/4"), 100), "1/4");
}

TEST (Parameter, MappingSwitchWithoutConversionKeepsTheNormalisedValue)
{
    QXVParameter time (nullptr, DelayTime);
    RecordingListener listener;
    HostListener host;
    time.addListener (&listener);
    static_cast<juce::AudioProcessorParameter&> (time).addListener (&host);

    // On Time's first mapping (0..2 s, skew 0.2) 0.5 s sits at 0.25^0.2, about 0.758, and the host
    // listener gets that one value.
    time.setMappedValueIgnoringListenerNotifyingHost (0.5f, nullptr);
    EXPECT_NEAR (time.getValue(), std::pow (0.25, 0.2), 1e-6);
    EXPECT_EQ (host.values.size(), 1u);
    listener.changed.clear();

    // The current index again: nothing happens.
    time.setCurrentMappingSkipModel (0);
    EXPECT_TRUE (listener.mappings.empty());
    EXPECT_TRUE (listener.changed.empty());

    time.resetSmoothing (512);
    time.setCurrentMappingSkipModel (7); // clamped to the last mapping
    EXPECT_EQ (time.getCurrentMappingIndex(), 1);
    EXPECT_EQ (listener.mappings.size(), 1u);
    EXPECT_EQ (time.getMappedValue(), 18.0f); // 0.758 of 24 steps, snapped
    // The stored normalised value comes from the snapped step, 18 / 24 = 0.75, and the host
    // receives that value too.
    EXPECT_FLOAT_EQ (time.getValue(), 0.75f);
    EXPECT_FLOAT_EQ (host.values.back(), 0.75f);
    EXPECT_FALSE (listener.changed.empty());
    // A switch never glides.
    EXPECT_EQ (time.getNextSmoothMappedValue (1), 18.0f);

    // The default follows the mapping.
    EXPECT_EQ (time.getDefaultValue(), 0.0f);
    QXVParameter rate (nullptr, ModRate);
    EXPECT_NEAR (rate.getDefaultValue(), 7.0 / 27.0, 1e-6);
    rate.setCurrentMappingSkipModel (0);
    // After the switch the default is mapping 0's own default of 0.25 Hz, normalised on that
    // mapping, not mapping 1's default of 7.
    EXPECT_NEAR (rate.getDefaultValue(), QXVParameter::normalise (rate.getCurrentMapping(), 0.25), 1e-7);
    EXPECT_NE (rate.getDefaultValue(), QXVParameter::normalise (rate.getParamInfo().mappings[1], 7.0));

    time.removeListener (&listener);
    static_cast<juce::AudioProcessorParameter&> (time).removeListener (&host);
}

TEST (Parameter, MappingSwitchWithConversionCarriesTheTimeAcross)
{
    // At the default 120 beats per minute (no processor: its last tempo is not known).
    QXVParameter rate (nullptr, ModRate);
    // With conversion on, a switch carries the mapped value over through a time, but before the
    // first switch no mapping is recorded, so that switch only follows the mapping.
    rate.setMappingConversionActive (true);
    rate.setCurrentMappingSkipModel (0); // first switch: nothing recorded, value follows the mapping
    rate.setMappedValueIgnoringListenerNotifyingHost (0.25f, nullptr);

    rate.setCurrentMappingSkipModel (1); // 0.25 Hz is a 4 s period: "2 Bar"
    EXPECT_EQ (rate.getMappedValue(), 7.0f);
    EXPECT_EQ (rate.getText (rate.getValue(), 100), "2 Bar");
    rate.setCurrentMappingSkipModel (0);
    // Switching back turns the period back into a rate, within float rounding.
    EXPECT_NEAR (rate.getMappedValue(), 0.25f, 1e-5f);

    rate.setMappedValueIgnoringListenerNotifyingHost (2.0f, nullptr); // 0.5 s: "1/4"
    rate.setCurrentMappingSkipModel (1);
    EXPECT_EQ (rate.getText (rate.getValue(), 100), "1/4");

    QXVParameter time (nullptr, DelayTime);
    time.setMappingConversionActive (true);
    time.setCurrentMappingSkipModel (0); // records the mapping
    time.setMappedValueIgnoringListenerNotifyingHost (0.5f, nullptr);
    time.resetSmoothing (512);
    time.setCurrentMappingSkipModel (1);
    // 0.5 s at 120 beats per minute is one beat, division 16, written "1/4", and it is reached at
    // once with no ramp.
    EXPECT_EQ (time.getMappedValue(), 16.0f); // "1/4"
    EXPECT_EQ (time.getNextSmoothMappedValue (1), 16.0f);
    time.setCurrentMappingSkipModel (0);
    // Switching back gives the free time again.
    EXPECT_NEAR (time.getMappedValue(), 0.5f, 1e-5f);

    // The longest free time lands on the matching division.
    time.setMappedValueIgnoringListenerNotifyingHost (2.0f, nullptr);
    time.setCurrentMappingSkipModel (1);
    EXPECT_EQ (time.getMappedValue(), 22.0f); // 2 s at 120 is "1 Bar", division 21
    EXPECT_EQ (time.getText (time.getValue(), 100), "1 Bar");
}
} // namespace

// Uses the full plugin from createPluginFilter, whose tick delivers pending changes. Three writers
// and a reader work on every QXVParameter at once, no listener may be called on those threads, and
// afterwards each listener must get exactly one change.
TEST (Parameter, ValuesSetFromSeveralThreadsReachEveryListenerOnceThroughTheProcessorsTick)
{
    auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    std::vector<QXVParameter*> parameters;
    for (auto* parameter : processor->getParameters())
        if (auto* own = dynamic_cast<QXVParameter*> (parameter))
            parameters.push_back (own);
    ASSERT_FALSE (parameters.empty());

    // One listener per parameter, created at full size, so the vector never grows and the
    // addresses handed to addListener stay valid.
    std::vector<RecordingListener> listeners (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->addListener (&listeners[i]);

    // Three host threads automate every parameter at once, a reader polls them meanwhile.
    std::atomic<bool> reading { true };
    std::thread reader ([&] {
        while (reading)
            for (auto* parameter : parameters)
                (void) parameter->getValue();
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back ([&, w] {
            // Each writer sets every parameter 2000 times, offset by its own number so that
            // writers disagree.
            for (int i = 0; i < 2000; ++i)
                for (auto* parameter : parameters)
                    parameter->setValue ((float) ((i + w) % 100) / 100.0f);
        });
    for (auto& writer : writers)
        writer.join();
    reading = false;
    reader.join();

    for (auto& listener : listeners)
        EXPECT_TRUE (listener.changed.empty()) << "nothing is called on a host thread";

    // Delivery happens later through the processor's tick, so the test waits until every listener
    // has heard at least once, then pumps more to check that none hears twice.
    ASSERT_TRUE (orbitone::test::waitUntil ([&] {
        return std::all_of (listeners.begin(), listeners.end(), [] (auto& l) { return ! l.changed.empty(); });
    }, 20000));
    orbitone::test::pumpMessages (100);
    for (size_t i = 0; i < listeners.size(); ++i)
    {
        EXPECT_EQ (listeners[i].changed.size(), 1u) << parameters[i]->paramID;
        parameters[i]->removeListener (&listeners[i]);
    }
}
