#pragma once

#include "QXVCPUMeter.h"
#include "QXVEffectPanelType.h"
#include "ui/toolkit/QXVComponent.h"

#include <memory>
#include <unordered_map>

class QXVButton;
class QXVEffectPanelBase;
class QXVGlobalSettingsPopupMenu;
class QXVTopBarNotificationButton;
class QXVTopBarRandomPresetButton;
class QXVTopBarSaveButton;
class QXVTopBarSettingsButton;
class QXVTopBarTooltipButton;

// The strip along the top of an effect panel: the name of the node's current sub-preset with
// previous, next and a browse menu, and the top-bar buttons (save, random, notifications, tooltip
// mode, settings) with the CPU meter's slot. Message thread only.
class QXVEffectPanelPresetBar : public QXVComponent
{
public:
    QXVEffectPanelPresetBar (QXVProcessorInterface* processorInterface, QXVEffectPanelBase* panel, QXVFXGlobalOptionsConfig options);
    ~QXVEffectPanelPresetBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const QXVMessage* message) override;

    // The node's sub-preset name, capitalised as shown.
    juce::String getCurrentSubPresetName();
    // -1 loads the previous, +1 the next sub-preset of the node's group, wrapping at both ends:
    // from the file the bar last tried while nothing else has loaded since, else from the shown name.
    void navigateSubPreset (int direction);

    // The browse menu as one click shows it: the items and, per item id, the file it loads.
    struct BrowseMenu
    {
        juce::PopupMenu menu;
        std::unordered_map<int, juce::String> paths;
        int showUserFolderItemId = 0; // 0: no user folder, no such item
        juce::Array<juce::File> userFolders;
    };
    BrowseMenu _buildBrowseMenu();
    // Carries out what the menu returned: 0 dismissed, the user-folder item, or a file's id.
    void _applyBrowseMenuResult (const BrowseMenu& browse, int result);
    void _showBrowseMenu();

    // The x positions of the dividers for the bar's panel type and width.
    juce::Array<float> getDividerPositions() const;

    // The sub-preset folder the user saves into, whatever the letter case of its name.
    static bool isUserFolder (const juce::File& folder);
    // The browse menu's disabled item when there is no sub-preset at all.
    static inline const juce::String NO_PRESETS_TEXT { "No presets found" };

    QXVEffectPanelBase* const mPanel;
    std::unique_ptr<QXVButton> mPreviousButton;
    std::unique_ptr<QXVButton> mNextButton;
    std::unique_ptr<QXVButton> mPresetNameButton;
    std::unique_ptr<QXVTopBarSaveButton> mSaveButton;
    std::unique_ptr<QXVTopBarRandomPresetButton> mRandomButton;
    std::unique_ptr<QXVTopBarSettingsButton> mSettingsButton;
    std::unique_ptr<QXVTopBarTooltipButton> mTooltipButton;
    std::unique_ptr<QXVGlobalSettingsPopupMenu> mSettingsMenu;
    std::unique_ptr<QXVTopBarNotificationButton> mNotificationButton;
    std::unique_ptr<QXVCPUMeter> mCpuMeter;

    static constexpr int buttonSize = 24;

private:
    bool _isFullTopBar() const;
    QXVButton& _addButton (QXVButton& button, int style, const void* icon, int iconSize, const juce::String& tooltip);
    void _refreshName();
    // Loads a file the bar offers (arrows or browse menu) and makes it where the arrows step from.
    void _loadFromBar (juce::File file);

    // The file the bar last loaded or tried, loaded or not, and the name shown after it. The arrows
    // step from there while that name still shows and nothing else has loaded since: a file that
    // cannot be read leaves the name alone, so the next press in the same direction moves past it
    // instead of trying it again.
    juce::File mStepFile;
    juce::String mStepShownName;
    bool mLoadingFromBar = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVEffectPanelPresetBar)
};
