#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVThreadPoolJobBase.h"
#include "platform/QXVSha256.h"

#include <functional>
#include <optional>

// The start-up update check: asks the web service for the latest version, keeps what it learns in
// the machine-wide settings and, for a newer version, prepares its folder with the changelog and
// queues the download card (or the install card when the installer is already there).
class QXVCheckForUpdateJob : public QXVThreadPoolJobBase,
                             public QXVProcessorAccess
{
public:
    explicit QXVCheckForUpdateJob (QXVProcessorInterface* processorInterface);
    ~QXVCheckForUpdateJob() override = default;

    JobStatus runJob() override;

    // The folder of a version in the Updates folder, or no file when the text is not a plain
    // version (three decimal numbers) and so could name a place outside it. Creates only the
    // Updates folder.
    static juce::File getVersionFolder (const juce::String& version);
    // The installer package of a version in its version folder, or no file for a text that is not
    // a plain version. Creates only the Updates folder.
    static juce::File getInstallerFile (const juce::String& version);
    // True when the file is the package of that version in its version folder, a non-empty regular
    // file reached without a link on the way or at its name.
    static bool isVerifiedInstaller (const juce::File& file, const juce::String& version);

    // What a look at an installer against the hash its service named found.
    enum class HashCheck
    {
        Matches, // or no hash was named
        Differs, // another content, or a file that cannot be read whole
        Stopped  // asked to stop before the end: unknown, and the file is kept
    };
    // The installer's contents against expectedSha256 (any letter case). shouldStop is asked before
    // each chunk read, so even a 512 MiB file ends at once; by default it asks whether the pool job
    // running the call is to exit. The reading and a stop are logged, named by what ("" or, say,
    // " before opening it").
    static HashCheck checkExpectedHash (QXVProcessorInterface* processor, const juce::File& file, const juce::String& expectedSha256,
                                        const juce::String& what = {}, std::function<bool()> shouldStop = {});
    // Removes an installer that did not match, through the writer's walk (never through a link),
    // and logs why and whether it went.
    static QXVSafeFileWriter::Result removeInstaller (QXVProcessorInterface* processor, const juce::File& installer,
                                                      const juce::String& reason);

    // What stands at an installer's name, and what a look at it did.
    enum class InstallerState
    {
        InPlace,     // a non-empty regular file that matches the sha256 named (or none was), unchanged while read
        Missing,     // nothing there
        NotAPackage, // a link, a folder, a pipe, a socket, a device or an empty file: left as it is
        Removed,     // it did not match, and went
        NotRemoved,  // it did not match, and its folder refused the removal
        Changed,     // replaced or rewritten while it was read: kept, since nothing was learnt of the new one
        Stopped      // asked to stop before the end of the reading: unknown, and kept
    };
    // The one look that decides whether an installer may be offered or opened: at its own name, no
    // link followed, only a regular file with content is read against expectedSha256 (what and
    // shouldStop as for checkExpectedHash); one that does not match is removed, and one that is no
    // longer the file that was read is not taken. What is not used is logged.
    static InstallerState examineInstaller (QXVProcessorInterface* processor, const juce::File& installer, const juce::String& expectedSha256,
                                            const juce::String& what = {}, std::function<bool()> shouldStop = {});

    // Writes the changelog with CR LF line breaks through a temporary file, cut to at most
    // MAX_CHANGELOG_BYTES of UTF-8 at a character boundary.
    static QXVSafeFileWriter::Result writeChangelog (const juce::File& target, const juce::String& changelog);
    static juce::MemoryBlock encodeChangelog (const juce::String& changelog);

    // Lower-case hexadecimal SHA-256 of a file's contents; nothing when it cannot be read whole or
    // the pool job running the call is asked to exit meanwhile.
    static std::optional<juce::String> sha256Of (const juce::File& file);
    static QXVSha256::StreamDigest digestOf (const juce::File& file, const std::function<bool()>& shouldStop);

    // Other products of the same maker that skip the start-up check.
    static const juce::StringArray NO_AUTO_UPDATE;

    static constexpr size_t MAX_CHANGELOG_BYTES = 256 * 1024;

private:
    // Removes everything directly in the folder but the installer and the temporary files other
    // writers may still be filling, through the writer's walk: a link at the Updates folder or at
    // the version's folder refuses the whole (LinkRefused), and a link inside goes itself, never
    // what it points to. A stop ends it between two entries (a folder may hold 100,000).
    static QXVSafeFileWriter::Result _cleanVersionFolder (const juce::File& folder, const juce::File& installer,
                                                          const QXVSafeFileWriter::ShouldStop& shouldStop);
};
