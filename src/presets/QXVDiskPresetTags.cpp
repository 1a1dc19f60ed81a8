#include "QXVDiskPresetTags.h"

#include "frame/QXVFolderManager.h"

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
    juce::XmlDocument document (presetFile);
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        return {};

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

    return parseTags (meta->getStringAttribute ("TAGS", "ERROR"));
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
