/*
 * Collects per-session usage into a funnel and sends analytics events through the request manager,
 * tagging each with product, host and system fields. Pushes from any thread reach the funnel on
 * the message thread through _onMessageThread. The audio thread only feeds two atomics, which the
 * timer and funnel completion drain. Deferred calls hold a weak pointer to a Liveness block whose
 * manager pointer the destructor clears under its lock, so a late call either finishes first or
 * finds no manager. Sent requests are tracked as weak pointers so shutdown can wait for them to
 * leave the thread pools.
 */
#include "QXVAnalyticsManager.h"

#include "QXVEventRequest.h"
#include "QXVNewSessionFunnel.h"
#include "QXVRequestManagerInterface.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVMessage.h"
#include "frame/QXVPresetManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"
#include "platform/QXVSystemInfo.h"
#include "platform/QXVWallClock.h"

#include <atomic>

namespace
{
std::atomic<int> shutdownEventWaitMilliseconds { QXVAnalyticsManager::SHUTDOWN_EVENT_WAIT_MILLISECONDS };

// Indexes the names by the wrapper type's enum value; a value outside the table gives an empty
// string.
juce::String getWrapperTypeText (juce::AudioProcessor::WrapperType type)
{
    static const char* const names[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
    const auto index = (int) type;
    return index >= 0 && index < (int) std::size (names) ? names[index] : "";
}
} // namespace

QXVAnalyticsManager::QXVAnalyticsManager (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface),
      QXVMessageListener (processorInterface),
      mCache ({ { "last_view_opened", "" }, { "last_panel_opened", "" } }),
      mLiveness (std::make_shared<Liveness>())
{
    mLiveness->manager = this;
    // Taken here, at start-up on the message thread, so no event ever waits for it.
    QXVSystemInfo::getContext();

    // Listens to every parameter so that each gesture start counts as an edit.
    if (auto* processor = processorInterface->getProcessor())
        for (auto* parameter : processor->getParameters())
            parameter->addListener (this);

    startTimer (AUDIO_DRAIN_INTERVAL_MILLISECONDS);
}

QXVAnalyticsManager::~QXVAnalyticsManager()
{
    {
        // Cleared first, under the liveness lock, so a deferred call already running finishes
        // before destruction goes on, and later ones find no manager.
        const juce::ScopedLock lock (mLiveness->lock);
        mLiveness->manager = nullptr;
    }
    stopTimer();

    if (auto* processor = getProcessorInterface()->getProcessor())
        for (auto* parameter : processor->getParameters())
            parameter->removeListener (this);

    // A funnel still open here goes without an event.
    mSessionFunnel.reset();
}

void QXVAnalyticsManager::sendEvent (std::string_view eventName, QXVJsonWrap payload)
{
    auto* processorInterface = getProcessorInterface();
    const auto& context = QXVSystemInfo::getContext();
    auto* processor = processorInterface->getProcessor();
    auto* settings = processorInterface->getProcessorSettings();

    // The common fields are written into the caller's payload, overwriting any keys of the same
    // name it carried.
    auto& json = payload.get();
    json["product_identifier"] = "orbitone";
    json["product_version"] = QXVVersion::VERSION.toStdString();
    json["host_app"] = settings != nullptr ? settings->getHostTypeString().toStdString() : std::string();
    json["operating_system"] = context.operatingSystem.toStdString();
    json["cpu_model"] = context.cpuModel.toStdString();
    json["region"] = context.region.toStdString();
    json["wrapper_type"] = processor != nullptr ? getWrapperTypeText (processor->wrapperType).toStdString() : std::string();

    auto request = std::make_shared<QXVEventRequest> (processorInterface, eventName, json);
    {
        const juce::ScopedLock lock (mSentEventsLock);
        // Expired entries are pruned on each send, so the list only holds requests that something
        // still owns.
        mSentEvents.erase (std::remove_if (mSentEvents.begin(), mSentEvents.end(), [] (const auto& sent) { return sent.expired(); }),
                           mSentEvents.end());
        mSentEvents.push_back (request);
    }

    // Without a request manager the event is still recorded, then expires once request goes out of
    // scope.
    if (auto* requests = processorInterface->getRequestManagerInterface())
        requests->processRequest (request);
}

nlohmann::json& QXVAnalyticsManager::getCache() { return mCache; }

void QXVAnalyticsManager::completeSessionFunnel (QXVFunnelCompletion completion)
{
    if (mSessionFunnel == nullptr)
        return;

    // Drains first, so audio counted since the last timer tick lands in the funnel that is
    // closing.
    drainAudibleOutput();
    // Released before the end event is built, so a call made meanwhile finds no funnel.
    const auto funnel = std::move (mSessionFunnel);
    funnel->mCompletion = completion;
    funnel->_funnelCompleted();
}

void QXVAnalyticsManager::completeSessionFunnelLater (QXVFunnelCompletion completion)
{
    juce::MessageManager::callAsync (
        [liveness = std::weak_ptr<Liveness> (mLiveness), completion]
        {
            // The weak pointer fails to lock once the manager and its Liveness block are
            // destroyed.
            const auto alive = liveness.lock();
            if (alive == nullptr)
                return;
            const juce::ScopedLock lock (alive->lock);
            if (alive->manager != nullptr)
                alive->manager->completeSessionFunnel (completion);
        });
}

QXVNewSessionFunnel* QXVAnalyticsManager::_getSessionFunnel()
{
    if (mSessionFunnel != nullptr)
        return mSessionFunnel.get();

    auto* session = getProcessorInterface()->getSessionInfo();
    // Only a session whose IsNewSession property is true opens a funnel; a missing property counts
    // as false.
    if (session == nullptr || ! (bool) session->getValueTree().getProperty (QXVSessionInfoDefines::IsNewSession, false))
        return nullptr;

    mSessionFunnel = std::make_shared<QXVNewSessionFunnel> (getProcessorInterface(), *this);
    mSessionFunnel->mEntryPoint = QXVFunnelEntryPoint::ProductOpened;
    mSessionFunnel->mStartTimeMs = QXVWallClock::nowMilliseconds();
    mSessionFunnel->_funnelStarted();
    return mSessionFunnel.get();
}

QXVNewSessionFunnel* QXVAnalyticsManager::_getFunnelForActivity()
{
    auto* funnel = _getSessionFunnel();
    if (funnel != nullptr)
        funnel->mLastActivityMs = QXVWallClock::nowMilliseconds();
    return funnel;
}

void QXVAnalyticsManager::pushSessionEvent (QXVEventType type)
{
    _onMessageThread (
        [type] (QXVAnalyticsManager& manager)
        {
            auto* funnel = manager._getFunnelForActivity();
            if (funnel == nullptr)
                return;
            // Click and the sub-preset kinds only stamp activity; the other kinds also raise their
            // counter.
            switch (type)
            {
                case QXVEventType::PresetLoaded: ++funnel->mPresetsLoaded; break;
                case QXVEventType::PresetSaved: ++funnel->mPresetsSaved; break;
                case QXVEventType::SearchTriggered: ++funnel->mSearchesTriggered; break;
                case QXVEventType::Click:
                case QXVEventType::SubPresetSaved:
                case QXVEventType::SubPresetLoaded: break;
            }
        });
}

void QXVAnalyticsManager::pushEditEvent (QXVCreationEditType type)
{
    _onMessageThread (
        [type] (QXVAnalyticsManager& manager)
        {
            auto* funnel = manager._getFunnelForActivity();
            if (funnel == nullptr)
                return;
            switch (type)
            {
                case QXVCreationEditType::ParameterEdit: ++funnel->mParameterEditCount; break;
                case QXVCreationEditType::MacroEdit: ++funnel->mMacroEditCount; break;
                case QXVCreationEditType::ModulationCreated: ++funnel->mModulationCreatedCount; break;
                case QXVCreationEditType::DepthModulationCreated: ++funnel->mDepthModulationCreatedCount; break;
            }
        });
}

void QXVAnalyticsManager::pushClickEvent (std::string_view clickName, QXVJsonWrap payload)
{
    _onMessageThread (
        [name = std::string (clickName), payload = std::move (payload)] (QXVAnalyticsManager& manager)
        {
            const auto& json = payload.get();
            // A payload without a name stores JSON null, overwriting the previous value.
            const auto nameOrNull = json.contains ("name") ? json.at ("name") : nlohmann::json();
            if (name == "panel_opened")
                manager.mCache["last_panel_opened"] = nameOrNull;
            else if (name == "view_opened")
                manager.mCache["last_view_opened"] = nameOrNull;
            // Runs inline, since this lambda already runs on the message thread, so a click also
            // stamps activity.
            manager.pushSessionEvent (QXVEventType::Click);
        });
}

// Audio thread: two atomics, no lock, no allocation.
void QXVAnalyticsManager::pushActiveAudioGenerated (float seconds)
{
    mLastAudibleMs.store (QXVWallClock::nowMilliseconds(), std::memory_order_relaxed);
    auto pending = mPendingAudibleSeconds.load (std::memory_order_relaxed);
    // The compare-exchange loop adds without a lock. A failed exchange reloads the current total
    // into pending and retries, so concurrent adds are not lost, e.g. 0.5 plus a 0.01 block gives
    // 0.51.
    while (! mPendingAudibleSeconds.compare_exchange_weak (pending, pending + seconds, std::memory_order_relaxed))
    {
    }
}

void QXVAnalyticsManager::drainAudibleOutput()
{
    // Exchanging with zero takes the whole total at once, so audio added after this point waits
    // for the next drain.
    const auto seconds = mPendingAudibleSeconds.exchange (0.0f, std::memory_order_relaxed);
    // With no audio since the last drain, no funnel is opened.
    if (seconds <= 0.0f)
        return;

    auto* funnel = _getSessionFunnel();
    if (funnel == nullptr)
        return;

    // The max keeps a later activity stamp from being moved back to an older audible time.
    funnel->mLastActivityMs = std::max (funnel->mLastActivityMs, mLastAudibleMs.load (std::memory_order_relaxed));

    // Each drained amount goes to exactly one bucket, e.g. 1.5 s with the editor closed all goes
    // to mAudioUIClosedSeconds.
    if (! QXVNewSessionFunnel::isEditorOpen (getProcessorInterface()))
    {
        funnel->mAudioUIClosedSeconds += seconds;
        return;
    }

    const auto previewing = mCache.find ("audio_previewing");
    // Counted as previewing only when the cache holds audio_previewing as the boolean true. A
    // missing key or any other value counts as editor-open time.
    if (previewing != mCache.end() && previewing->is_boolean() && previewing->get<bool>())
        funnel->mAudioPreviewingSeconds += seconds;
    else
        funnel->mAudioUIOpenSeconds += seconds;
}

void QXVAnalyticsManager::timerCallback() { drainAudibleOutput(); }

int QXVAnalyticsManager::getShutdownEventWaitMilliseconds() noexcept { return shutdownEventWaitMilliseconds; }

void QXVAnalyticsManager::setShutdownEventWaitMilliseconds (int milliseconds) noexcept { shutdownEventWaitMilliseconds = juce::jmax (0, milliseconds); }

bool QXVAnalyticsManager::waitForSentEvents (int timeoutMilliseconds)
{
    auto* pools = getProcessorInterface()->getThreadPoolManagerInterface();
    if (pools == nullptr)
        return true;

    // The deadline is on the millisecond counter, e.g. a counter of 1000 and a 20 ms timeout give
    // 1020.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    for (;;)
    {
        bool anyLeft = false;
        {
            const juce::ScopedLock lock (mSentEventsLock);
            for (const auto& sent : mSentEvents)
                if (const auto request = sent.lock(); request != nullptr && pools->containsJob (request))
                    anyLeft = true;
        }
        if (! anyLeft)
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // Polls every 5 ms, with mSentEventsLock released while sleeping so that sends can go on.
        juce::Thread::sleep (5);
    }
}

void QXVAnalyticsManager::messageReceived (const QXVMessage* message)
{
    if (message == nullptr || message->identifier != "PERFORM_PRESET_LOAD_STATE_VALIDATIONS")
        return;

    auto* presets = getProcessorInterface()->getPresetManagerInterface();
    const auto* info = presets != nullptr ? presets->getCurrentPresetInfo() : nullptr;
    if (info == nullptr)
        return;

    // A state saved by an older product never opens a session.
    const bool restoringState = (bool) message->payload1;
    // Clearing the flag makes _getSessionFunnel return null from then on, unless a funnel is
    // already open.
    if (restoringState && QXVVersionHelpers::_newVersionGreater (info->version, QXVVersion::VERSION, false))
        if (auto* session = getProcessorInterface()->getSessionInfo())
            session->clearNewSessionFlag();
}

// Value changes are ignored; only gesture starts count, so one drag counts as one edit.
void QXVAnalyticsManager::parameterValueChanged (int, float) {}

void QXVAnalyticsManager::parameterGestureChanged (int, bool starting)
{
    if (starting)
        pushEditEvent (QXVCreationEditType::ParameterEdit);
}

void QXVAnalyticsManager::_onMessageThread (std::function<void (QXVAnalyticsManager&)> call)
{
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        call (*this);
        return;
    }

    juce::MessageManager::callAsync (
        [liveness = std::weak_ptr<Liveness> (mLiveness), call = std::move (call)]
        {
            const auto alive = liveness.lock();
            if (alive == nullptr)
                return;
            const juce::ScopedLock lock (alive->lock);
            if (alive->manager != nullptr)
                call (*alive->manager);
        });
}
