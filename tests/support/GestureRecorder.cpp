/*
 * Listens to a processor and appends a begin, value or end event for each parameter notification,
 * under a mutex, so notifications from several threads append in turn. getEvents returns a copy
 * and clear empties the list. The listener is added in the constructor and removed in the
 * destructor, so the recorder has to go before its processor.
 */
#include "GestureRecorder.h"

#include <ostream>

namespace orbitone::test
{
GestureRecorder::GestureRecorder (juce::AudioProcessor& processor) : mProcessor (processor) { mProcessor.addListener (this); }

GestureRecorder::~GestureRecorder() { mProcessor.removeListener (this); }

std::vector<GestureRecorder::Event> GestureRecorder::getEvents() const
{
    const std::scoped_lock lock (mLock);
    return mEvents;
}

void GestureRecorder::clear()
{
    const std::scoped_lock lock (mLock);
    mEvents.clear();
}

void GestureRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    _record ({ Kind::Value, parameterIndex, newValue });
}

void GestureRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    _record ({ Kind::Begin, parameterIndex, 0.0f });
}

void GestureRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    _record ({ Kind::End, parameterIndex, 0.0f });
}

void GestureRecorder::_record (Event event)
{
    const std::scoped_lock lock (mLock);
    mEvents.push_back (event);
}

std::ostream& operator<< (std::ostream& stream, const GestureRecorder::Event& event)
{
    // Indexed by Kind's value, so the names must follow its order; only value events print their
    // value.
    static const char* const names[] = { "begin", "value", "end" };
    stream << names[(int) event.kind] << " " << event.parameterIndex;
    if (event.kind == GestureRecorder::Kind::Value)
        stream << " = " << event.value;
    return stream;
}
} // namespace orbitone::test
