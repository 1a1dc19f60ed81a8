#pragma once

#include "frame/QXVProcessorAccess.h"

#include <map>
#include <juce_core/juce_core.h>

// The tags of every preset file in the preset folders, read once at start-up from the "TAGS"
// attribute of each preset's "Meta" element. Every instance of a process shares what the last scan
// read: a file whose path, identity, size and modification time are unchanged is not read again.
class QXVDiskPresetTags : public QXVProcessorAccess
{
public:
    explicit QXVDiskPresetTags (QXVProcessorInterface* processorInterface);

    const std::map<juce::File, juce::StringArray>& getTagMap() const noexcept { return mTags; }
    juce::StringArray getTags (const juce::File& presetFile) const;

    // Empty for a file that is not XML or has no "Meta" child; "ERROR" when "Meta" has no "TAGS".
    // A file that cannot be read as a preset (see QXVGuardedXmlReader) is logged once per process.
    static juce::StringArray readTagsFromFile (const juce::File& presetFile);
    // Splits at ";", upper-cases and drops the favourites marker, which is not a tag.
    static juce::StringArray parseTags (const juce::String& text);

    // Preset files are a few kilobytes; the scan at every load reads none much larger, and takes
    // the first tags of a file only.
    static constexpr juce::int64 MAX_SCANNED_FILE_BYTES = 256 * 1024;
    static constexpr int MAX_TAGS_PER_FILE = 64;
    // What one scan reads at most, so a folder of any size holds up a host's load by a bounded time:
    // thousands of real presets fit; files beyond either bound get no tags (logged once) until they
    // change.
    static constexpr juce::int64 MAX_SCANNED_TOTAL_BYTES = 32 * 1024 * 1024;
    static constexpr int MAX_SCANNED_FILES = 20000;

private:
    std::map<juce::File, juce::StringArray> mTags;
};
