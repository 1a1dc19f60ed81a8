/*
 * Builds the effect panel's top strip and drives sub-preset stepping and browsing for the panel's
 * node. The constructor creates each button through _addButton, which gives all of them the same
 * colours, icon and tooltip handling. Only the full top bar gets the CPU meter, tooltip toggle and
 * settings menu; the pointers left null are skipped by resized and the destructor. Loads started
 * by the arrows or the browse menu go through _loadFromBar, which records the file and the name
 * then shown. messageReceived drops that record for any other load and refreshes the name, so
 * navigateSubPreset steps from the recorded file only while the bar still shows that name.
 */
#include "QXVEffectPanelPresetBar.h"

#include "QXVEffectPanelBase.h"
#include "QXVGlobalSettingsPopupMenu.h"
#include "QXVTopBarNotificationButton.h"
#include "QXVTopBarRandomPresetButton.h"
#include "QXVTopBarSaveButton.h"
#include "QXVTopBarSettingsButton.h"
#include "QXVTopBarTooltipButton.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVMessage.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "platform/QXVDesktopActions.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "ui/text/QXVGlobalTooltips.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "frame/QXVStringHelpers.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

QXVEffectPanelPresetBar::QXVEffectPanelPresetBar (QXVProcessorInterface* processorInterface, QXVEffectPanelBase* panel,
                                                  QXVFXGlobalOptionsConfig options)
    : QXVComponent (processorInterface), mPanel (panel)
{
    const bool full = _isFullTopBar();
    const auto group = mPanel->getSubPresetGroupName();
    const int nodeId = mPanel->getNodeId();

    mSaveButton = std::make_unique<QXVTopBarSaveButton> (processorInterface);
    _addButton (*mSaveButton, QXVButtonStyle::FlatSVG, BinaryData::Save_Effect_Topbar_svg, BinaryData::Save_Effect_Topbar_svgSize,
                full ? QXVGlobalTooltips::SavePreset : QXVGlobalTooltips::SaveSubPreset);
    mSaveButton->mSubPresetMode = true;
    mSaveButton->mNodeID = nodeId;
    mSaveButton->mSubPresetGroupName = group;

    mPresetNameButton = std::make_unique<QXVButton> (processorInterface);
    // A null icon with size 0 loads no icon data in _addButton, so this button shows only text;
    // the placeholder text is replaced by _refreshName at the end of the constructor.
    _addButton (*mPresetNameButton, QXVButtonStyle::TextOne, nullptr, 0, "Current Preset");
    mPresetNameButton->mStyle->font = Fonts::INTERTEXT_BASE;
    mPresetNameButton->onClick = [this] { _showBrowseMenu(); };

    mRandomButton = std::make_unique<QXVTopBarRandomPresetButton> (processorInterface);
    _addButton (*mRandomButton, QXVButtonStyle::FlatSVG, BinaryData::Randomize_Effect_Topbar_svg, BinaryData::Randomize_Effect_Topbar_svgSize,
                full ? QXVGlobalTooltips::RandomPreset : QXVGlobalTooltips::RandomSubPreset);
    mRandomButton->mSubPresetMode = true;
    mRandomButton->mNodeID = nodeId;
    mRandomButton->mSubPresetGroupName = group;

    mPreviousButton = std::make_unique<QXVButton> (processorInterface);
    _addButton (*mPreviousButton, QXVButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize, "Previous Preset");
    mPreviousButton->onClick = [this] { navigateSubPreset (-1); };

    mNextButton = std::make_unique<QXVButton> (processorInterface);
    _addButton (*mNextButton, QXVButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize, "Next Preset");
    mNextButton->onClick = [this] { navigateSubPreset (+1); };

    mNotificationButton = std::make_unique<QXVTopBarNotificationButton> (processorInterface);
    _addButton (*mNotificationButton, QXVButtonStyle::FlatSVG, BinaryData::TopBar_Notification_Bell_svg,
                BinaryData::TopBar_Notification_Bell_svgSize, "Notifications");

    // Only the full layout creates these four members. In the compact layout they stay null, which
    // resized's null checks, the CPU meter's placement and the destructor's resets all allow.
    if (full)
    {
        mCpuMeter = std::make_unique<QXVCPUMeter> (processorInterface);
        addAndMakeVisible (*mCpuMeter);

        mTooltipButton = std::make_unique<QXVTopBarTooltipButton> (processorInterface);
        _addButton (*mTooltipButton, QXVButtonStyle::FlatSVGAlt, BinaryData::Question_Effect_Topbar_svg,
                    BinaryData::Question_Effect_Topbar_svgSize, QXVGlobalTooltips::TooltipMode);
        // The tooltip toggle keeps the button's toggling click: its state is the setting's.
        mTooltipButton->setClickingTogglesState (true);

        mSettingsButton = std::make_unique<QXVTopBarSettingsButton> (processorInterface);
        _addButton (*mSettingsButton, QXVButtonStyle::FlatSVG, BinaryData::TopBar_Settings_Sliders_svg, BinaryData::TopBar_Settings_Sliders_svgSize,
                    "Settings");

        mSettingsMenu = std::make_unique<QXVGlobalSettingsPopupMenu> (processorInterface, group, nodeId, options);
        // The menu is built once here with the options passed in, so a click only shows it
        // anchored to the button.
        mSettingsButton->onClick = [this] { mSettingsMenu->showAt (mSettingsButton.get()); };
    }

    // messageReceived is reached only through these three subscriptions. The name refresh that
    // follows fills the name button from construction on.
    listenToMessage ("PRESET_LOAD_FINISHED");
    listenToMessage ("SUB_PRESET_LOAD_FINISHED");
    listenToMessage ("SUB_PRESET_SAVED");
    _refreshName();
}

