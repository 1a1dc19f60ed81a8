#pragma once

#include "presets/QXVPresetPackData.h"
#include "presets/QXVPreviousNextDetail.h"
#include "ui/toolkit/QXVButton.h"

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
    // The installed packs, the one named "User" first.
    std::vector<QXVPresetPackData> _getPresetPacks();
    // The pack's type from its "metadata.json" (index into the pack type names); 0 when it cannot be
    // read. Problems are only logged.
    int _readPackType (const juce::String& packFolderPath);

    bool mSubPresetMode = false;
    int mNodeID = -1;
    juce::String mSubPresetGroupName;

private:
    void _loadRandomSubPreset();
    void _loadRandomFullPreset();
    // The node's "SubPresetName" as stored; empty without such a node.
    juce::String _getCurrentSubPresetName();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarRandomPresetButton)
};
