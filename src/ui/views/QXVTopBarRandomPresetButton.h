#pragma once

#include "presets/QXVPresetPackData.h"
#include "presets/QXVPreviousNextDetail.h"
#include "ui/toolkit/QXVButton.h"

#include <optional>

// The dice of the preset bar: every press, of any mouse button, loads a preset drawn at random. In
// sub-preset mode it draws one of the node's sub-presets; otherwise one of the full presets of the
// installed packs. The preset loaded now and the user's initialise preset are never drawn.
class QXVTopBarRandomPresetButton : public QXVButton
{
public:
    explicit QXVTopBarRandomPresetButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarRandomPresetButton() override;

    void mouseDown (const juce::MouseEvent& e) override;

    // What a press may draw from, in drawing order.
    juce::Array<juce::File> _getSubPresetCandidates();
    std::vector<QXVPreviousNextDetail> _getFullPresetCandidates();
    // The installed packs, the one named "User" first, without those whose metadata is refused.
    std::vector<QXVPresetPackData> _getPresetPacks();
    // The pack's type from its "metadata.json" (index into the pack type names); 0 when it is
    // missing or cannot be used, which is only logged. None when the metadata is refused as hostile
    // (too deep, too large, no plain file): the pack is left out, and that is logged once.
    std::optional<int> _readPackType (const juce::String& packFolderPath);

    bool mSubPresetMode = false;
    int mNodeID = -1;
    juce::String mSubPresetGroupName;

private:
    void _loadRandomSubPreset();
    void _loadRandomFullPreset();
    // The node's "SubPresetName" as stored; empty without such a node.
    juce::String _getCurrentSubPresetName();
    void _logRefusedMetadataOnce (const juce::File& metadata, const juce::String& packFolderPath, const juce::String& reason);

    // Refused metadata files already logged, by path, size and modification time.
    juce::StringArray mLoggedMetadataRefusals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarRandomPresetButton)
};
