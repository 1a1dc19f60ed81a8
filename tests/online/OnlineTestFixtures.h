#pragma once

#include "support/TestEnvironment.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVLogger.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVThreadPoolManager.h"
#include "online/QXVRequestBase.h"
#include "online/QXVRequestManagerInterface.h"
#include "online/QXVWebServiceEndpoints.h"
#include "support/SanitizerBuild.h"

#include <algorithm>
#include <memory>

namespace orbitone::test
{
// Points every processor created afterwards in this process at the given base (empty: the
// built-in bases). Written to the machine-wide settings file, as a user would.
inline void setWebServiceBase (const juce::String& base)
{
    QXVGlobalInfo info (nullptr);
    info.setSetting (QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL, base);
    info.saveToDisk();
}

inline std::unique_ptr<OrbitoneAudioProcessor> makeProcessor() { return std::make_unique<OrbitoneAudioProcessor>(); }

// Waits until what a new processor starts on its first tick, the health request and the update
// check, has ended and told the message thread: until then either may still set the connection
// state and post to the bus. The bound only ends a broken run.
inline bool waitForStartUpRequests (OrbitoneAudioProcessor& processor)
{
    auto* requests = processor.getRequestManagerInterface();
    auto* pools = dynamic_cast<QXVThreadPoolManager*> (processor.getThreadPoolManagerInterface());
    return waitUntil ([&] { return requests->connectionStatusInitialized() && requests->getNumQueuedRequests() == 0 && pools->getNumListedJobs() == 0; },
                      30000);
}

// Records the request manager's bus messages in the order they arrive on the message thread.
class MessageRecorder : public QXVMessageListener
{
public:
    explicit MessageRecorder (QXVProcessorInterface* processor) : QXVMessageListener (processor)
    {
        for (const auto* identifier : { "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED", "ALL_NETWORKING_REQUESTS_COMPLETED",
                                        "NETWORK_CONNECTION_GAINED", "NETWORK_CONNECTION_LOST" })
            listenToMessage (identifier);
        onMessage = [this] (const QXVMessage* message) { received.add (message->identifier); payloads.add (message->payload1); };
    }

    int count (const juce::String& identifier) const
    {
        int n = 0;
        for (const auto& id : received)
            n += id == identifier ? 1 : 0;
        return n;
    }

    juce::StringArray received;
    juce::Array<juce::var> payloads;
};

// The log lines written since the given length of the shared log file.
inline juce::String logTextSince (juce::int64 startLength)
{
    juce::FileInputStream input (QXVLogger::getLogFile());
    if (! input.openedOk())
        return {};
    input.setPosition (juce::jmin (startLength, input.getTotalLength()));
    return input.readEntireStreamAsString();
}

inline juce::int64 logLength() { return QXVLogger::getLogFile().getSize(); }

// How long past its deadline a request may end: the work after the deadline is small, but a busy
// machine may hold it up. Less than a second deadline, so a deadline applied twice (or none) fails.
inline double deadlineMarginMilliseconds()
{
    return std::min (2500.0 * SANITIZER_SLOWDOWN, 0.9 * QXVRequestBase::TEXT_DEADLINE_MILLISECONDS);
}
} // namespace orbitone::test
