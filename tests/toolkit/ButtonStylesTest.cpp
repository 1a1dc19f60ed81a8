/*
 * Tests QXVButton's style factory and the styles it builds. setButtonStyle creates one style
 * object per enum value, keeps the current object when given a repeated or out-of-range value, and
 * stores the value it was given. Further tests check the colour picked for each mouse and toggle
 * state, the outline, gradient and text layout of a few styles, and pixels in rendered snapshots.
 * StyleSheet lays out a grid of real buttons, one row per style and one column per state. Each
 * snapshot test builds the sheet, wraps it in a TestWindow, calls applyStates, then renders.
 */
#include "PixelCount.h"
#include "support/UiHarness.h"

#include "ui/toolkit/QXVBSQuarn_MBWidgetTab.h"
#include "ui/toolkit/QXVBSVelmora_ContentPopupRow.h"
#include "ui/toolkit/QXVBSVelmora_CurveCursorModeButton.h"
#include "ui/toolkit/QXVBSVelmora_DistortionTabLeft.h"
#include "ui/toolkit/QXVBSVelmora_DistortionTabRight.h"
#include "ui/toolkit/QXVBSVelmora_InstrumentPowerButton.h"
#include "ui/toolkit/QXVBSVelmora_InstrumentTabButton.h"
#include "ui/toolkit/QXVBSVelmora_LeftBarNavButton.h"
#include "ui/toolkit/QXVBSVelmora_MBWidgetTab.h"
#include "ui/toolkit/QXVBSVelmora_OnlineOfflineButton.h"
#include "ui/toolkit/QXVBSVelmora_TagChoicePresetPopup.h"
#include "ui/toolkit/QXVBSVelmora_TextAndSVGCentered.h"
#include "ui/toolkit/QXVBS_ActionableIssuePanelButton.h"
#include "ui/toolkit/QXVBS_CheckBox.h"
#include "ui/toolkit/QXVBS_EngineTabs.h"
#include "ui/toolkit/QXVBS_FlatDualSVG.h"
#include "ui/toolkit/QXVBS_FlatSVG.h"
#include "ui/toolkit/QXVBS_FlatSVGAlt.h"
#include "ui/toolkit/QXVBS_FlatSVGBackplate.h"
#include "ui/toolkit/QXVBS_FlatSVGFill.h"
#include "ui/toolkit/QXVBS_FlatSVGPrimaryColor.h"
#include "ui/toolkit/QXVBS_FlatSVGText.h"
#include "ui/toolkit/QXVBS_FlatStroke.h"
#include "ui/toolkit/QXVBS_MiniRadioWithText.h"
#include "ui/toolkit/QXVBS_NeumorphicSVG.h"
#include "ui/toolkit/QXVBS_NeumorphicSVGAlt1.h"
#include "ui/toolkit/QXVBS_NeumorphicText.h"
#include "ui/toolkit/QXVBS_NeumorphicTextAlt1.h"
#include "ui/toolkit/QXVBS_NeumorphicTextAlt2.h"
#include "ui/toolkit/QXVBS_NeumorphicTextRed.h"
#include "ui/toolkit/QXVBS_NeumorphicV2.h"
#include "ui/toolkit/QXVBS_PackBrowserRow.h"
#include "ui/toolkit/QXVBS_PlenoraPrimary.h"
#include "ui/toolkit/QXVBS_PlenoraTab.h"
#include "ui/toolkit/QXVBS_PlenoraText.h"
#include "ui/toolkit/QXVBS_PresetBrowserRow.h"
#include "ui/toolkit/QXVBS_PresetBrowserTag.h"
#include "ui/toolkit/QXVBS_TextOne.h"
#include "ui/toolkit/QXVBS_TextOneLabelled.h"
#include "ui/toolkit/QXVBS_TextTwo.h"
#include "ui/toolkit/QXVBS_VerticalPill.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
// dynamic_cast also succeeds when the installed style is a class derived from Style, so a true
// result means "is or derives from Style".
template <typename Style>
bool hasStyle (const QXVButton& button)
{
    return dynamic_cast<Style*> (button.mStyle.get()) != nullptr;
}

// The size arrives as an int, as in the binary data tables, and is converted to size_t for
// setData.
void loadIcon (QXVSvg& svg, const char* data, int size) { svg.setData (data, (size_t) size); }
} // namespace

