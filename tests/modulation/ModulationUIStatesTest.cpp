/*
 * Checks the three modulation UI state objects owned by a processor's modulation manager: the
 * highlight state, the matrix state and the panel state. Listeners stand in for the editor and
 * count or name each notification. The tests pin down when a change is announced, when a repeat is
 * ignored and how one selection clears another. The panel test listens on the message bus to show
 * that no quick-view request is posted for any of the pairs tried.
 */
#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVMessageListener.h"
#include "modulation/QXVModulationManager.h"

#include <gtest/gtest.h>

namespace
{
class ModulationUIStates : public ::testing::Test
{
protected:
    std::unique_ptr<OrbitoneAudioProcessor> processor { dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()) };
    QXVModulationManager& manager = *processor->getModulationManager();
};

// Registers itself through the constructor that takes the processor, and leaves the list when
// destroyed, as the second test shows.
struct HighlightListener : QXVModulationHighlightState::Listener
{
    using QXVModulationHighlightState::Listener::Listener;
    void modulatorsHighlightStateChanged() override { ++calls; }
    int calls = 0;
};

// Has no registering constructor, so it is added by hand; it records calls by name so their order
// can be checked.
struct MatrixListener : QXVModulationMatrixState::Listener
{
    void selectedModulatorChanged() override { calls.add ("modulator"); }
    void selectedParameterChanged() override { calls.add ("parameter"); }
    juce::StringArray calls;
};
} // namespace

TEST_F (ModulationUIStates, HighlightNotifiesOnlyWhenSelectingSomethingNew)
{
    auto& state = *manager.getModulationHighlightState();
    HighlightListener listener (processor.get());
    // This second instance is the other list entry; adding the first listener again must not
    // duplicate it.
    HighlightListener secondRegistration (processor.get());
    state.getListeners().add (&listener);
    EXPECT_EQ (state.getListeners().size(), 2) << "a listener joins once, however often it is added";

    EXPECT_EQ (state.getCurrentModulator(), -1);
    state.setSelectedModulator (2);
    // Selecting the modulator that is already selected and highlighted sends nothing the second
    // time.
    state.setSelectedModulator (2);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (state.getCurrentModulator(), 2);

    // Clears the highlight even though 5 is not the highlighted modulator, and this counts as a
    // notification, which with the next selection brings the total to 3.
    state.unhighlightModulator (5);
    EXPECT_EQ (state.getHighlightedModulator(), -1);
    state.setSelectedModulator (2);
    EXPECT_EQ (listener.calls, 3) << "the highlight no longer equalled 2";

    // The argument 4 does not match the highlight, which stays at 2; the argument 2 below does
    // match and clears it, while the selection survives.
    state.sanitizeModulationHighlightState (4);
    EXPECT_EQ (listener.calls, 4) << "notified even when nothing changed";
    EXPECT_EQ (state.getHighlightedModulator(), 2);
    state.sanitizeModulationHighlightState (2);
    EXPECT_EQ (state.getHighlightedModulator(), -1);
    EXPECT_EQ (state.getSelectedModulator(), 2);

    state.setSelectedModulator (3);
    // Resets only the highlight; the selection of 3 remains.
    state.resetToDefaultHighlight();
    EXPECT_EQ (state.getHighlightedModulator(), -1);
    EXPECT_EQ (state.getSelectedModulator(), 3);
}

TEST_F (ModulationUIStates, AListenerLeavesTheHighlightStateWithItsLife)
{
    auto& state = *manager.getModulationHighlightState();
    {
        HighlightListener listener (processor.get());
        EXPECT_TRUE (state.getListeners().contains (&listener));
    }
    EXPECT_EQ (state.getListeners().size(), 0);
}

TEST_F (ModulationUIStates, MatrixSelectionsClearEachOtherAndIgnoreRepeats)
{
    auto& state = *manager.getModulationMatrixState();
    MatrixListener listener;
    state.getListeners().add (&listener);

    juce::Path outline;
    outline.addEllipse (0, 0, 10, 10);
    // A modulator selection stores its bounds and outline and notifies once.
    state.setSelectedModulator (1, { 5, 5, 20, 20 }, outline);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "modulator" }));
    EXPECT_FALSE (state.getModulatorOutline().isEmpty());

    listener.calls.clear();
    // Selecting a parameter drops the modulator selection first, hence the two notifications in
    // that order, and it empties the outline. The anchor combines the control's x and width (1, 3)
    // with the bounds' y and height (20, 40).
    state.setSelectedParameter (4, { 10, 20, 30, 40 }, { 1, 2, 3, 4 });
    EXPECT_EQ (listener.calls, juce::StringArray ({ "modulator", "parameter" }));
    EXPECT_EQ (state.getSelectedModulator(), -1);
    EXPECT_EQ (state.getSelectedParameter(), 4);
    EXPECT_EQ (state.getParameterAnchor(), juce::Rectangle<float> (1, 20, 3, 40)) << "the anchor takes the control's vertical extent";
    EXPECT_TRUE (state.getModulatorOutline().isEmpty());

    listener.calls.clear();
    // The new bounds are discarded, as the later check of the stored bounds shows.
    state.setSelectedParameter (4, { 50, 50, 5, 5 }, {});
    EXPECT_TRUE (listener.calls.isEmpty()) << "same parameter, area already known";
    EXPECT_EQ (state.getSelectedBounds(), juce::Rectangle<float> (10, 20, 30, 40));

    // Clearing the selection with an empty area sets up the refresh case that follows.
    state.setSelectedParameter (-1, {}, {});
    listener.calls.clear();
    state.setSelectedParameter (-1, { 1, 1, 1, 1 }, {});
    EXPECT_EQ (listener.calls, juce::StringArray ({ "parameter" })) << "an empty stored area is always refreshed";
    EXPECT_FALSE (state.isSelectionFlagSet());
}

TEST_F (ModulationUIStates, PanelStateNeverAsksForAPanelInThisProduct)
{
    juce::StringArray posted;
    QXVMessageListener listener (processor.get());
    listener.onMessage = [&] (const QXVMessage* m) { posted.add (m->identifier); };
    listener.listenToMessage ("SHOW_MODULATOR_QUICK_VIEW");

    auto& state = *manager.getModulationPanelState();
    // A connection now exists at (0, 0), so even a pair that names a real connection posts no
    // panel request.
    manager.createModulationConnection (0, 0, false);
    for (const auto& [parameterIndex, modulatorIndex] : { std::pair { -1, 0 }, std::pair { 0, -1 }, std::pair { 0, 0 }, std::pair { 18, 3 } })
        state.openModPanelFromConnectionIfPossible (parameterIndex, modulatorIndex);

    EXPECT_TRUE (posted.isEmpty());
    EXPECT_TRUE (state.getPanelModulators().empty());
    EXPECT_EQ (state.getShownModulator(), -1);
}
