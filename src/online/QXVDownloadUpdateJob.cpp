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
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

QXVDownloadUpdateJob::QXVDownloadUpdateJob (QXVProcessorInterface* processorInterface, juce::String cardVersion, bool cardForced)
    : QXVThreadPoolJobBase ("Update Job", QXVThreadPoolType::PrimaryAction),
      QXVProcessorAccess (processorInterface),
      mCardVersion (std::move (cardVersion)),
      mCardForced (cardForced)
{
}

juce::ThreadPoolJob::JobStatus QXVDownloadUpdateJob::runJob()
{
    _download();
    return jobHasFinished;
}

void QXVDownloadUpdateJob::_download()
{
    auto* processor = getProcessorInterface();

    QXVCheckForUpdateRequest versionRequest (processor);
    const auto response = versionRequest.runInPlace();
    if (response.code != 200)
        return _fail ("the latest-version request failed", mCardVersion, mCardForced);

    const auto reply = QXVCheckForUpdateRequest::parseReply (response.body.value_or (juce::String()));
    if (! reply.has_value())
        return _fail ("the latest-version reply is not usable", mCardVersion, mCardForced);

    QXVVersionHelpers::setLastForcedVersion (processor, reply->lastForcedVersion);
    const bool forced = QXVCheckForUpdateRequest::isUpdateForced (QXVVersionHelpers::getLastForcedVersion (processor));
    const auto& version = reply->version;

    if (! QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, version, false))
        return _fail ("version " + version + " is not newer than this one", mCardVersion, forced);

    const auto installer = QXVCheckForUpdateJob::getInstallerFile (version);
    if (installer == juce::File())
        return _fail ("version " + version + " names no installer", mCardVersion, forced);

    const auto matchesExpectedHash = [&reply, &installer]
    {
        return reply->sha256.isEmpty() || QXVCheckForUpdateJob::sha256Of (installer) == reply->sha256.trim().toLowerCase();
    };

    if (installer.existsAsFile())
    {
        if (matchesExpectedHash())
            return _complete (installer, version, forced);
        installer.deleteFile();
    }

    if (! QXVWebServiceEndpoints::isAcceptableDownloadAddress (reply->downloadURL))
        return _fail ("refusing the download address \"" + reply->downloadURL + "\"", version, forced);

    QXVDownloadRequest download (processor);
    download.initialize (reply->downloadURL, "Installer", installer);
    bool downloaded = false;
    download.mSuccessCallback = [&downloaded] (const QXVRequestResponse&) { downloaded = true; };

    _post ("INSTALLER_DOWNLOAD_STARTED");
    download.processBlocking();

    if (! downloaded || ! installer.existsAsFile())
        return _fail ("the installer download failed", version, forced);

    if (! matchesExpectedHash())
    {
        installer.deleteFile();
        return _fail ("the installer does not match its sha256", version, forced);
    }

    _complete (installer, version, forced);
}

void QXVDownloadUpdateJob::_complete (const juce::File& installer, const juce::String& version, bool forced)
{
    _post ("INSTALLER_DOWNLOAD_FINISHED");
    auto* processor = getProcessorInterface();
    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (std::make_shared<QXVIssues::InstallNewVersion> (processor, installer, version, forced), true, true);
}

void QXVDownloadUpdateJob::_fail (const juce::String& reason, const juce::String& version, bool forced)
{
    auto* processor = getProcessorInterface();
    processor->getLogStream() << logError << "update download failed: " << reason;
    QXVUpdateCardHelpers::restoreDownloadCard (processor, version, forced);
}

void QXVDownloadUpdateJob::_post (const char* identifier)
{
    if (auto* bus = getProcessorInterface()->getMessageManagerInterface())
        bus->postMessage (identifier);
}