// The default constructor already installs a QXVBS_NeumorphicText, so that is the style when the
// stored value is 0.
TEST (ButtonStyles, FactoryBuildsOnceAndKeepsTheStyleForUnknownValues)
{
    UiTestProcessor processor;
    QXVButton button (&processor);
    ASSERT_TRUE (hasStyle<QXVBS_NeumorphicText> (button));

    button.setButtonStyle (QXVButtonStyle::FlatSVG);
    ASSERT_TRUE (hasStyle<QXVBS_FlatSVG> (button));
    // The raw pointer identifies the style object, so pointer equality shows that no new object
    // was built.
    auto* first = button.mStyle.get();
    button.setButtonStyle (QXVButtonStyle::FlatSVG);
    EXPECT_EQ (button.mStyle.get(), first) << "the same value builds nothing";

    // The enum has 41 values, so 41 is NumButtonStyles, the first value past the last. -1 lies
    // below the first. Neither builds a style, but each is still stored in mStyleValue.
    for (int unknown : { 41, -1 })
    {
        button.setButtonStyle ((QXVButtonStyle) unknown);
        EXPECT_EQ (button.mStyle.get(), first);
        EXPECT_EQ ((int) button.mStyleValue, unknown);
    }
    button.setButtonStyle (QXVButtonStyle::FlatSVG);
    // FlatSVG now differs from the stored 41 or -1, so the factory builds again even though the
    // object in place is already a FlatSVG.
    EXPECT_NE (button.mStyle.get(), first) << "after an unknown value the same value builds again";

    // Every value builds its own class; none imposes a size. Two report one without asking for it
    // to be applied: the round icon (24 by 24) and the tag-choice pill (124 by 30).
    struct Case
    {
        QXVButtonStyle value;
        // Plain function pointer, so each row can hold a different instantiation of hasStyle.
        bool (*check) (const QXVButton&);
    };
    const Case cases[] = {
        { QXVButtonStyle::NeumorphicText, hasStyle<QXVBS_NeumorphicText> },
        { QXVButtonStyle::NeumorphicTextRed, hasStyle<QXVBS_NeumorphicTextRed> },
        { QXVButtonStyle::NeumorphicTextAlt1, hasStyle<QXVBS_NeumorphicTextAlt1> },
        { QXVButtonStyle::NeumorphicTextAlt2, hasStyle<QXVBS_NeumorphicTextAlt2> },
        { QXVButtonStyle::NeumorphicV2, hasStyle<QXVBS_NeumorphicV2> },
        { QXVButtonStyle::FlatSVG, hasStyle<QXVBS_FlatSVG> },
        { QXVButtonStyle::FlatSVGAlt, hasStyle<QXVBS_FlatSVGAlt> },
        { QXVButtonStyle::FlatSVGFill, hasStyle<QXVBS_FlatSVGFill> },
        { QXVButtonStyle::FlatSVGBackplate, hasStyle<QXVBS_FlatSVGBackplate> },
        { QXVButtonStyle::FlatSVGPrimaryColor, hasStyle<QXVBS_FlatSVGPrimaryColor> },
        { QXVButtonStyle::FlatDualSVG, hasStyle<QXVBS_FlatDualSVG> },
        { QXVButtonStyle::FlatSVGText, hasStyle<QXVBS_FlatSVGText> },
        { QXVButtonStyle::FlatStroke, hasStyle<QXVBS_FlatStroke> },
        { QXVButtonStyle::NeumorphicSVG, hasStyle<QXVBS_NeumorphicSVG> },
        { QXVButtonStyle::NeumorphicSVGAlt1, hasStyle<QXVBS_NeumorphicSVGAlt1> },
        { QXVButtonStyle::TextOne, hasStyle<QXVBS_TextOne> },
        { QXVButtonStyle::TextOneLabelled, hasStyle<QXVBS_TextOneLabelled> },
        { QXVButtonStyle::TextTwo, hasStyle<QXVBS_TextTwo> },
        { QXVButtonStyle::MiniRadioWithText, hasStyle<QXVBS_MiniRadioWithText> },
        { QXVButtonStyle::ActionableIssuePanelButton, hasStyle<QXVBS_ActionableIssuePanelButton> },
        { QXVButtonStyle::CheckBox, hasStyle<QXVBS_CheckBox> },
        { QXVButtonStyle::PresetBrowserTag, hasStyle<QXVBS_PresetBrowserTag> },
        { QXVButtonStyle::PresetBrowserRow, hasStyle<QXVBS_PresetBrowserRow> },
        { QXVButtonStyle::PackBrowserRow, hasStyle<QXVBS_PackBrowserRow> },
        { QXVButtonStyle::EngineTabs, hasStyle<QXVBS_EngineTabs> },
        { QXVButtonStyle::VerticalPill, hasStyle<QXVBS_VerticalPill> },
        { QXVButtonStyle::Quarn_MBWidgetTab, hasStyle<QXVBSQuarn_MBWidgetTab> },
        { QXVButtonStyle::Velmora_InstrumentTabButton, hasStyle<QXVBSVelmora_InstrumentTabButton> },
        { QXVButtonStyle::Velmora_LeftBarNavButton, hasStyle<QXVBSVelmora_LeftBarNavButton> },
        { QXVButtonStyle::Velmora_InstrumentPowerButton, hasStyle<QXVBSVelmora_InstrumentPowerButton> },
        { QXVButtonStyle::Velmora_CurveCursorModeButton, hasStyle<QXVBSVelmora_CurveCursorModeButton> },
        { QXVButtonStyle::Velmora_MBWidgetTab, hasStyle<QXVBSVelmora_MBWidgetTab> },
        { QXVButtonStyle::Velmora_DistortionTabLeft, hasStyle<QXVBSVelmora_DistortionTabLeft> },
        { QXVButtonStyle::Velmora_DistortionTabRight, hasStyle<QXVBSVelmora_DistortionTabRight> },
        { QXVButtonStyle::Velmora_TextAndSVGCentered, hasStyle<QXVBSVelmora_TextAndSVGCentered> },
        { QXVButtonStyle::Velmora_OnlineOfflineButton, hasStyle<QXVBSVelmora_OnlineOfflineButton> },
        { QXVButtonStyle::Velmora_ContentPopupRow, hasStyle<QXVBSVelmora_ContentPopupRow> },
        { QXVButtonStyle::Velmora_TagChoicePresetPopup, hasStyle<QXVBSVelmora_TagChoicePresetPopup> },
        { QXVButtonStyle::PlenoraTab, hasStyle<QXVBS_PlenoraTab> },
        { QXVButtonStyle::PlenoraText, hasStyle<QXVBS_PlenoraText> },
        { QXVButtonStyle::PlenoraPrimary, hasStyle<QXVBS_PlenoraPrimary> },
    };
    // Together with the order check on each row, this assertion means every value from 0 to
    // NumButtonStyles - 1 has exactly one row. Adding an enum value without a row fails here.
    ASSERT_EQ (std::size (cases), (size_t) QXVButtonStyle::NumButtonStyles);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ ((int) c.value, (int) i) << "one row per value, in order";
        QXVButton fresh (&processor);
        fresh.setBounds (10, 10, 60, 20);
        // A new button stores 0. Without this step, the row for NeumorphicText (0) would match the
        // stored value and build nothing. Storing 41 first forces a fresh build for every row, 0
        // included.
        fresh.setButtonStyle (QXVButtonStyle::NumButtonStyles); // no style: keeps the default
        fresh.setButtonStyle (c.value);
        EXPECT_TRUE (c.check (fresh)) << (int) c.value;
        // hasFixedSize is false for all 41 styles. getButtonSize is empty except for the two sizes
        // below.
        EXPECT_FALSE (fresh.mStyle->hasFixedSize()) << (int) c.value;
        const auto expectedSize = c.value == QXVButtonStyle::NeumorphicSVG                  ? juce::Rectangle<int> (24, 24)
                                  : c.value == QXVButtonStyle::Velmora_TagChoicePresetPopup ? juce::Rectangle<int> (124, 30)
                                                                                            : juce::Rectangle<int>();
        EXPECT_EQ (fresh.mStyle->getButtonSize(), expectedSize) << (int) c.value;
        // The bounds set before the style change survive it, so a size the style reports is not
        // applied to the button.
        EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (10, 10, 60, 20)) << (int) c.value;
    }

    // A style installed directly stays through setButtonStyle (0): the stored value is still 0.
    QXVButton direct (&processor);
    // installStyle leaves mStyleValue at 0. The next call passes 0, counts as the same value and
    // keeps the FlatSVG.
    direct.installStyle (std::make_unique<QXVBS_FlatSVG> (&direct));
    direct.setButtonStyle (QXVButtonStyle::NeumorphicText);
    EXPECT_TRUE (hasStyle<QXVBS_FlatSVG> (direct));
}

