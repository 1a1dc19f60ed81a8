/*
 * Tracks one session. _funnelStarted records activity, sends the start event and starts a timer.
 * Each tick adds the elapsed time to either editor-open or editor-closed seconds, and ends the
 * session through the manager once there has been no activity for longer than the current idle
 * limit. _getPayload turns the public counters into scores, a success flag and a session type, and
 * is sent with both the start and the end event.
 */
#include "QXVNewSessionFunnel.h"

#include "QXVAnalyticsManager.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "platform/QXVWallClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

QXVNewSessionFunnel::QXVNewSessionFunnel (QXVProcessorInterface* processorInterface, QXVAnalyticsManager& manager)
    : QXVFunnelBase (processorInterface), mManager (manager)
{
}

// Stopping here keeps a tick from running while the funnel is being destroyed.
QXVNewSessionFunnel::~QXVNewSessionFunnel() { stopTimer(); }

bool QXVNewSessionFunnel::isEditorOpen (QXVProcessorInterface* processorInterface)
{
    // A null interface or a null processor counts as a closed editor.
    auto* processor = processorInterface != nullptr ? processorInterface->getProcessor() : nullptr;
    return processor != nullptr && processor->getActiveEditor() != nullptr;
}

void QXVNewSessionFunnel::_funnelStarted()
{
    // Activity is stamped first, so the first idle check measures from the session's start.
    mLastActivityMs = QXVWallClock::nowMilliseconds();
    mManager.sendEvent ("v3_session_start", _getPayload());
    mLastTickMs = QXVWallClock::nowMilliseconds();
    startTimer (mTimerIntervalMs);
    if (auto* session = getProcessorInterface()->getSessionInfo())
        session->clearNewSessionFlag();
}

void QXVNewSessionFunnel::_funnelCompleted()
{
    // The timer stops before the end payload is built, so no later tick adds time or requests
    // completion again.
    stopTimer();
    mManager.sendEvent ("v3_session_end", _getPayload());
}

void QXVNewSessionFunnel::timerCallback()
{
    // Audible output counts as activity: take in what the audio thread produced since the last tick.
    mManager.drainAudibleOutput();

    const auto tickTime = QXVWallClock::nowMilliseconds();
    const auto elapsed = tickTime - mLastTickMs;
    mLastTickMs = tickTime;

    // Milliseconds to seconds, truncated to whole milliseconds: 1503 ms gives 1.503 s.
    const auto seconds = (float) (juce::int64) ((double) elapsed * 0.001 * 1000.0) / 1000.0f;
    // The editor state at the tick gets the whole interval, even if it changed during that
    // interval.
    if (isEditorOpen (getProcessorInterface()))
        mUIOpenSeconds += seconds;
    else
        mUIClosedSeconds += seconds;

    const auto now = QXVWallClock::nowMilliseconds();
    // With the defaults, an open editor allows 300000 ms (5 minutes) without activity and a closed
    // one allows 120000 ms (2 minutes).
    const auto limit = isEditorOpen (getProcessorInterface()) ? mIdleTimeoutWithEditorMs : mIdleTimeoutWithoutEditorMs;
    if (now - mLastActivityMs > (juce::int64) limit)
    {
        // The timer stops before completion is requested, so a later tick cannot request it twice;
        // the completion itself runs later through the manager.
        stopTimer();
        mManager.completeSessionFunnelLater (QXVFunnelCompletion::EngagementTimeout);
    }
}

