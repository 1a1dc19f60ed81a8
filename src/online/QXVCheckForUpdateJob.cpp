/*
 * Runs the latest-version request on the pool thread and turns its reply into at most one update
 * card. A usable reply first updates the stored forced and last-known versions; only a version
 * newer than the running one goes on to its folder. That folder is cleaned, the changelog is
 * written, and the installer there is examined. A matching installer gives the install card; a
 * missing, removed, unusable or changed one gives the download card. The static helpers (the
 * folder and installer paths, hash check, examination, removal, changelog encoding, digest) are
 * public, so other update code can reuse the same checks.
 */
#include "QXVCheckForUpdateJob.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateRequest.h"
#include "QXVDiskPermissionsFailed.h"
#include "QXVDownloadNewVersion.h"
#include "QXVInstallNewVersion.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLogger.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVRegularFileReader.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

#include <sys/stat.h>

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
    // Any status but 200 is still passed to parseAndRecord, which yields no reply for it and so
    // marks the update check as failed on the request manager.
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
    // Stored before the newer-than-running test, so a forced version is recorded even when no card
    // follows.
    QXVVersionHelpers::setLastForcedVersion (processor, reply->lastForcedVersion);

    const auto previous = QXVVersionHelpers::getLastKnownVersion (processor);
    if (auto* settings = processor->getGlobalInfo())
        settings->setSetting (QXVVersionHelpers::LAST_KNOWN_VERSION, latest);

    // Say the previous check stored 1.2.0 and the service now names 1.3.0: newlySeen is true. On
    // the next start the stored value is already 1.3.0, so the card is queued with false there
    // unless forced.
    const bool newlySeen = QXVVersionHelpers::_newVersionGreater (previous, latest, false);
    // Uses the value just stored, read back through the helpers, not the reply field directly.
    const bool forced = QXVCheckForUpdateRequest::isUpdateForced (QXVVersionHelpers::getLastForcedVersion (processor));
    // Nothing is offered unless the latest version is greater than the running one; equal or older
    // ends here.
    if (! QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, latest, false))
        return jobHasFinished;

    const auto folder = getVersionFolder (latest);
    const auto installer = getInstallerFile (latest);
    // Either path is empty when the version text is not three decimal numbers, so such a reply
    // never names a place on disk.
    if (folder == juce::File() || installer == juce::File())
        return jobHasFinished;

    const auto offered = "update check: version " + latest;
    QXVFolderManager::val (folder, true);
    // The cleaning spares the installer and any temporary file still in use, and stops between
    // entries once the job is asked to exit.
    if (const auto cleaned = _cleanVersionFolder (folder, installer, [this] { return shouldExit(); });
        cleaned != QXVSafeFileWriter::Result::Ok)
    {
        // A close meanwhile: the rest is left for the next check.
        if (shouldExit())
        {
            processor->getLogStream() << logInfo << offered << " not offered: the cleaning of its folder " << folder.getFullPathName()
                                      << " stopped at a close";
            return jobHasFinished;
        }

        processor->getLogStream() << logWarn << offered << " not offered: its folder " << folder.getFullPathName()
                                  << " was not cleaned, " << QXVSafeFileWriter::describe (cleaned);
        if (auto* issues = processor->getActionableIssueManager())
            issues->addActionableIssue (std::make_shared<QXVIssues::DiskPermissionsFailed> (processor, folder), true, true);
        return jobHasFinished;
    }

    // A changelog that cannot be written is only logged; the card is still offered.
    if (const auto written = writeChangelog (QXVFolderManager::getUpdateChangelog (latest), reply->changelog);
        written != QXVSafeFileWriter::Result::Ok)
        processor->getLogStream() << logWarn << "changelog of version " << latest << " not written: " << QXVSafeFileWriter::describe (written);

    // Only a package that matches is offered; one that does not goes, and the download card takes
    // its place. A stop (the instance closes) leaves it as it is.
    const auto state = examineInstaller (processor, installer, reply->sha256);
    // A stopped hash check means the instance is closing; the installer is left for the next
    // check.
    if (state == InstallerState::Stopped)
        return jobHasFinished;
    if (state == InstallerState::NotRemoved)
    {
        // As for any other file the folder kept: the user is told, and nothing is offered.
        processor->getLogStream() << logWarn << offered << " not offered: its folder " << folder.getFullPathName()
                                  << " keeps an installer that does not match";
        if (auto* issues = processor->getActionableIssueManager())
            issues->addActionableIssue (std::make_shared<QXVIssues::DiskPermissionsFailed> (processor, folder), true, true);
        return jobHasFinished;
    }

    // Only InPlace gives the install card. Missing, NotAPackage, Removed and Changed all fall
    // through to the download card.
    const bool inPlace = state == InstallerState::InPlace;
    std::shared_ptr<QXVIssues::IssueBase> card;
    if (inPlace)
        card = std::make_shared<QXVIssues::InstallNewVersion> (processor, installer, latest, forced, reply->sha256);
    else
        card = std::make_shared<QXVIssues::DownloadNewVersion> (processor, latest, forced);
    processor->getLogStream() << logInfo << offered << (inPlace ? " offered, installer in place" : " offered for download");

    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (card, newlySeen || forced, true);
    return jobHasFinished;
}