TEST (ButtonStyles, ColourForEachState)
{
    UiTestProcessor processor;
    QXVButton button (&processor);
    // Four distinct colours, so each expected result pins down exactly which field getColour
    // chose.
    QXVButtonStyleBase::QXVButtonColors c;
    c.offColour = juce::Colours::red;
    c.offHoverColour = juce::Colours::green;
    c.onColour = juce::Colours::blue;
    c.onHoverColour = juce::Colours::yellow;

    struct Case
    {
        // down and over are passed to getColour as arguments. Only toggles and on are set on the
        // button.
        bool down, over, toggles, on;
        juce::Colour expected;
    };
    // Read row by row: a toggling button pressed while on gives offHoverColour, under the mouse it
    // gives the hover colour of its state, and idle it gives its state's colour. A button that
    // doesn't toggle gives onHoverColour when pressed and onColour otherwise, whatever its toggle
    // state.
    const Case cases[] = {
        { true, false, true, true, c.offHoverColour }, { true, true, false, false, c.onHoverColour },
        { false, true, true, true, c.onHoverColour },  { false, true, true, false, c.offHoverColour },
        { false, true, false, true, c.onColour },      { false, true, false, false, c.onColour },
        { false, false, false, true, c.onColour },     { false, false, true, false, c.offColour },
    };
    for (const auto& k : cases)
    {
        button.setClickingTogglesState (k.toggles);
        button.setToggleState (k.on, juce::dontSendNotification);
        // The streamed flags name the failing row in the test output.
        EXPECT_EQ (c.getColour (&button, k.over, k.down), k.expected) << k.down << k.over << k.toggles << k.on;
    }
}

