/*
 * Runs the update download on a pool thread. It asks the service for the latest version, records
 * its forced state and checks the version and its installer path. It reuses a matching installer
 * already on disk, otherwise downloads and re-examines it. It ends in exactly one of three ways:
 * `_complete` queues the install card, `_fail` logs and restores the download card, or a Stopped
 * examination returns silently.
 */
#include "QXVDownloadUpdateJob.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateJob.h"
#include "QXVCheckForUpdateRequest.h"
#include "QXVDownloadRequest.h"
#include "QXVInstallNewVersion.h"
#include "QXVUpdateCardHelpers.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

QXVDownloadUpdateJob::QXVDownloadUpdateJob (QXVProcessorInterface* processorInterface, juce::String cardVersion, bool cardForced)
    : QXVThreadPoolJobBase ("Update Job", QXVThreadPoolType::PrimaryAction),
      QXVProcessorAccess (processorInterface),
      mCardVersion (std::move (cardVersion)),
      mCardForced (cardForced)
{
}

QXVThreadPoolJobBase::JobStatus QXVDownloadUpdateJob::runJob()
{
    // The job always reports itself finished, so the pool never reruns it; every failure is
    // handled inside `_download` by restoring the card.
    _download();
    return jobHasFinished;
}

void QXVDownloadUpdateJob::_download()
{
    auto* processor = getProcessorInterface();
    using namespace QXVUpdateCardHelpers;

    // Runs on this job's thread, so the whole check blocks only the pool, not the message thread.
    QXVCheckForUpdateRequest versionRequest (processor);
    const auto response = versionRequest.runInPlace();
    const auto reply = QXVCheckForUpdateRequest::parseAndRecord (processor, response);
    // The HTTP code is tested before the parsed reply, so an unreachable service shows its own
    // text; only a 200 with an unusable body gets the generic download-failed text.
    if (response.code != 200)
        return _fail ("the latest-version request failed", mCardVersion, mCardForced, serviceUnreachableText());
    if (! reply.has_value())
        return _fail ("the latest-version reply is not usable", mCardVersion, mCardForced, downloadFailedText());

    // The setting is stored first and then read back, so `forced` comes from the stored state
    // rather than the card's `mCardForced`. Every later failure uses it.
    QXVVersionHelpers::setLastForcedVersion (processor, reply->lastForcedVersion);
    const bool forced = QXVCheckForUpdateRequest::isUpdateForced (QXVVersionHelpers::getLastForcedVersion (processor));
    const auto& version = reply->version;

    // Not newer also covers every text that is not a plain version: such a text names no file.
    if (! QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, version, false))
        return _fail ("version " + version + " is not newer than this one", mCardVersion, forced, downloadFailedText());

    const auto installer = QXVCheckForUpdateJob::getInstallerFile (version);
    // A default `juce::File` is how `getInstallerFile` says the version maps to no path.
    if (installer == juce::File())
        return _fail ("version " + version + " names no installer", mCardVersion, forced, downloadFailedText());

    // Nothing is read, kept or removed through a link: a version folder behind one is refused, and
    // a link at the package's own name is replaced by the download, never followed.
    if (QXVSafeFileWriter::isBehindLink (installer.getParentDirectory()))
        return _fail ("the folder of version " + version + " (" + installer.getParentDirectory().getFullPathName()
                          + ") is refused: " + QXVSafeFileWriter::describe (QXVSafeFileWriter::Result::LinkRefused),
                      version, forced, downloadFailedText());
    using InstallerState = QXVCheckForUpdateJob::InstallerState;
    if (QXVSafeFileWriter::isBehindLink (installer))
        processor->getLogStream() << logWarn << "installer " << installer.getFullPathName() << " not used: "
                                  << QXVSafeFileWriter::describe (QXVSafeFileWriter::Result::LinkRefused) << "; the download replaces the link";
    else
    {
        // Only a package that matches saves the download; anything else at its name is replaced by
        // it, or, in a folder that refuses, the download fails and says why.
        const auto state = QXVCheckForUpdateJob::examineInstaller (processor, installer, reply->sha256);
        // Stopped means the job is being stopped. It returns without logging or restoring a card,
        // so nothing is touched while the processor may be going away.
        if (state == InstallerState::Stopped)
            return;
        // A package already in place that matches the hash skips the whole transfer.
        if (state == InstallerState::InPlace)
            return _complete (installer, version, forced, reply->sha256);
    }

    // The address is checked only now, after any early reuse, so a reused installer never depends
    // on it.
    if (! QXVWebServiceEndpoints::isAcceptableDownloadAddress (reply->downloadURL))
        return _fail ("refusing the download address \"" + reply->downloadURL + "\"", version, forced, downloadFailedText());

    QXVDownloadRequest download (processor);
    download.initialize (reply->downloadURL, "Installer", installer);
    // These copy `mLimits`, which defaults to the `QXVRequestBase` bounds unless `setLimits` was
    // called before the job ran.
    download.mMaxDownloadBytes = mLimits.maxBytes;
    download.mDownloadDeadlineMilliseconds = mLimits.deadlineMilliseconds;
    bool downloaded = false;
    // Capturing by reference is valid only because `processBlocking` returns before `download` and
    // `downloaded` leave scope.
    download.mSuccessCallback = [&downloaded] (const QXVRequestResponse&) { downloaded = true; };

    _post ("INSTALLER_DOWNLOAD_STARTED");
    download.processBlocking();

    // Both checks are needed: a success callback without a file on disk still counts as a failure.
    if (! downloaded || ! installer.existsAsFile())
    {
        // The transfer problem selects the user text. A deadline gives the timed-out text, a full
        // disk gives the no-space text, and anything else, including no recorded problem, gives
        // the generic text.
        const auto problem = download.mTransferProblem == QXVTransferProblem::DeadlinePassed ? downloadTimedOutText()
                             : download.mTransferProblem == QXVTransferProblem::NoDiskSpace  ? noDiskSpaceText()
                                                                                             : downloadFailedText();
        return _fail ("the installer download failed", version, forced, problem);
    }

    // What was fetched is offered as what a later look would offer: a package with content that
    // matches, still the file that was read.
    const auto state = QXVCheckForUpdateJob::examineInstaller (processor, installer, reply->sha256);
    // The fresh file is examined again with the same rule as a found one, so a download only
    // counts when it is still a matching package.
    if (state == InstallerState::Stopped)
        return;
    // Removed and NotRemoved are both reported as a hash mismatch. Any other state that is not
    // InPlace is reported as not a package. Both show the damaged text.
    if (state != InstallerState::InPlace)
        return _fail (state == InstallerState::Removed || state == InstallerState::NotRemoved ? "the installer does not match its sha256"
                                                                                              : "the downloaded installer is no package",
                      version, forced, downloadDamagedText());

    _complete (installer, version, forced, reply->sha256);
}

void QXVDownloadUpdateJob::_complete (const juce::File& installer, const juce::String& version, bool forced, const juce::String& sha256)
{
    // The finished message is posted before the card is queued.
    _post ("INSTALLER_DOWNLOAD_FINISHED");
    auto* processor = getProcessorInterface();
    processor->getLogStream() << logInfo << "update download: the installer of version " << version << " is in place";
    // With no issue manager the install card is skipped, but the finished message and the log line
    // have already gone out.
    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (std::make_shared<QXVIssues::InstallNewVersion> (processor, installer, version, forced, sha256), true, true);
}

void QXVDownloadUpdateJob::_fail (const juce::String& reason, const juce::String& version, bool forced, const juce::String& problem)
{
    auto* processor = getProcessorInterface();
    processor->getLogStream() << logError << "update download failed: " << reason;
    // The restored card carries `problem` as its sub-message. The same call removes the waiting
    // card.
    QXVUpdateCardHelpers::restoreDownloadCard (processor, version, forced, problem);
}

void QXVDownloadUpdateJob::_post (const char* identifier)
{
    // With no message manager the identifier is dropped without error.
    if (auto* bus = getProcessorInterface()->getMessageManagerInterface())
        bus->postMessage (identifier);
}
