// Every control of the effect panel says what it is: knobs through their name labels, text
// buttons through their own names, and the controls that show a state or an icon through a
// caption in the backplate artwork, worded like the title of their tooltip. Probed on the whole
// window at 100 % and 200 %.

#include "EffectViewEditor.h"
#include "support/UiHarness.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVParameterLabel.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/controls/QXVValueReadoutSlider.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVComponentShadow.h"
#include "ui/toolkit/QXVDropdown.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVCoreEffectLfoPanel.h"
#include "ui/views/QXVEffectPanelBackplate.h"

#include <utility>

using namespace orbitone::test;

namespace
{
struct Caption
{
    juce::String text;
    juce::Component* control;
    // Where the artwork draws the caption, in the panel's layout pixels.
    juce::Rectangle<float> area;
};

// The first line of the tooltip of a control or of the widget inside it.
juce::String tooltipTitle (juce::Component& control)
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&control); client != nullptr && client->getTooltip().isNotEmpty())
        return client->getTooltip().upToFirstOccurrenceOf ("\n", false, false);
    for (auto* child : control.getChildren())
        if (auto title = tooltipTitle (*child); title.isNotEmpty())
            return title;
    return {};
}

bool isControl (juce::Component& c)
{
    return dynamic_cast<QXVButton*> (&c) != nullptr || dynamic_cast<QXVThreeStateButton*> (&c) != nullptr
           || dynamic_cast<QXVDropdown*> (&c) != nullptr || dynamic_cast<QXVValueReadoutSlider*> (&c) != nullptr
           || dynamic_cast<QXVKnobContainer*> (&c) != nullptr;
}

// The controls under a component, not looking inside a control or into the preset bar.
void collectControls (juce::Component& parent, juce::Component* presetBar, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (child == presetBar || ! child->isVisible())
            continue;
        if (isControl (*child))
            found.push_back (child);
        else
            collectControls (*child, presetBar, found);
    }
}

// The captions of the bottom strip's two icon buttons, at the buttons' right.
const juce::Rectangle<float> inputSendCaption { 170, 406, 18, 18 };
const juce::Rectangle<float> limiterCaption { 696, 406, 28, 18 };

// Pixels of the caption colour in an area of a picture taken at a scale.
int captionPixels (const juce::Image& picture, juce::Rectangle<float> area, float scale)
{
    const auto box = (area * scale).getSmallestIntegerContainer();
    int count = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (colourDistance (picture.getPixelAt (x, y), QXVInterfaceDefines::Colors::MONO_300) < 48)
                ++count;
    return count;
}
} // namespace