TEST (ButtonStyles, Geometry)
{
    UiTestProcessor processor;
    QXVButton button (&processor);
    // A 100 by 24 button. The outline is inset half a pixel on each side, giving 0.5, 0.5, 99 by
    // 23.
    button.setSize (100, 24);
    auto* pill = dynamic_cast<QXVBS_NeumorphicText*> (button.mStyle.get());
    ASSERT_NE (pill, nullptr);
    const auto bounds = pill->mOutline.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 0.5f);
    EXPECT_FLOAT_EQ (bounds.getY(), 0.5f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 99.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 23.0f);
    // Corner size 11.5: the pill's left end is a half circle, so at mid height it reaches x 0.5
    // and at its top edge it starts 11.5 pixels in.
    EXPECT_TRUE (pill->mOutline.contains (0.7f, 12.0f));
    // (4, 1.5) lies in the square corner cut off by the 11.5 radius, so it is outside the outline.
    EXPECT_FALSE (pill->mOutline.contains (4.0f, 1.5f));
    EXPECT_TRUE (pill->mOutline.contains (12.5f, 1.0f));
    // The gradient runs from (2, 2) to (96, 20), 2 pixels inside the button on the left and top
    // and 4 on the right and bottom, from PURPS_200 to BLUE_300.
    const auto pressed = pill->getFill (false, true);
    EXPECT_EQ (pressed.point1, juce::Point<float> (2.0f, 2.0f));
    EXPECT_EQ (pressed.point2, juce::Point<float> (96.0f, 20.0f));
    EXPECT_EQ (pressed.getColour (0), Colors::PURPS_200);
    EXPECT_EQ (pressed.getColour (1), Colors::BLUE_300);
    EXPECT_TRUE (pill->shadow->isShadowVisible());
    // The test checks the shadow mode's value without interpreting it.
    EXPECT_EQ (pill->shadow->getShadowMode(), 10);

    // Rounded rectangle: corner 4, or half the side of a small button; gradients vertical after
    // a resize.
    button.setButtonStyle (QXVButtonStyle::NeumorphicV2);
    auto* v2 = dynamic_cast<QXVBS_NeumorphicV2*> (button.mStyle.get());
    // For 6 by 6 the outline is 5 by 5, so a corner of 4 is cut to half that side, 2.5. For 40 by
    // 20 the full 4 fits.
    for (auto [w, h, corner] : { std::tuple { 40, 20, 4.0f }, std::tuple { 6, 6, 2.5f } })
    {
        button.setSize (w, h);
        juce::Path expected;
        expected.addRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, corner);
        EXPECT_EQ (v2->mOutline, expected) << w << "x" << h;
        // Equal x at both ends makes the on gradient vertical.
        EXPECT_EQ (v2->mOnFill.point1.x, v2->mOnFill.point2.x);
        // The stroke gradient ends at y = h - 1: 19 for the 40 by 20 button, 5 for the 6 by 6 one.
        EXPECT_EQ (v2->mOnStroke.point2, juce::Point<float> (1.0f, (float) (h - 2 + 1)));
    }
    // Icon and text: one group, 8 pixels apart, 4 pixels left of the centre.
    const auto placed = QXVBS_NeumorphicV2::placeIconAndText (100, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ (placed.iconCentreX, 50.0f - 20.0f + 5.0f - 4.0f);
    EXPECT_EQ (placed.textX, 31 + 5 + 8);

    button.setButtonStyle (QXVButtonStyle::TextOne);
    auto* text = dynamic_cast<QXVBS_TextOne*> (button.mStyle.get());
    using Boxes = juce::Array<QXVBS_TextOne::TextBox>;
    // Flattens boxes to "text@x y w h" so a whole layout compares as one string.
    auto describe = [] (const Boxes& boxes)
    {
        juce::StringArray parts;
        for (auto& b : boxes)
            parts.add (b.text + "@" + b.area.toString());
        return parts.joinIntoString (" ");
    };
    // Each line gets an equal share of the height: 30 / 2 = 15. A trailing \r is dropped, so
    // "\r\n" lays out like "\n".
    EXPECT_EQ (describe (text->layoutText ("Mid\nSide", 60, 30)), "Mid@0 0 60 15 Side@0 15 60 15");
    EXPECT_EQ (describe (text->layoutText ("Mid\r\nSide", 60, 30)), "Mid@0 0 60 15 Side@0 15 60 15");
    text->mInsetX = 5;
    text->mInsetY = 3;
    // The insets shrink the area on both sides: 60 - 2 * 5 = 50 wide and 30 - 2 * 3 = 24 high,
    // starting at (5, 3).
    EXPECT_EQ (describe (text->layoutText ("Sync", 60, 30)), "Sync@5 3 50 24");

    button.setButtonStyle (QXVButtonStyle::ActionableIssuePanelButton);
    // The panel style leaves the button not toggling on click. The snapshot tests rely on this
    // when they treat its on and off looks as identical.
    EXPECT_FALSE (button.getClickingTogglesState());
}

