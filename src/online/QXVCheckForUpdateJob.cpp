#include "QXVCheckForUpdateJob.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateRequest.h"
#include "QXVDiskPermissionsFailed.h"
#include "QXVDownloadNewVersion.h"
#include "QXVInstallNewVersion.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVRegularFileReader.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"
#include "platform/QXVSha256.h"


const juce::StringArray QXVCheckForUpdateJob::NO_AUTO_UPDATE { "Quarnell", "Plenora", "Velmora", "Tessaline" };

QXVCheckForUpdateJob::QXVCheckForUpdateJob (QXVProcessorInterface* processorInterface)
    : QXVThreadPoolJobBase ("Update Job", QXVThreadPoolType::PrimaryAction), QXVProcessorAccess (processorInterface)
{
}

QXVThreadPoolJobBase::JobStatus QXVCheckForUpdateJob::runJob()
{
    auto* processor = getProcessorInterface();

    QXVCheckForUpdateRequest request (processor);
    const auto response = request.runInPlace();
    if (response.code != 200)
    {
        QXVCheckForUpdateRequest::parseAndRecord (processor, response);
        return jobHasFinished;
    }

    // A reply that cannot be read is no reply: nothing changes.
    const auto reply = QXVCheckForUpdateRequest::parseAndRecord (processor, response);
    if (! reply.has_value())
    {
        processor->getLogStream() << logWarn << request.getLogLinePreamble() << "latest-version reply ignored: not a usable version reply";
        return jobHasFinished;
    }

    // Both versions are stored as the service named them; one that is not a plain version is
    // never newer than anything, so it names no folder below.
    const auto& latest = reply->version;
    QXVVersionHelpers::setLastForcedVersion (processor, reply->lastForcedVersion);

    const auto previous = QXVVersionHelpers::getLastKnownVersion (processor);
    if (auto* settings = processor->getGlobalInfo())
        settings->setSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, latest);

    const bool newlySeen = QXVVersionHelpers::_newVersionGreater (previous, latest, false);
    const bool forced = QXVCheckForUpdateRequest::isUpdateForced (QXVVersionHelpers::getLastForcedVersion (processor));
    if (! QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, latest, false))
        return jobHasFinished;

    const auto folder = getVersionFolder (latest);
    const auto installer = getInstallerFile (latest);
    if (folder == juce::File() || installer == juce::File())
        return jobHasFinished;

    QXVFolderManager::val (folder, true);
    if (! _cleanVersionFolder (folder, installer))
    {
        if (auto* issues = processor->getActionableIssueManager())
            issues->addActionableIssue (std::make_shared<QXVIssues::DiskPermissionsFailed> (processor, folder), true, true);
        return jobHasFinished;
    }

    if (! writeChangelog (QXVFolderManager::getUpdateChangelog (latest), reply->changelog))
        processor->getLogStream() << logWarn << "changelog of version " << latest << " could not be written";

    // A package that does not match the reply's hash is not offered: it goes, and the download
    // card takes its place.
    if (installer.existsAsFile() && ! matchesExpectedHash (installer, reply->sha256))
    {
        processor->getLogStream() << logWarn << "installer " << installer.getFullPathName() << " does not match its sha256; removed";
        installer.deleteFile();
    }

    std::shared_ptr<QXVIssues::IssueBase> card;
    if (installer.exists())
        card = std::make_shared<QXVIssues::InstallNewVersion> (processor, installer, latest, forced, reply->sha256);
    else
        card = std::make_shared<QXVIssues::DownloadNewVersion> (processor, latest, forced);

    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (card, newlySeen || forced, true);
    return jobHasFinished;
}

juce::File QXVCheckForUpdateJob::getVersionFolder (const juce::String& version)
{
    if (! QXVCheckForUpdateRequest::isVersionText (version))
        return {};

    const auto updates = QXVFolderManager::getUpdatesFolder();
    const auto folder = updates.getChildFile (version);
    return folder.getParentDirectory() == updates ? folder : juce::File();
}

juce::File QXVCheckForUpdateJob::getInstallerFile (const juce::String& version)
{
    const auto folder = getVersionFolder (version);
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("Orbitone v" + version + ".tar.gz");
}

bool QXVCheckForUpdateJob::isVerifiedInstaller (const juce::File& file, const juce::String& version)
{
    const auto expected = getInstallerFile (version);
    return expected != juce::File() && file == expected && file.existsAsFile() && file.getSize() > 0;
}

bool QXVCheckForUpdateJob::matchesExpectedHash (const juce::File& file, const juce::String& expectedSha256)
{
    const auto expected = expectedSha256.trim().toLowerCase();
    return expected.isEmpty() || sha256Of (file) == expected;
}

bool QXVCheckForUpdateJob::_cleanVersionFolder (const juce::File& folder, const juce::File& installer)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file.getFullPathName().equalsIgnoreCase (installer.getFullPathName()))
            continue;
        // Another instance may be writing it right now.
        if (QXVRequestBase::isTemporaryFileInUse (file))
            continue;
        if (! file.deleteFile() && file.exists())
            return false;
    }
    return true;
}

juce::MemoryBlock QXVCheckForUpdateJob::encodeChangelog (const juce::String& changelog)
{
    const auto text = changelog.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");

    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (bytes.getSize() <= MAX_CHANGELOG_BYTES)
        return bytes;

    // Cut before the first byte of the character that would cross the limit, and never between
    // the two bytes of a line break.
    auto length = MAX_CHANGELOG_BYTES;
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    while (length > 0 && (data[length] & 0xc0) == 0x80)
        --length;
    if (length > 0 && data[length - 1] == '\r')
        --length;
    bytes.setSize (length);
    return bytes;
}

bool QXVCheckForUpdateJob::writeChangelog (const juce::File& target, const juce::String& changelog)
{
    const auto bytes = encodeChangelog (changelog);
    return QXVSafeFileWriter::replaceFile (target, bytes.getData(), bytes.getSize()) == QXVSafeFileWriter::Result::Ok;
}

std::optional<juce::String> QXVCheckForUpdateJob::sha256Of (const juce::File& file)
{
    // No package the download keeps is larger; a pipe or a link to a device is refused unread.
    QXVRegularFileReader::Result opened;
    const auto input = QXVRegularFileReader::openStream (file, QXVRequestBase::MAX_DOWNLOAD_BYTES, opened);
    if (input == nullptr)
        return std::nullopt;
    return QXVSha256::hexOfStream (*input);
}