TEST (ControlCaptions, EveryControlSaysWhatItIsAtBothScales)
{
    EffectViewEditor plugin;
    auto& v = plugin.view();
    auto& lfo = *v.mLfoPanel;
    const auto inPanel = [&v] (juce::Component& c) { return v.getLocalArea (&c, c.getLocalBounds()); };

    const std::vector<Caption> captions {
        { "Modulation Bypass", lfo.mBypassButton.get(), { 41, 42, 72, 10 } },
        { "Stereo Randomize", lfo.mStereoRandomButton.get(), { 79, 323, 38, 18 } },
        { "Shift Style", v.mShiftModeDropdown.get(), { 674, 62, 40, 10 } },
        { "Stereo Mode", v.mStereoModeButton.get(), { 670, 135, 48, 10 } },
        { "FM Source", v.mFMSourceDropdown.get(), { 218, 211, 40, 10 } },
        { "Frequency Range", v.mFrequencyMappingDropdown.get(), { 317, 210, 66, 10 } },
        { "Soft Sync", v.mSoftSyncButton.get(), { 446, 218, 36, 10 } },
        { "Stereo Width", v.mStereoReadout.get(), { 439, 275, 50, 10 } },
        { "Cross Feedback", v.mCrossFeedbackButton.get(), { 607, 320, 34, 18 } },
    };
    // Text buttons and readouts that show their own name (a word of their tooltip's title).
    const std::vector<std::pair<juce::Component*, juce::String>> named {
        { lfo.mRateSyncButton.get(), "Sync" }, { lfo.mShapeSnapButton.get(), "Snap" }, { v.mDelaySyncButton.get(), "Sync" },
        { v.mFilterFrequencyReadout.get(), "Freq" }, { v.mFilterWidthReadout.get(), "Width" },
    };
    // The invert arrows in the shift display's letter column: the column is too narrow for the
    // title, so an upright-reading "Invert" sits beside each arrow, inside the (otherwise bare)
    // button, and the channel letter at the column's end names the rest ("L" or "M", "R" or "S").
    const std::vector<Caption> columnCaptions {
        { "Invert", v.mInvertLeftButton.get(), { 200, 86, 9, 23 } },
        { "Invert", v.mInvertRightButton.get(), { 200, 121, 9, 23 } },
    };
    // The bottom strip's icon buttons, each captioned on two lines at its right; the send button's
    // caption keeps the leading words of its title, as the strip is only 33 pixels high.
    const std::vector<Caption> stripCaptions {
        { "Input Send", &v.getInputSendButton(), inputSendCaption },
        { "Soft Clip Limiter", &v.getLimiterButton(), limiterCaption },
    };

    std::vector<juce::Component*> controls;
    collectControls (v, v.getPresetBar(), controls);
    EXPECT_GE (controls.size(), 30u);
    for (auto* control : controls)
    {
        const auto title = tooltipTitle (*control);
        SCOPED_TRACE (title.toStdString());
        if (auto* knob = dynamic_cast<QXVKnobContainer*> (control))
        {
            EXPECT_TRUE (knob->mNameLabel->isVisible());
            EXPECT_TRUE (knob->mNameLabel->getText().isNotEmpty()) << "a knob shows its name under it";
            continue;
        }
        const auto caption = std::find_if (captions.begin(), captions.end(), [control] (const Caption& c) { return c.control == control; });
        const auto self = std::find_if (named.begin(), named.end(), [control] (const auto& n) { return n.first == control; });
        const auto column = std::find_if (columnCaptions.begin(), columnCaptions.end(), [control] (const Caption& c) { return c.control == control; });
        const auto strip = std::find_if (stripCaptions.begin(), stripCaptions.end(), [control] (const Caption& c) { return c.control == control; });
        if (caption != captions.end())
            EXPECT_EQ (caption->text, title) << "the caption is worded like the tooltip's title";
        else if (column != columnCaptions.end())
            EXPECT_TRUE (title.startsWith (column->text + " ")) << "the caption begins the tooltip's title";
        else if (strip != stripCaptions.end())
            EXPECT_TRUE (title == strip->text || title.startsWith (strip->text + " ")) << "the caption is the tooltip's title or begins it";
        else if (self != named.end())
            EXPECT_TRUE (title.containsIgnoreCase (self->second)) << self->second;
        else
            ADD_FAILURE() << "a control without a caption";
    }

    // Each caption lies next to its control, clear of it, and shows in the picture at both scales.
    auto besideTheirControls = captions;
    besideTheirControls.insert (besideTheirControls.end(), stripCaptions.begin(), stripCaptions.end());
    for (const auto& caption : besideTheirControls)
    {
        SCOPED_TRACE (caption.text.toStdString());
        const auto control = inPanel (*caption.control).toFloat();
        EXPECT_FALSE (control.intersects (caption.area)) << "the control would hide its caption";
        EXPECT_LT (control.getConstrainedPoint (caption.area.getCentre()).getDistanceFrom (caption.area.getCentre()), 45.0f) << "the caption sits by its control";
    }

    // A column caption lies inside its button, clear of the arrow the button draws, which would
    // hide it, and of the other button.
    for (const auto& caption : columnCaptions)
    {
        SCOPED_TRACE (caption.text.toStdString());
        auto& button = *caption.control;
        EXPECT_TRUE (inPanel (button).toFloat().contains (caption.area));
        const auto drawn = renderComponent (button);
        const auto inButton = (caption.area - inPanel (button).getPosition().toFloat()).getSmallestIntegerContainer();
        int covered = 0;
        for (int y = inButton.getY(); y < inButton.getBottom(); ++y)
            for (int x = inButton.getX(); x < inButton.getRight(); ++x)
                covered += drawn.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (covered, 0) << "the button draws nothing over its caption";
    }

    // The strip is crowded: a strip caption also keeps clear of the strip's other parts (of what a
    // gain or dry/wet control draws, as their containers are partly empty) and of the resize corner.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> stripParts;
    for (auto* child : v.getChildren())
    {
        if (! child->isVisible() || child == &v.getBackplate() || dynamic_cast<QXVComponentShadow*> (child) != nullptr
            || inPanel (*child).getBottom() <= 398)
            continue;
        if (auto* knob = dynamic_cast<QXVKnobContainer*> (child))
        {
            stripParts.emplace_back (knob->mNameLabel->getText() + " slider", inPanel (knob->mKnob));
            stripParts.emplace_back (knob->mNameLabel->getText() + " label", inPanel (*knob->mNameLabel));
        }
        else
        {
            stripParts.emplace_back (tooltipTitle (*child).isNotEmpty() ? tooltipTitle (*child) : juce::String ("meter"), inPanel (*child));
        }
    }
    for (auto* child : plugin.editor().getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            stripParts.emplace_back ("resize corner", v.getLocalArea (&plugin.editor(), child->getBoundsInParent()));
    EXPECT_GE (stripParts.size(), 10u) << "the strip's parts and the corner";
    for (const auto& caption : stripCaptions)
        for (const auto& [name, area] : stripParts)
            EXPECT_FALSE (area.toFloat().intersects (caption.area)) << caption.text << " over " << name;

    auto probed = captions;
    probed.insert (probed.end(), columnCaptions.begin(), columnCaptions.end());
    probed.insert (probed.end(), stripCaptions.begin(), stripCaptions.end());
    for (const float scale : { 1.0f, 2.0f })
    {
        if (scale != 1.0f)
        {
            plugin.settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, (double) scale);
            plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
            pumpMessages (300);
        }
        const auto picture = renderComponent (plugin.editor());
        ASSERT_EQ (picture.getWidth(), juce::roundToInt (746 * scale));
        writeSnapshot (picture, "captions-" + juce::String (juce::roundToInt (scale * 100)));
        const auto plate = renderComponent (v.getBackplate(), scale);
        for (const auto& caption : probed)
        {
            const auto minimum = juce::roundToInt ((float) (caption.text.length() * 2) * scale * scale);
            EXPECT_GE (captionPixels (picture, caption.area, scale), minimum) << caption.text << " at " << scale * 100 << " %";
            EXPECT_GE (captionPixels (plate, caption.area, scale), minimum) << caption.text << " in the artwork at " << scale * 100 << " %";
        }
    }
}