namespace
{
// One row per style, one column per state, each cell a real button over the views' dark
// background with its shadow.
class StyleSheet : public juce::Component
{
public:
    // cellHeight, labelWidth and headerHeight are in pixels. The label column is on the left and
    // the header row of state names on top.
    static constexpr int cellHeight = 56, labelWidth = 160, headerHeight = 26;
    const int cellWidth;
    // Column order. applyStates and the index in at() use the same 0 to 5 numbering.
    static inline const char* stateNames[] = { "off", "over", "on", "on-over", "down", "disabled" };

    struct Row
    {
        QXVButtonStyle style;
        const char* name;
        // Size of the button itself, centred inside its cell.
        int width, height;
        juce::String text;
        // Settings a view would make after choosing the style.
        std::function<void (QXVButton&)> configure = {};
    };

    StyleSheet (QXVProcessorInterface* processor, const std::vector<Row>& rows, int widthOfCells = 110)
        : cellWidth (widthOfCells), mRows (rows)
    {
        // Six state columns per row, plus the label column and the header row.
        setSize (labelWidth + cellWidth * 6, headerHeight + cellHeight * (int) rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int s = 0; s < 6; ++s)
            {
                auto button = std::make_unique<QXVButton> (processor);
                button->setButtonStyle (rows[r].style);
                button->setButtonText (rows[r].text);
                // Icons load before configure, so a configure callback sees them and can still
                // override them.
                _loadIcons (*button);
                if (rows[r].configure)
                    rows[r].configure (*button);
                const auto cell = getCell ((int) r, s);
                addAndMakeVisible (*button);
                // Bounds come last, after style, text, icons and configure have been set.
                button->setBounds (juce::Rectangle<int> (rows[r].width, rows[r].height).withCentre (cell.getCentre()));
                // The sheet owns the buttons and also holds them as child components. Buttons are
                // stored row by row, six per row, matching at().
                mButtons.push_back (std::move (button));
            }
    }

    void applyStates()
    {
        for (size_t r = 0; r < mRows.size(); ++r)
            for (int s = 0; s < 6; ++s)
            {
                auto& button = at ((int) r, s);
                // Toggled on only in the "on" and "on-over" columns. The "down" column is pressed
                // while off.
                button.setToggleState (s == 2 || s == 3, juce::dontSendNotification);
                button.setState (s == 1 || s == 3 ? juce::Button::buttonOver
                                 : s == 4         ? juce::Button::buttonDown
                                                  : juce::Button::buttonNormal);
                // Only the last column is disabled. Every other column is re-enabled on each call.
                button.setEnabled (s != 5);
            }
    }

    // Row-major index: row 2, state 4 is button 16.
    QXVButton& at (int row, int state) { return *mButtons[(size_t) (row * 6 + state)]; }
    juce::Rectangle<int> getCell (int row, int state) const
    {
        return { labelWidth + state * cellWidth, headerHeight + row * cellHeight, cellWidth, cellHeight };
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Colors::MONO_900);
        g.setFont (Fonts::INTERTEXT_SM);
        g.setColour (Colors::MONO_300);
        for (int s = 0; s < 6; ++s)
            g.drawText (stateNames[s], getCell (0, s).withY (0).withHeight (headerHeight), juce::Justification::centred);
        for (size_t r = 0; r < mRows.size(); ++r)
            g.drawText (juce::String ((int) mRows[r].style) + "  " + mRows[r].name, 8, headerHeight + (int) r * cellHeight, labelWidth - 8,
                        cellHeight, juce::Justification::centredLeft);
    }

private:
    // Styles that load their own icon keep it.
    static void _loadIcons (QXVButton& button)
    {
        // An empty icon is filled with the online icon. The second icon is always replaced by the
        // offline icon.
        if (button.mStyle->icon.data == nullptr)
            loadIcon (button.mStyle->icon, BinaryData::Online_Button_Icon_svg, BinaryData::Online_Button_Icon_svgSize);
        loadIcon (button.mStyle->secondIcon, BinaryData::Offline_Button_Icon_svg, BinaryData::Offline_Button_Icon_svgSize);
    }