QXVEffectPanelPresetBar::~QXVEffectPanelPresetBar()
{
    // Widgets go in reverse order of declaration.
    mCpuMeter.reset();
    mNotificationButton.reset();
    mSettingsMenu.reset();
    mTooltipButton.reset();
    mSettingsButton.reset();
    mRandomButton.reset();
    mSaveButton.reset();
    mPresetNameButton.reset();
    mNextButton.reset();
    mPreviousButton.reset();
}

bool QXVEffectPanelPresetBar::_isFullTopBar() const { return mPanel->getPanelType() == QXVEffectPanelType::FullTopBar; }

// Click toggling is turned off for every bar button, and the tooltip button turns it back on
// afterwards. Every button gets the same mono off colours and yellow on colours, and the style
// arrives as an int that is cast back to QXVButtonStyle.
QXVButton& QXVEffectPanelPresetBar::_addButton (QXVButton& button, int style, const void* icon, int iconSize, const juce::String& tooltip)
{
    button.setClickingTogglesState (false);
    button.setButtonStyle ((QXVButtonStyle) style);
    auto& colours = button.mStyle->colours;
    colours.offColour = Colors::MONO_300;
    colours.offHoverColour = Colors::MONO_100;
    colours.onColour = Colors::YELLOW_100;
    colours.onHoverColour = Colors::YELLOW_200;
    if (icon != nullptr)
        button.mStyle->icon.setData (icon, (size_t) iconSize);
    button.setTooltip (tooltip);
    addAndMakeVisible (button);
    return button;
}

// The node is looked up by the panel's id on each call, so a node missing from the graph gives an
// empty name rather than a stale one.
juce::String QXVEffectPanelPresetBar::getCurrentSubPresetName()
{
    auto* node = getProcessorInterface()->getAudioGraphManagerInterface()->getNodeProcessor (mPanel->getNodeId());
    if (node == nullptr)
        return {};
    return QXVStringHelpers::toCapitalizedCase (node->getNodeState()[QXVSubPresetActions::SUB_PRESET_NAME].toString(), true, true);
}

void QXVEffectPanelPresetBar::_refreshName()
{
    const auto name = getCurrentSubPresetName();
    // Only a changed name is set and repainted, so repeated load messages for the same sub-preset
    // redraw nothing.
    if (name != mPresetNameButton->getButtonText())
    {
        mPresetNameButton->setButtonText (name);
        mPresetNameButton->repaint();
    }
}

void QXVEffectPanelPresetBar::messageReceived (const QXVMessage*)
{
    // Subscribed to the three load and save messages only. A load or save from anywhere else moves
    // the arrows' starting point back to the shown name.
    if (! mLoadingFromBar)
        mStepFile = juce::File();
    _refreshName();
}

