#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <vector>

namespace orbitone::test
{
// Listens to a processor the way the VST2 wrapper does and records what it would forward to the
// host: a gesture's begin (audioMasterBeginEdit), each value (audioMasterAutomate) and its end
// (audioMasterEndEdit), in the order they happen, from whichever thread reports them.
class GestureRecorder : private juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        Begin,
        Value,
        End
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;
        float value; // the normalised value for Value, 0 otherwise

        bool operator== (const Event& other) const
        {
            return kind == other.kind && parameterIndex == other.parameterIndex && value == other.value;
        }
    };

    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    std::vector<Event> getEvents() const;
    void clear();

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void _record (Event event);

    juce::AudioProcessor& mProcessor;
    mutable std::mutex mLock;
    std::vector<Event> mEvents;
};

std::ostream& operator<< (std::ostream& stream, const GestureRecorder::Event& event);
} // namespace orbitone::test
