#pragma once

#include "QXVEffectPanelType.h"
#include "QXVGlobalSettingsPopupMenuBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The settings menu behind the preset bar's gear: window size, frame rate, OpenGL, logging, the
// playback resets and tempo scalar of this instance, the user's "DEFAULT" sub-preset and folder,
// help links, and the developer items. Built once, from the panel's sub-preset group and node and
// the options record; only its ticks change afterwards. Message thread only.
class QXVGlobalSettingsPopupMenu : public QXVGlobalSettingsPopupMenuBase
{
public:
    // The whole menu for the sub-preset group of one node, as the preset bar shows it.
    QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface, const juce::String& group, int nodeId,
                                QXVFXGlobalOptionsConfig options);
    // The same, built as if the processor ran under the given wrapper (the stand-alone items
    // depend on it).
    QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface, const juce::String& group, int nodeId,
                                QXVFXGlobalOptionsConfig options, juce::AudioProcessor::WrapperType wrapperType);
    ~QXVGlobalSettingsPopupMenu() override;

    // Fills the menu in its order. Conditions (developer mode, wrapper, options) count as they are now.
    void build (const juce::String& group, int nodeId, QXVFXGlobalOptionsConfig options, juce::AudioProcessor::WrapperType wrapperType);

    void addInitializeSubPresetItem (const juce::String& group, int nodeId);
    juce::PopupMenu::Item _createShowUserPresetsItem (const juce::String& group);
    juce::PopupMenu::Item _createViewManualItem();
    juce::PopupMenu::Item _createContactSupportItem();
    juce::PopupMenu::Item _createViewLogsItem();
    juce::PopupMenu _createLogSettingsSubMenu();
    juce::PopupMenu::Item _createLogCrashReportsItem();
    void addGlobalBPMScalarMenu();
    void addPlaybackResettingMenu();
    juce::PopupMenu::Item _createResizeUiItem (int index);
    juce::PopupMenu::Item _createFrameRateItem (int index);
    void addEnableOpenGLItem();
    void addDevStandaloneTestSampleItem();
    void addDevTakeScreenshotItem();
    void addDevResaveAllSubPresetsItem (const juce::String& group, int nodeId);

    // Loads User/DEFAULT.xml of the group into the node, faded; without it, tells the user.
    void _initializeSubPreset (const juce::String& group, int nodeId);
    // Writes every sub-preset of the group outside "User" to a folder on the desktop, as the node
    // saves it now, and shows that folder. The node's own sound is put back afterwards.
    static void _resaveAllSubPresets (QXVProcessorInterface* processorInterface, const juce::String& group, int nodeId);
    // Where the stand-alone test-sample chooser starts: the "audio" folder of the source checkout
    // the executable runs from, else the documents folder.
    static juce::File _getTestSampleStartFolder (const juce::File& executable);

    // The texts of the built items.
    static juce::String getScaleFactorText (double factor);
    static juce::String getBPMScalarText (float scalar);
    static juce::String getLogLevelText (int level);
    // "View manual" exists only for released versions (not "0.x").
    static bool isManualAvailable (const juce::String& version);

private:
    juce::PopupMenu::Item _createToggleSettingItem (const juce::String& text, const juce::Identifier& key, bool defaultValue,
                                                    const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVGlobalSettingsPopupMenu)
};