juce::File QXVCheckForUpdateJob::getVersionFolder (const juce::String& version)
{
    // Example: "1.3.0" passes and gives Updates/1.3.0; "1.3" or "../1.3.0" give an empty file.
    if (! QXVCheckForUpdateRequest::isVersionText (version))
        return {};

    const auto updates = QXVFolderManager::getUpdatesFolder();
    const auto folder = updates.getChildFile (version);
    // Checked again after joining: the result must sit directly inside the Updates folder, or an
    // empty file is returned.
    return folder.getParentDirectory() == updates ? folder : juce::File();
}

juce::File QXVCheckForUpdateJob::getInstallerFile (const juce::String& version)
{
    const auto folder = getVersionFolder (version);
    if (folder == juce::File())
        return {};
    // The name is built from the version and ends in ".tar.gz", so each version folder expects
    // exactly one package name.
    return folder.getChildFile ("Orbitone v" + version + ".tar.gz");
}

namespace
{
// Which file stands at a name, and in which state: a file replaced or rewritten since gives another.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;

    // All fields must agree to the nanosecond; a file rewritten in place with the same size still
    // differs in its modified or changed time.
    bool operator== (const FileIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!= (const FileIdentity& other) const noexcept { return ! operator== (other); }
};

// The regular file with content at the name itself (a link there is not followed); nothing for
// anything else: no file, a folder, a pipe, a socket, a device, an empty file.
std::optional<FileIdentity> plainFileAt (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size <= 0)
        return std::nullopt;
    // Uses the POSIX st_mtim and st_ctim timespec fields, so both times keep their nanoseconds.
    return FileIdentity { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

// lstat succeeds for anything at the name, a dangling link included; this separates Missing from
// NotAPackage.
bool anythingAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace

bool QXVCheckForUpdateJob::isVerifiedInstaller (const juce::File& file, const juce::String& version)
{
    const auto expected = getInstallerFile (version);
    // Checks the path, the links and the file type only; the contents are not hashed here.
    return expected != juce::File() && file == expected && ! QXVSafeFileWriter::isBehindLink (file) && plainFileAt (file).has_value();
}

namespace
{
void logInstallerLine (QXVProcessorInterface* processor, QXVLogLevel level, const juce::String& text)
{
    // Lets the static helpers log with or without a processor.
    if (processor != nullptr)
        processor->getLogStream() << level << text;
    else
        QXVLogger::writeToLogStatic (text, level);
}
} // namespace

QXVCheckForUpdateJob::HashCheck QXVCheckForUpdateJob::checkExpectedHash (QXVProcessorInterface* processor, const juce::File& file,
                                                                         const juce::String& expectedSha256, const juce::String& what,
                                                                         std::function<bool()> shouldStop)
{
    // Trimmed and lower-cased, so an upper-case hash from the service can still equal the digest's
    // hex.
    const auto expected = expectedSha256.trim().toLowerCase();
    // An empty hash means nothing to compare against, so the file is taken unread.
    if (expected.isEmpty())
        return HashCheck::Matches;

    // Without a caller's stop test and outside a pool job, shouldStop stays empty and is passed on
    // as it is.
    if (shouldStop == nullptr)
        if (auto* job = QXVThreadPoolJobBase::getCurrentThreadPoolJob())
            shouldStop = [job] { return job->shouldExit(); };

    const auto path = file.getFullPathName();
    logInstallerLine (processor, QXVLogLevel::INFO_LEVEL,
                      "checking installer " + path + " (" + juce::String (file.getSize()) + " bytes) against its sha256" + what);
    const auto digest = digestOf (file, shouldStop);
    if (digest.outcome == QXVSha256::StreamDigest::Outcome::Stopped)
    {
        logInstallerLine (processor, QXVLogLevel::INFO_LEVEL,
                          "installer " + path + ": the check" + what + " stopped after " + juce::String (digest.bytesHashed) + " of "
                              + juce::String (digest.bytesExpected) + " bytes; the installer is kept");
        return HashCheck::Stopped;
    }
    // Anything short of a Complete digest, such as a file that could not be opened, counts as
    // Differs even when the hex would agree.
    return digest.outcome == QXVSha256::StreamDigest::Outcome::Complete && digest.hex == expected ? HashCheck::Matches : HashCheck::Differs;
}

QXVSafeFileWriter::Result QXVCheckForUpdateJob::removeInstaller (QXVProcessorInterface* processor, const juce::File& installer,
                                                                  const juce::String& reason)
{
    // The writer's Result is returned as it is, so examineInstaller can tell Removed from
    // NotRemoved.
    const auto removed = QXVSafeFileWriter::removeFile (installer);
    const auto outcome = removed == QXVSafeFileWriter::Result::Ok ? juce::String ("; removed")
                                                                  : "; not removed: " + QXVSafeFileWriter::describe (removed);
    logInstallerLine (processor, QXVLogLevel::WARN_LEVEL, "installer " + installer.getFullPathName() + " " + reason + outcome);
    return removed;
}

QXVCheckForUpdateJob::InstallerState QXVCheckForUpdateJob::examineInstaller (QXVProcessorInterface* processor, const juce::File& installer,
                                                                             const juce::String& expectedSha256, const juce::String& what,
                                                                             std::function<bool()> shouldStop)
{
    // Every refusal is logged with the installer's full path and the reason.
    const auto notUsed = [processor, &installer] (const juce::String& why)
    { logInstallerLine (processor, QXVLogLevel::WARN_LEVEL, "installer " + installer.getFullPathName() + " not used: " + why); };

    if (QXVSafeFileWriter::isBehindLink (installer))
    {
        notUsed (QXVSafeFileWriter::describe (QXVSafeFileWriter::Result::LinkRefused));
        return InstallerState::NotAPackage;
    }
    const auto looked = plainFileAt (installer);
    if (! looked.has_value())
    {
        // Nothing at the name is Missing and logs nothing; anything else that is not a non-empty
        // regular file is NotAPackage.
        if (! anythingAt (installer))
            return InstallerState::Missing;
        notUsed ("no file with content is there");
        return InstallerState::NotAPackage;
    }

    const auto hash = checkExpectedHash (processor, installer, expectedSha256, what, std::move (shouldStop));
    // A stop is returned before the second look, so a half-read file is neither judged nor
    // removed.
    if (hash == HashCheck::Stopped)
        return InstallerState::Stopped;
    // The reading opened the name afresh: what it read, and what a removal would take, must be the
    // file looked at, still as it was.
    if (plainFileAt (installer) != looked)
    {
        // Also taken when the file vanished meanwhile: an empty identity differs from the one
        // first looked at.
        notUsed ("it changed while it was read" + what + "; kept");
        return InstallerState::Changed;
    }
    if (hash == HashCheck::Differs)
    {
        const auto removed = removeInstaller (processor, installer, "does not match its sha256");
        // A mismatch is removed only after the identity check above, so the removal takes the file
        // that was read.
        return removed == QXVSafeFileWriter::Result::Ok ? InstallerState::Removed : InstallerState::NotRemoved;
    }
    return InstallerState::InPlace;
}

QXVSafeFileWriter::Result QXVCheckForUpdateJob::_cleanVersionFolder (const juce::File& folder, const juce::File& installer,
                                                                     const QXVSafeFileWriter::ShouldStop& shouldStop)
{
    // The folder, the installer and the stop test are passed straight to the writer's removal
    // walk, with a keep test built here.
    return QXVSafeFileWriter::removeFilesIn (
        folder,
        [&folder, name = installer.getFileName()] (const juce::String& entry) {
            // Another instance may be writing a temporary file right now.
            return entry.equalsIgnoreCase (name) || QXVRequestBase::isTemporaryFileInUse (folder.getChildFile (entry));
        },
        shouldStop);
}

juce::MemoryBlock QXVCheckForUpdateJob::encodeChangelog (const juce::String& changelog)
{
    // The order matters: CR LF first becomes LF, so it is not turned into two breaks; lone CRs
    // then become LF, and every LF becomes CR LF. Example: "a\r\nb\rc\n" gives "a\r\nb\r\nc\r\n".
    const auto text = changelog.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");

    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // At most MAX_CHANGELOG_BYTES (256 KiB) are kept; shorter text is returned whole.
    if (bytes.getSize() <= MAX_CHANGELOG_BYTES)
        return bytes;

    // Cut before the first byte of the character that would cross the limit, and never between
    // the two bytes of a line break.
    auto length = MAX_CHANGELOG_BYTES;
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    // data[length] is the first byte cut, in range because the block is longer than the limit. A
    // continuation byte there (10xxxxxx) moves the cut back to that character's lead byte.
    // Example: a three-byte character starting at MAX_CHANGELOG_BYTES - 1 gives length
    // MAX_CHANGELOG_BYTES - 1.
    while (length > 0 && (data[length] & 0xc0) == 0x80)
        --length;
    // Every break is CR LF, so a kept CR as the last byte lost its LF to the cut and goes too.
    if (length > 0 && data[length - 1] == '\r')
        --length;
    bytes.setSize (length);
    return bytes;
}

QXVSafeFileWriter::Result QXVCheckForUpdateJob::writeChangelog (const juce::File& target, const juce::String& changelog)
{
    const auto bytes = encodeChangelog (changelog);
    return QXVSafeFileWriter::replaceFile (target, bytes.getData(), bytes.getSize());
}

std::optional<juce::String> QXVCheckForUpdateJob::sha256Of (const juce::File& file)
{
    auto* job = QXVThreadPoolJobBase::getCurrentThreadPoolJob();
    // The stop test reads false when no pool job runs the call, so the digest then runs to the
    // end.
    auto digest = digestOf (file, [job] { return job != nullptr && job->shouldExit(); });
    if (digest.outcome != QXVSha256::StreamDigest::Outcome::Complete)
        return std::nullopt;
    return std::move (digest.hex);
}

QXVSha256::StreamDigest QXVCheckForUpdateJob::digestOf (const juce::File& file, const std::function<bool()>& shouldStop)
{
    // No package the download keeps is larger; a pipe or a link to a device is refused unread.
    QXVRegularFileReader::Result opened;
    // The reader is capped at MAX_DOWNLOAD_BYTES; when it cannot open a stream, a default
    // StreamDigest is returned, which sha256Of and checkExpectedHash never take as a match.
    const auto input = QXVRegularFileReader::openStream (file, QXVRequestBase::MAX_DOWNLOAD_BYTES, opened);
    if (input == nullptr)
        return {};
    return QXVSha256::digestOfStream (*input, shouldStop);
}