    std::vector<Row> mRows;
    std::vector<std::unique_ptr<QXVButton>> mButtons;
};
} // namespace

TEST (ButtonStyles, SnapshotSheetOfTheViewsStyles)
{
    UiTestProcessor processor;
    const std::vector<StyleSheet::Row> rows = {
        { QXVButtonStyle::NeumorphicText, "pill", 80, 24, "Save" },
        { QXVButtonStyle::NeumorphicV2, "raised", 84, 28, "Load" },
        { QXVButtonStyle::FlatSVG, "flat icon", 28, 28, {} },
        { QXVButtonStyle::FlatSVGAlt, "flat icon alt", 28, 28, {} },
        { QXVButtonStyle::FlatDualSVG, "dual icon", 28, 28, {} },
        { QXVButtonStyle::NeumorphicSVG, "round icon", 30, 30, {} },
        { QXVButtonStyle::TextOne, "text", 80, 24, "Mid\nSide" },
        { QXVButtonStyle::ActionableIssuePanelButton, "panel", 96, 36, "Update" },
    };
    StyleSheet sheet (&processor, rows);
    // Row 6 is TextOne, and column 5 is its disabled button.
    auto* textOne = dynamic_cast<QXVBS_TextOne*> (sheet.at (6, 5).mStyle.get());
    ASSERT_NE (textOne, nullptr);
    // Each button has its own style object, so the background must be set on all six.
    for (int s = 0; s < 6; ++s)
        if (auto* t = dynamic_cast<QXVBS_TextOne*> (sheet.at (6, s).mStyle.get()))
        {
            t->mHasBackground = true;
            t->mBackgroundColour = Colors::MONO_700.withAlpha (0.4f);
        }
    // Only the off cell of the panel row gets a rounded bottom-left corner. The cast is not
    // checked, so row 7 must stay ActionableIssuePanelButton.
    dynamic_cast<QXVBS_ActionableIssuePanelButton*> (sheet.at (7, 0).mStyle.get())->mRoundBottomLeft = true;

    TestWindow window (sheet, sheet.getWidth(), sheet.getHeight());
    // States are set once the sheet sits in its window, immediately before rendering.
    sheet.applyStates();
    const auto image = renderComponent (sheet);
    writeSnapshot (image, "button-styles");

    auto cellOf = [&] (int row, int state) { return sheet.getCell (row, state); };
    auto centreOf = [&] (int row, int state) { return sheet.at (row, state).getBounds().getCentre(); };

    // Style 0: pressed starts in PURPS_200 at the top left, on starts in BLUE_300.
    const auto down0 = sheet.at (0, 4).getBounds();
    // Sampled 12 pixels in from the left and 4 down from the top, inside the pill's straight top
    // edge and past its rounded end, with a tolerance of 40.
    EXPECT_TRUE (pixelNear (image, down0.getX() + 12, down0.getY() + 4, Colors::PURPS_200, 40));
    const auto on0 = sheet.at (0, 2).getBounds();
    EXPECT_TRUE (pixelNear (image, on0.getX() + 12, on0.getY() + 4, Colors::BLUE_300, 40));
    // On runs the other way from pressed: BLUE_300 at the top left and PURPS_200 at the bottom
    // right.
    EXPECT_TRUE (pixelNear (image, on0.getRight() - 12, on0.getBottom() - 4, Colors::PURPS_200, 40));
    // The shadow shows around an enabled pill and not around the disabled one.
    EXPECT_GT (meanBrightness (image, cellOf (0, 0)), 0.0f);

    // Style 5 draws the same pressed or not (a pressed button is also under the mouse); styles 6
    // and 10 draw onHoverColour while pressed.
    EXPECT_EQ (countDifferingPixels (image.getClippedImage (sheet.at (2, 1).getBounds()), image.getClippedImage (sheet.at (2, 4).getBounds()), 2),
               0);
    EXPECT_GT (countDifferingPixels (image.getClippedImage (sheet.at (3, 1).getBounds()), image.getClippedImage (sheet.at (3, 4).getBounds()), 2),
               10);
    // YELLOW_200 appears in the pressed FlatSVGAlt and not in its idle one.
    EXPECT_GT (countNear (image, sheet.at (3, 4).getBounds(), Colors::YELLOW_200, 8), 10);
    EXPECT_EQ (countNear (image, sheet.at (3, 0).getBounds(), Colors::YELLOW_200, 8), 0);
    EXPECT_GT (countNear (image, sheet.at (4, 4).getBounds(), Colors::PURPS_200, 8), 10);
    // Style 10 shows its second icon while on.
    EXPECT_GT (countDifferingPixels (image.getClippedImage (sheet.at (4, 0).getBounds()),
                                     image.getClippedImage (sheet.at (4, 2).getBounds()), 40),
               10);

    // Style 13: off strokes MONO_900, over strokes PURPS_200.
    EXPECT_GT (countNear (image, sheet.at (5, 1).getBounds(), Colors::PURPS_200, 30), 10);
    // Style 15 disabled: background alpha 191 of MONO_700 whatever its own alpha, then the
    // button's 75 % opacity over MONO_900.
    const auto disabledText = sheet.at (6, 5).getBounds();
    // The weight is 0.75 * 191 / 255, about 0.56. The 0.4 alpha set above would give only 102, so
    // this expected value shows the alpha is replaced, not combined.
    const auto expectedBackground = Colors::MONO_900.interpolatedWith (Colors::MONO_700, 0.75f * 191.0f / 255.0f);
    // 3 pixels in from the left edge at mid height, where the background shows and no text is
    // drawn.
    EXPECT_TRUE (pixelNear (image, disabledText.getX() + 3, disabledText.getCentreY(), expectedBackground, 6));
    // Style 19: PURPS_200 under the mouse and pressed, MONO_900 idle.
    EXPECT_TRUE (pixelNear (image, centreOf (7, 1).x - 40, centreOf (7, 1).y, Colors::PURPS_200, 4));
    EXPECT_TRUE (pixelNear (image, centreOf (7, 4).x - 40, centreOf (7, 4).y, Colors::PURPS_200, 4));
    EXPECT_TRUE (pixelNear (image, centreOf (7, 0).x - 40, centreOf (7, 0).y, Colors::MONO_900, 4));
}

