#pragma once

#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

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
    // True when the file is the package of that version in its version folder and is a non-empty
    // regular file.
    static bool isVerifiedInstaller (const juce::File& file, const juce::String& version);
    // True when no hash is expected or the file's contents match it (any letter case).
    static bool matchesExpectedHash (const juce::File& file, const juce::String& expectedSha256);

    // Writes the changelog with CR LF line breaks through a temporary file, cut to at most
    // MAX_CHANGELOG_BYTES of UTF-8 at a character boundary.
    static bool writeChangelog (const juce::File& target, const juce::String& changelog);
    static juce::MemoryBlock encodeChangelog (const juce::String& changelog);

    // Lower-case hexadecimal SHA-256 of a file's contents; nothing when it cannot be read.
    static std::optional<juce::String> sha256Of (const juce::File& file);

    // Other products of the same maker that skip the start-up check.
    static const juce::StringArray NO_AUTO_UPDATE;

    static constexpr size_t MAX_CHANGELOG_BYTES = 256 * 1024;

private:
    // Deletes everything directly in the folder but the installer and the temporary files other
    // writers may still be filling. False when something stayed.
    static bool _cleanVersionFolder (const juce::File& folder, const juce::File& installer);
};