void QXVEffectPanelPresetBar::_loadFromBar (juce::File file)
{
    auto* actions = getProcessorInterface()->getPresetManagerInterface()->getSubPresetActions();
    {
        // ScopedValueSetter restores the flag's previous value when this block ends, so
        // mLoadingFromBar is true only while loadSubPreset runs.
        const juce::ScopedValueSetter<bool> fromBar (mLoadingFromBar, true);
        actions->loadSubPreset (file, actions->getStandardSubPresetLoadFunction (mPanel->getNodeId()), mPanel->getSubPresetGroupName(), true);
    }
    // The file is recorded even when the load fails, and the name is read once the call returns. A
    // failed load leaves the old name showing, so the next press still matches this file and steps
    // past it.
    mStepFile = file;
    mStepShownName = mPresetNameButton->getButtonText();
}

void QXVEffectPanelPresetBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // Centres the square buttons vertically: for a bar 40 high, y = (40 - 24) / 2 = 8.
    const int y = (h - buttonSize) / 2;
    const auto place = [y] (QXVButton* button, int x) {
        if (button != nullptr)
            button->setBounds (x, y, buttonSize, buttonSize);
    };

    // Buttons sit 28 apart, so each 24-wide button leaves a 4 px gap holding a divider. For
    // example, the tooltip button spans 174 to 198 and the notification button starts at 230, with
    // dividers at 200 and 228.
    if (_isFullTopBar())
    {
        place (mTooltipButton.get(), 174);
        place (mNotificationButton.get(), 230);
        place (mSaveButton.get(), w - 254);
        place (mRandomButton.get(), w - 226);
        place (mSettingsButton.get(), w - 198);
    }
    else
    {
        place (mRandomButton.get(), 230);
        place (mSaveButton.get(), w - 254);
        // The compact bar keeps the notification button but gives it empty bounds, so it takes no
        // space in the row.
        mNotificationButton->setBounds ({});
    }

    place (mPreviousButton.get(), 258);
    place (mNextButton.get(), w - 282);
    // The name fills the gap between the arrows: for a width of 800, previous ends at 282 and next
    // starts at 518, so the name is 236 wide.
    mPresetNameButton->setBounds (mPreviousButton->getRight(), y, mNextButton->getX() - mPreviousButton->getRight(), buttonSize);

    // The meter sits 16 px right of the settings button: for a width of 800 that is 800 - 198 + 24
    // + 16 = 642.
    if (mCpuMeter != nullptr && mSettingsButton != nullptr)
        mCpuMeter->setBounds (mSettingsButton->getRight() + 16, 6, 64, 16);
}

juce::Array<float> QXVEffectPanelPresetBar::getDividerPositions() const
{
    const auto w = (float) getWidth();
    // Fixed positions matching resized's full layout: 200 is 2 px right of the tooltip button and
    // 228 is 2 px left of the notification button.
    if (_isFullTopBar())
        return { 200.0f, 228.0f, 256.0f, w - 256.0f, w - 228.0f, w - 200.0f };

    // The compact positions are read from the current bounds of random and save, 2 px outside each
    // edge, so they are right only after resized has run.
    juce::Array<float> positions;
    for (auto* button : { (juce::Component*) mRandomButton.get(), (juce::Component*) mSaveButton.get() })
    {
        positions.add ((float) button->getX() - 2.0f);
        positions.add ((float) button->getRight() + 2.0f);
    }
    return positions;
}

void QXVEffectPanelPresetBar::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    // Each divider is 16 px tall and centred: for a height of 40, top is 12 and the line runs from
    // 12 to 28.
    const float top = (h - 16.0f) / 2.0f;
    g.setColour (Colors::MONO_500);
    for (auto x : getDividerPositions())
        g.drawLine (x, top, x, h - top);
}

void QXVEffectPanelPresetBar::navigateSubPreset (int direction)
{
    auto* actions = getProcessorInterface()->getPresetManagerInterface()->getSubPresetActions();
    const auto files = actions->_getMasterFileList (mPanel->getSubPresetGroupName());
    if (files.isEmpty())
        return;

    const auto shownName = mPresetNameButton->getButtonText();
    // The recorded file is used only while it is set and the shown name is unchanged. indexOf
    // gives -1 when that file is no longer in the list, which falls through to the name search.
    int found = mStepFile != juce::File() && shownName == mStepShownName ? files.indexOf (mStepFile) : -1;
    // The name search compares lower-cased text, so the capitalisation added by
    // getCurrentSubPresetName still matches a file name in any case.
    for (int i = 0; found < 0 && i < files.size(); ++i)
        if (files.getReference (i).getFileNameWithoutExtension().toLowerCase() == shownName.toLowerCase())
            found = i;

    // When no file matches, the first file loads whatever the direction. Otherwise the step wraps:
    // with 5 files, +1 from index 4 gives 5, which becomes 0, and -1 from index 0 becomes 4.
    int target = found < 0 ? 0 : found + direction;
    if (target >= files.size())
        target = 0;
    else if (target < 0)
        target = files.size() - 1;

    _loadFromBar (files[target]);
}

