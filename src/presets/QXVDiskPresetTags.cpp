#include "QXVDiskPresetTags.h"
#include "QXVPresetActions.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVLogger.h"

#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace
{
// What a scan found in one file, and how to tell that the file is still the same.
struct ScannedPreset
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    juce::StringArray tags;

    bool isSameFileAs (const ScannedPreset& other) const noexcept
    {
        return device == other.device && inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// One scan at a time in the process; the next one starts from what the last one read.
std::mutex& scanLock()
{
    static std::mutex lock;
    return lock;
}

std::map<juce::String, ScannedPreset>& lastScan()
{
    static std::map<juce::String, ScannedPreset> scanned;
    return scanned;
}

// Modification times are kept at a coarse tick: a file written in the same tick as it was read
// could change again unseen, so only a file left alone for a while is remembered.
constexpr time_t UNSETTLED_SECONDS = 2;
} // namespace

QXVDiskPresetTags::QXVDiskPresetTags (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    const std::lock_guard<std::mutex> lock (scanLock());
    auto& previous = lastScan();
    std::map<juce::String, ScannedPreset> current;
    const auto now = std::time (nullptr);

    juce::int64 bytesRead = 0;
    int filesSeen = 0, filesSkipped = 0;
    for (const auto& folder : QXVFolderManager::getPresetFolders())
    {
        for (const auto& presetFile : QXVFolderManager::getPresetsForFolder (folder))
        {
            auto& tags = mTags[presetFile];
            const auto path = presetFile.getFullPathName();
            struct stat info {};
            if (++filesSeen > MAX_SCANNED_FILES || ::stat (path.toRawUTF8(), &info) != 0)
            {
                ++filesSkipped;
                continue;
            }

            ScannedPreset scanned { info.st_dev, info.st_ino, info.st_size, info.st_mtim, {} };
            if (const auto found = previous.find (path); found != previous.end() && found->second.isSameFileAs (scanned))
            {
                scanned.tags = found->second.tags;
            }
            else if (info.st_size <= MAX_SCANNED_FILE_BYTES && bytesRead + info.st_size > MAX_SCANNED_TOTAL_BYTES)
            {
                // Remembered without tags, so later instances do not pay for it either.
                ++filesSkipped;
            }
            else
            {
                if (info.st_size <= MAX_SCANNED_FILE_BYTES)
                    bytesRead += info.st_size;
                scanned.tags = readTagsFromFile (presetFile);
            }

            tags = scanned.tags;
            if (now - scanned.modified.tv_sec >= UNSETTLED_SECONDS)
                current.emplace (path, std::move (scanned));
        }
    }
    previous.swap (current);

    if (filesSkipped > 0)
        QXVLogger::writeToLogStaticOnce ("Preset tags not read from " + juce::String (filesSkipped) + " of " + juce::String (filesSeen)
                                             + " preset files: a scan reads at most " + juce::String (MAX_SCANNED_FILES) + " files and "
                                             + juce::String (MAX_SCANNED_TOTAL_BYTES / (1024 * 1024)) + " MiB",
                                         QXVLogLevel::WARN_LEVEL);
}

juce::StringArray QXVDiskPresetTags::getTags (const juce::File& presetFile) const
{
    const auto found = mTags.find (presetFile);
    return found != mTags.end() ? found->second : juce::StringArray();
}

juce::StringArray QXVDiskPresetTags::readTagsFromFile (const juce::File& presetFile)
{
    // Every instance scans at load, on the host's thread: a file that is no preset is skipped
    // quickly and reported once.
    auto limits = QXVPresetActions::STATE_LIMITS;
    limits.maxBytes = MAX_SCANNED_FILE_BYTES;
    const auto read = QXVGuardedXmlReader::readFile (presetFile, limits);
    const auto& root = read.document;
    if (root == nullptr)
    {
        QXVLogger::writeToLogStaticOnce ("Preset file skipped (" + QXVGuardedXmlReader::describe (read.refusal)
                                             + "): " + presetFile.getFullPathName(),
                                         QXVLogLevel::WARN_LEVEL);
        return {};
    }

    const juce::XmlElement* meta = nullptr;
    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Meta"))
        {
            meta = child;
            break;
        }
    }
    if (meta == nullptr)
        return {};

    // A preset names a handful of tags; splitting a hundred thousand would cost every load dearly.
    auto text = meta->getStringAttribute ("TAGS", "ERROR");
    int separator = -1;
    for (int tags = 0; tags < MAX_TAGS_PER_FILE; ++tags)
        if ((separator = text.indexOfChar (separator + 1, ';')) < 0)
            break;
    if (separator >= 0)
        text = text.substring (0, separator);
    return parseTags (text);
}

juce::StringArray QXVDiskPresetTags::parseTags (const juce::String& text)
{
    juce::StringArray tags;
    tags.addTokens (text, ";", "");

    juce::StringArray result;
    for (const auto& tag : tags)
        if (! tag.equalsIgnoreCase ("Favorites"))
            result.add (tag.toUpperCase());
    return result;
}