QXVJsonWrap QXVNewSessionFunnel::_getPayload() const
{
    const float uiOpen = mUIOpenSeconds;
    const float previewing = mAudioPreviewingSeconds;
    const float audioOpen = mAudioUIOpenSeconds;
    const float audioClosed = mAudioUIClosedSeconds;

    // Editor time weighs less the longer the editor has been open: from 1 down to 0.25 over 15 minutes.
    const float weight = 1.0f - 0.75f * juce::jlimit (0.0f, 1.0f, uiOpen / 60.0f / 15.0f);

    // Macro edits count double and loaded presets once, and after 900 s of open editor the score
    // loses 10%. Example: 450 s open gives a weight of 1 - 0.75 * 0.5 = 0.625, so 2 macro edits
    // and 1 loaded preset give 0.625 * 5 = 3.125.
    const float macroScore = weight * (2.0f * (float) mMacroEditCount + (float) mPresetsLoaded) * (uiOpen > 900.0f ? 0.9f : 1.0f);
    // Saved presets weigh 6, depth modulations 4, modulations 3 and parameter edits 1, with a 10%
    // bonus from 600 s of open editor.
    const float editsScore = weight
                             * (6.0f * (float) mPresetsSaved + 4.0f * (float) mDepthModulationCreatedCount + 3.0f * (float) mModulationCreatedCount
                                + (float) mParameterEditCount)
                             * (uiOpen >= 600.0f ? 1.1f : 1.0f);
    // Previewing time grows logarithmically, reaching 6 at 20 s and staying capped there; each
    // search adds 2 on top. Example: no previewing and one search give 2 before the weight.
    const float browsingScore = (std::min (6.0f * std::log1p (previewing) / std::log1p (20.0f), 6.0f) + 2.0f * (float) mSearchesTriggered)
                                * weight * (uiOpen > 1200.0f ? 0.8f : 1.0f);

    const float engagement = (editsScore + macroScore) + browsingScore;
    // Success needs an engagement of at least 4, plus audio produced both with the editor open (10
    // s) and with it closed (20 s).
    const bool successful = engagement >= 4.0f && audioOpen >= 10.0f && audioClosed >= 20.0f;

    const float highest = std::max ({ browsingScore, macroScore, editsScore });
    const float lowest = std::min ({ browsingScore, macroScore, editsScore });
    const char* sessionType = nullptr;
    // A type is only chosen when some score reaches 1; the checks run in order and the first match
    // wins.
    if (highest >= 1.0f)
    {
        // Balanced means every score lies within a quarter of the highest. Example: 4, 3.5 and 3.2
        // differ by at most 0.8, which is under 1.0.
        if (engagement > 2.0f && highest - lowest < 0.25f * highest)
            sessionType = "balanced";
        else if (editsScore > 1.3f * macroScore && editsScore > 1.3f * browsingScore)
            sessionType = "sound_design";
        else if (macroScore > 1.3f * editsScore && macroScore > 1.3f * browsingScore)
            sessionType = "preset_focused";
        else if (macroScore < 1.0f && editsScore < 1.0f && browsingScore > 6.0f)
            sessionType = "browsing_only";
    }
    // Without a type, low engagement without success reads as abandoned, and anything else as
    // unknown.
    if (sessionType == nullptr)
        sessionType = engagement < 1.0f && ! successful ? "abandoned" : "unknown";

    const float audioTotal = audioOpen + audioClosed;
    // Closing the plug-in with under 30 s of audio in total costs 10 points.
    const float exitPenalty = mCompletion == QXVFunnelCompletion::ProductExit && audioTotal < 30.0f ? -10.0f : 0.0f;
    const float closedBonus = audioClosed >= 60.0f ? 5.0f : (audioClosed >= 20.0f ? 2.0f : 0.0f);
    // The audio score reaches the full 10 at 600 s in total and is capped there.
    const float audioScore = std::min (10.0f * std::log1p (audioTotal) / std::log1p (600.0f), 10.0f);
    const float editingScore = std::min (0.5f * browsingScore + (editsScore + macroScore), 10.0f);
    // The sum is clamped to the range -10 to 30.
    const float creationScore = juce::jlimit (-10.0f, 30.0f, exitPenalty + closedBonus + audioScore + editingScore);

    const auto elapsedSeconds = [this] { return (float) ((double) (QXVWallClock::nowMilliseconds() - mStartTimeMs) * 0.001); };
    // elapsedSeconds reads the clock on each call, so the ratio and the reported elapsed time can
    // differ slightly; zero elapsed time gives a ratio of 0.
    const float uiOpenRatio = elapsedSeconds() > 0.0f ? uiOpen / elapsedSeconds() : 0.0f;

    const auto& cache = mManager.getCache();
    // Keys missing from the manager's cache become JSON null instead of throwing.
    const auto cached = [&cache] (const char* key) { return cache.contains (key) ? cache.at (key) : nlohmann::json(); };

    return make_payload ({
        { "funnel_id", mFunnelID.toStdString() },
        { "entry_point", getEntryPointText (mEntryPoint).toStdString() },
        { "exit_point", getCompletionText (mCompletion).toStdString() },
        { "last_view_opened", cached ("last_view_opened") },
        { "last_panel_opened", cached ("last_panel_opened") },
        { "plugin_destroyed", mCompletion == QXVFunnelCompletion::ProductExit },
        { "parameter_edit_count", mParameterEditCount },
        { "macro_edit_count", mMacroEditCount },
        { "modulation_created_count", mModulationCreatedCount },
        { "depth_modulation_created_count", mDepthModulationCreatedCount },
        { "searches_triggered", mSearchesTriggered },
        { "presets_saved", mPresetsSaved },
        { "presets_loaded", mPresetsLoaded },
        { "edits_intensity_score", (double) editsScore },
        { "macro_score", (double) macroScore },
        { "browsing_score", (double) browsingScore },
        { "creation_success_score", (double) creationScore },
        { "successful_session", successful },
        { "session_type", sessionType },
        { "ui_open_ratio", (double) uiOpenRatio },
        { "elapsed_time_seconds", (double) elapsedSeconds() },
        { "ui_open_duration_sec", (double) uiOpen },
        { "ui_closed_duration_sec", (double) mUIClosedSeconds },
        { "audio_generated_previewing", (double) previewing },
        { "audio_generated_ui_open", (double) audioOpen },
        { "audio_generated_ui_closed", (double) audioClosed },
    });
}