bool QXVEffectPanelPresetBar::isUserFolder (const juce::File& folder) { return folder.getFileName().equalsIgnoreCase ("User"); }

QXVEffectPanelPresetBar::BrowseMenu QXVEffectPanelPresetBar::_buildBrowseMenu()
{
    auto* actions = getProcessorInterface()->getPresetManagerInterface()->getSubPresetActions();
    const auto group = mPanel->getSubPresetGroupName();
    const auto currentName = mPresetNameButton->getButtonText();

    BrowseMenu browse;
    // Ids start at 1 because showMenuAsync reports 0 for a dismissed menu.
    int nextId = 1;
    // Each file gets the next id, with its path stored under that id. The lambda returns whether
    // the item came back ticked against the shown name.
    const auto addItem = [&] (juce::PopupMenu& menu, const juce::File& file) {
        auto item = actions->constructItemForPopupMenu (nextId, file, currentName);
        browse.paths[nextId] = file.getFullPathName();
        ++nextId;
        const bool ticked = item.isTicked;
        menu.addItem (std::move (item));
        return ticked;
    };

    // Loose files first, in natural order so the menu reads the same on every machine.
    for (const auto& file : QXVFolderManager::getXmlFiles (QXVFolderManager::getSubPresetsFolder (group), false))
        addItem (browse.menu, file);

    for (const auto& folder : QXVFolderManager::getSubPresetFolders (group))
    {
        juce::PopupMenu subMenu;
        bool anyTicked = false;
        for (const auto& file : QXVFolderManager::getPresetsForFolder (folder))
            anyTicked = addItem (subMenu, file) || anyTicked;
        browse.menu.addSubMenu (QXVStringHelpers::toCapitalizedCase (folder.getFileNameWithoutExtension(), true, true), subMenu, true,
                                std::unique_ptr<juce::Drawable>(), anyTicked);
        // Every folder named User in any letter case is kept, and the single reveal item opens all
        // of them.
        if (isUserFolder (folder))
            browse.userFolders.add (folder);
    }

    // An empty menu would not open at all, which reads as a broken button.
    if (browse.paths.empty())
        browse.menu.addItem (nextId++, NO_PRESETS_TEXT, false, false);

    if (! browse.userFolders.isEmpty())
    {
        browse.showUserFolderItemId = nextId;
        browse.menu.addSeparator();
        browse.menu.addItem (nextId, "Show user folder");
    }
    return browse;
}

void QXVEffectPanelPresetBar::_applyBrowseMenuResult (const BrowseMenu& browse, int result)
{
    if (result == 0)
        return;
    // A showUserFolderItemId of 0 cannot match here because a result of 0 has already returned.
    if (result == browse.showUserFolderItemId)
    {
        for (const auto& folder : browse.userFolders)
            QXVDesktopActions::get().revealToUser (folder);
        return;
    }

    // Ids with no path, such as the disabled placeholder, do nothing.
    const auto found = browse.paths.find (result);
    if (found == browse.paths.end())
        return;
    _loadFromBar (juce::File (found->second));
}

void QXVEffectPanelPresetBar::_showBrowseMenu()
{
    // The menu and its id-to-path map sit in a shared_ptr copied into the callback, so they live
    // until the asynchronous result arrives.
    auto browse = std::make_shared<BrowseMenu> (_buildBrowseMenu());
    const auto options = juce::PopupMenu::Options()
                             .withMinimumWidth (mPresetNameButton->getWidth())
                             .withTargetComponent (mPresetNameButton.get());
    // If the bar is deleted while the menu is open, the SafePointer turns null and the callback
    // does nothing.
    juce::Component::SafePointer<QXVEffectPanelPresetBar> safeThis (this);
    browse->menu.showMenuAsync (options, [safeThis, browse] (int result) {
        if (auto* bar = safeThis.getComponent())
        {
            bar->_applyBrowseMenuResult (*browse, result);
            // The menu took the button's mouse-up; put it back to its normal look.
            bar->mPresetNameButton->setState (juce::Button::buttonNormal);
            bar->mPresetNameButton->repaint();
        }
    });
}
