#include "QXVDiskPresetTags.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVLogger.h"
#include "frame/QXVPluginStateChunk.h"

QXVDiskPresetTags::QXVDiskPresetTags (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    for (const auto& folder : QXVFolderManager::getPresetFolders())
        for (const auto& presetFile : QXVFolderManager::getPresetsForFolder (folder))
            mTags[presetFile] = readTagsFromFile (presetFile);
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
    auto limits = QXVPluginStateChunk::STATE_LIMITS;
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
