#pragma once

// The real plug-in with its editor open at scale 1, the effect view inside it, and the ways in
// that the effect-view tests use: the node's state, mouse choices in the dropdowns' menus and a
// processor that records the output fades around the node's property writes.

#include "engine/QXVOrbitoneNode.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessageManagerInterface.h"
#include "graph/QXVAudioGraphManager.h"
#include "knobs/KnobTestSupport.h"
#include "support/EditorUnderTest.h"
#include "support/MouseDriver.h"
#include "support/TestEnvironment.h"
#include "ui/toolkit/QXVDropdown.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVMainView.h"
#include "ui/views/QXVOrbitoneView.h"

#include <gtest/gtest.h>

#include <memory>

namespace orbitone::test
{
// The plug-in's processor, recording "fade out" and "fade in" and every change of the effect
// node's properties ("ShiftMode=1") in the order they happen.
class FadeSpyProcessor : public OrbitoneAudioProcessor, private juce::ValueTree::Listener
{
public:
    FadeSpyProcessor() { nodeState().addListener (this); }
    ~FadeSpyProcessor() override { nodeState().removeListener (this); }

    void waitForFadeout() override
    {
        events.add ("fade out");
        OrbitoneAudioProcessor::waitForFadeout();
    }
    void fadeIn() override
    {
        events.add ("fade in");
        OrbitoneAudioProcessor::fadeIn();
    }

    juce::ValueTree& nodeState() { return getAudioGraphManager()->getNodeProcessor (QXVOrbitoneNodeDefines::NODE_ID)->getNodeState(); }

    juce::StringArray events;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        events.add (property.toString() + "=" + tree.getProperty (property).toString());
    }
};

struct EffectViewEditor
{
    EditorUnderTest host { std::make_unique<FadeSpyProcessor>() };

    EffectViewEditor()
    {
        settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
        post ("EDITOR_SCALE_FACTOR_CHANGED");
    }

    FadeSpyProcessor& processor() { return dynamic_cast<FadeSpyProcessor&> (host.processor()); }
    QXVProcessorInterface& processorInterface() { return processor(); }
    QXVGlobalInfoInterface& settings() { return *processorInterface().getGlobalInfo(); }
    OrbitoneAudioProcessorEditor& editor() { return *dynamic_cast<OrbitoneAudioProcessorEditor*> (host.editor()); }
    QXVOrbitoneView& view() { return *dynamic_cast<QXVOrbitoneView*> (editor().getMainView()->getEffectView()); }
    QXVEffectPanelPresetBar& bar() { return *dynamic_cast<QXVEffectPanelPresetBar*> (view().getPresetBar()); }
    QXVOrbitoneNode& node()
    {
        return *dynamic_cast<QXVOrbitoneNode*> (processor().getAudioGraphManager()->getNodeProcessor (QXVOrbitoneNodeDefines::NODE_ID));
    }
    juce::var property (const char* name) { return processor().nodeState().getProperty (name); }
    void setProperty (const char* name, const juce::var& value)
    {
        processor().nodeState().setProperty (name, value, nullptr);
        pumpMessages (10);
    }
    QXVParameter& parameter (int index) { return *dynamic_cast<QXVParameter*> (processor().getParameters()[index]); }

    void post (const juce::String& id, const juce::var& payload = {})
    {
        processorInterface().getMessageManagerInterface()->postMessage (id, payload, {}, {}, {});
        pumpMessages (10);
    }

    // Where a component lies in the window at scale 1.
    juce::Rectangle<int> inEditor (juce::Component& component)
    {
        return editor().getLocalArea (&component, component.getLocalBounds());
    }

    void click (juce::Component& target)
    {
        host.mouse().click (target, target.getLocalBounds().toFloat().getCentre());
        pumpMessages (20);
    }

    // Keys as the window's peer hands them on, to whatever has the keyboard focus.
    void type (const juce::String& text)
    {
        for (auto character : text)
            editor().getPeer()->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        pumpMessages (50);
    }

    void press (const juce::KeyPress& key)
    {
        editor().getPeer()->handleKeyPress (key);
        pumpMessages (50);
    }

    // Opens the dropdown's list with a click and clicks the item of that text in the menu window,
    // both through the windows' peers. False when the list or the item did not show.
    bool choose (QXVDropdown& dropdown, const juce::String& text)
    {
        using knobs::findOpenMenu;
        click (*dropdown.mComboBox);
        if (! waitUntil ([] { return findOpenMenu() != nullptr; }, 2000))
            return false;
        auto* menu = findOpenMenu();
        juce::Component* item = nullptr;
        for (auto* child : menu->getChildren())
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                item = child;
        if (item == nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            return false;
        }

        // The menu takes a release as a choice only a moment after it opened.
        MouseDriver menuMouse (*menu);
        const auto centre = item->getLocalBounds().toFloat().getCentre();
        menuMouse.move (*item, centre);
        pumpMessages (300);
        menuMouse.click (*item, centre);
        const bool closed = waitUntil ([] { return findOpenMenu() == nullptr; }, 2000);
        pumpMessages (30);
        return closed;
    }
};
} // namespace orbitone::test