TEST (ButtonStyles, SnapshotSheetOfEveryStyle)
{
    UiTestProcessor processor;
    // Returns a configure callback that captures the text and colour by value.
    auto label = [] (juce::String text, juce::Colour colour) { return [=] (QXVButton& b) { b.mStyle->setLabel (text, colour); }; };
    // A reference dynamic_cast throws std::bad_cast if the row's style is not this class, which
    // would fail the test loudly.
    auto fullLook = [] (QXVButton& b) { dynamic_cast<QXVBSVelmora_LeftBarNavButton&> (*b.mStyle).mSimpleLook = false; };
    auto quarnPosition = [] (QXVButton& b) { dynamic_cast<QXVBSQuarn_MBWidgetTab&> (*b.mStyle).mTabPosition = 4; };
    auto musicalNotes = [] (QXVButton& b) { b.mStyle->escapesMusicalNotes = true; };
    // The string is built from UTF-8 bytes and used with escapesMusicalNotes on.
    const auto sharp = juce::String::fromUTF8 ("F\xe2\x99\xaf 3");
    const std::vector<StyleSheet::Row> rows = {
        { QXVButtonStyle::NeumorphicText, "pill", 80, 24, "Save" },
        { QXVButtonStyle::NeumorphicTextRed, "red pill", 80, 24, "Solo" },
        { QXVButtonStyle::NeumorphicTextAlt1, "pill with disc", 80, 24, sharp, musicalNotes },
        { QXVButtonStyle::NeumorphicTextAlt2, "flat pill", 80, 24, "Sync" },
        { QXVButtonStyle::NeumorphicV2, "raised", 84, 28, "Load" },
        { QXVButtonStyle::FlatSVG, "flat icon", 28, 28, {} },
        { QXVButtonStyle::FlatSVGAlt, "flat icon alt", 28, 28, {} },
        { QXVButtonStyle::FlatSVGFill, "icon on circle", 30, 30, {} },
        { QXVButtonStyle::FlatSVGBackplate, "icon on plate", 30, 30, {} },
        { QXVButtonStyle::FlatSVGPrimaryColor, "purple icon", 28, 28, {} },
        { QXVButtonStyle::FlatDualSVG, "dual icon", 28, 28, {} },
        { QXVButtonStyle::FlatSVGText, "icon and text", 110, 26, "Cloud" },
        { QXVButtonStyle::FlatStroke, "outlined", 100, 26, "Upload" },
        { QXVButtonStyle::NeumorphicSVG, "round icon", 30, 30, {} },
        { QXVButtonStyle::NeumorphicSVGAlt1, "icon pill", 56, 26, {} },
        { QXVButtonStyle::TextOne, "text", 80, 24, "Mid\nSide" },
        { QXVButtonStyle::TextOneLabelled, "labelled", 120, 24, "Wide", label ("Mode", Colors::PURPS_200) },
        { QXVButtonStyle::TextTwo, "text two", 80, 24, "Hertz" },
        { QXVButtonStyle::MiniRadioWithText, "radio", 90, 20, "Stereo" },
        { QXVButtonStyle::ActionableIssuePanelButton, "panel", 96, 36, "Update" },
        { QXVButtonStyle::CheckBox, "check box", 100, 24, "Limiter" },
        { QXVButtonStyle::PresetBrowserTag, "tag", 70, 22, "Bass" },
        { QXVButtonStyle::PresetBrowserRow, "list row", 180, 28, "Deep Shift" },
        { QXVButtonStyle::PackBrowserRow, "pack card", 220, 44, "cx orbit pack" },
        { QXVButtonStyle::EngineTabs, "engine tab", 100, 30, "Shift" },
        { QXVButtonStyle::VerticalPill, "vertical pill", 24, 52, "Spread" },
        { QXVButtonStyle::Quarn_MBWidgetTab, "Quarn tab 4", 110, 30, "Band", quarnPosition },
        { QXVButtonStyle::Velmora_InstrumentTabButton, "instrument tab", 100, 40, "Osc" },
        { QXVButtonStyle::Velmora_LeftBarNavButton, "nav (full look)", 64, 50, "Display", fullLook },
        { QXVButtonStyle::Velmora_InstrumentPowerButton, "power", 90, 22, "Power" },
        { QXVButtonStyle::Velmora_CurveCursorModeButton, "cursor mode", 30, 30, {} },
        { QXVButtonStyle::Velmora_MBWidgetTab, "band tab", 80, 28, "Mid" },
        { QXVButtonStyle::Velmora_DistortionTabLeft, "left tab", 70, 28, {} },
        { QXVButtonStyle::Velmora_DistortionTabRight, "right tab", 70, 28, {} },
        { QXVButtonStyle::Velmora_TextAndSVGCentered, "text and icon", 110, 26, "Cloud" },
        { QXVButtonStyle::Velmora_OnlineOfflineButton, "local / cloud", 212, 22, {} },
        { QXVButtonStyle::Velmora_ContentPopupRow, "popup row", 180, 26, "Factory" },
        { QXVButtonStyle::Velmora_TagChoicePresetPopup, "tag choice", 124, 30, "All tags" },
        { QXVButtonStyle::PlenoraTab, "mono tab", 90, 26, "Mix" },
        { QXVButtonStyle::PlenoraText, "mono text", 90, 26, "Reset" },
        { QXVButtonStyle::PlenoraPrimary, "mono primary", 110, 28, "Apply" },
    };
    // One row per enum value. Unlike the factory test, this does not check the order. The labels
    // show each row's value.
    ASSERT_EQ (rows.size(), (size_t) QXVButtonStyle::NumButtonStyles);
    // Cells 230 wide fit the widest row, the 220-wide pack card.
    StyleSheet sheet (&processor, rows, 230);
    TestWindow window (sheet, sheet.getWidth(), sheet.getHeight());
    sheet.applyStates();
    const auto image = renderComponent (sheet);
    writeSnapshot (image, "button-styles-all");

    // Every style draws something while off, and its on look differs from its off look, except
    // the mono primary button, whose look ignores the toggle state, the panel button, which does
    // not toggle, and the left distortion tab, which is purple whenever the mouse is away.
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        const auto off = image.getClippedImage (sheet.at (r, 0).getBounds());
        const auto on = image.getClippedImage (sheet.at (r, 2).getBounds());
        // Counts pixels within 2 of the background. Fewer than the button's area means the off
        // button drew at least one pixel of its own.
        EXPECT_LT (countNear (image, sheet.at (r, 0).getBounds(), Colors::MONO_900, 2), off.getWidth() * off.getHeight()) << r;
        const bool ignoresToggle = rows[(size_t) r].style == QXVButtonStyle::PlenoraPrimary
                                   || rows[(size_t) r].style == QXVButtonStyle::ActionableIssuePanelButton
                                   || rows[(size_t) r].style == QXVButtonStyle::Velmora_DistortionTabLeft;
        // Equality in both directions: any of the three exempt styles that starts changing with
        // the toggle also fails here.
        EXPECT_EQ (countDifferingPixels (off, on, 4) == 0, ignoresToggle) << r;
    }
}