// The strip's icon buttons lie where the artwork draws them, left of their captions: a click through
// the window on the plate just left of each caption reaches the button and steps its property. Also
// at 50 %, where the resize corner (18 window pixels) covers the strip's last 36 layout pixels.
TEST (ControlCaptions, TheStripButtonsAnswerClicksBesideTheirCaptions)
{
    EffectViewEditor plugin;
    struct Beside
    {
        const char* property;
        juce::Rectangle<float> caption;
    };
    const Beside buttons[] { { "InputSendMode", inputSendCaption }, { "OutputLimiterMode", limiterCaption } };
    for (const float scale : { 1.0f, 2.0f, 0.5f })
    {
        plugin.settings().setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, (double) scale);
        plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
        pumpMessages (100);
        ASSERT_EQ (plugin.editor().getWidth(), juce::roundToInt (746 * scale));
        for (const auto& button : buttons)
        {
            SCOPED_TRACE (juce::String (button.property) + " at " + juce::String (scale * 100) + " %");
            const int before = plugin.property (button.property);
            const juce::Point<float> besideCaption { button.caption.getX() - 12.0f, button.caption.getCentreY() };
            plugin.host.mouse().click (plugin.editor(), besideCaption * scale);
            pumpMessages (20);
            EXPECT_NE ((int) plugin.property (button.property), before) << "the click stepped the property";
        }
    }
}

// Frequency standing still in the synced mapping reads "0", not a length of bars.
TEST (ControlCaptions, SyncedFrequencyAtZeroReadsZero)
{
    EffectViewEditor plugin;
    plugin.setProperty ("FrequencyCurrentMapping", 3);
    auto& frequency = plugin.parameter (QXVOrbitoneNodeDefines::Frequency);
    ASSERT_EQ (frequency.getCurrentMappingIndex(), 3);
    frequency.setValueNotifyingHost (0.5f);
    pumpMessages (50);
    auto& label = *plugin.view().mFrequencyKnob->mNameLabel;
    label.update (QXVParameterLabel::Value, -1, 1.0f);
    EXPECT_EQ (label.getText(), "0");
    EXPECT_EQ (frequency.getText (0.5f, 100), "0");
    EXPECT_EQ (frequency.getValueForText ("0"), 0.5f) << "the shown text reads back";
}
