/*
 * Paints single states of bare QXVButtons, one style at a time, straight into off-screen images.
 * It then checks chosen pixels, counts of pixels near a colour, and differences between
 * renderings, which pins down each style's colours, layout and reaction to the on, over and down
 * flags without a window. makeButton builds and configures a button, paintState sets its toggle
 * state and calls only the style's paint, and runProbes drives table-driven cases through both and
 * into the pixel checks. The later tests read style members and static layout helpers directly,
 * some after changing fields such as the tab position or the look.
 */
#include "PixelCount.h"
#include "support/UiHarness.h"

#include "ui/toolkit/QXVBSQuarn_MBWidgetTab.h"
#include "ui/toolkit/QXVBSVelmora_ContentPopupRow.h"
#include "ui/toolkit/QXVBSVelmora_LeftBarNavButton.h"
#include "ui/toolkit/QXVBSVelmora_MBWidgetTab.h"
#include "ui/toolkit/QXVBSVelmora_TextAndSVGCentered.h"
#include "ui/toolkit/QXVBS_EngineTabs.h"
#include "ui/toolkit/QXVBS_FlatSVGText.h"
#include "ui/toolkit/QXVBS_NeumorphicTextAlt1.h"
#include "ui/toolkit/QXVBS_PackBrowserRow.h"
#include "ui/toolkit/QXVBS_TextOneLabelled.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVButtonStyleHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

// Pixel probes of the further button styles: each style paints one state of a bare button onto
// a green backdrop that no style uses, so "untouched" is an exact colour.
namespace
{
// Opaque green. A BACKDROP probe with tolerance 0 shows the style left that pixel looking
// untouched.
const juce::Colour BACKDROP { 0xFF00FF00 };

// The flags of one paint call: on becomes the toggle state, while over and down go straight to the
// style's paint.
struct ButtonState
{
    bool on = false, over = false, down = false;
};
// Named combinations of the three flags used by the cases.
constexpr ButtonState OFF {}, OVER { false, true, false }, ON { true, false, false }, ON_OVER { true, true, false };
// DOWN without OVER cannot come from a real press under the mouse, but it lets a style's reading
// of the down flag be probed by itself.
constexpr ButtonState DOWN { false, false, true }, ON_DOWN { true, false, true }, OVER_DOWN { false, true, true };

using Configure = std::function<void (QXVButton&)>;

// The size and style are set before configure runs, so configure can adjust or replace the
// finished style. A style that configure installs itself has not been through the button's resize,
// which the "disc pill before resize" case relies on.
std::unique_ptr<QXVButton> makeButton (QXVProcessorInterface* processor, QXVButtonStyle style, int w, int h, const juce::String& text,
                                       bool withIcon, const Configure& configure)
{
    auto button = std::make_unique<QXVButton> (processor);
    button->setSize (w, h);
    button->setButtonStyle (style);
    button->setButtonText (text);
    // A null icon.data means the style brought no icon. withIcon then supplies the bundled SVG so
    // that icon-drawing paths have something to render. Passing false keeps icon-less styles
    // icon-less, as the text-centring cases need.
    if (withIcon && button->mStyle->icon.data == nullptr)
        button->mStyle->icon.setData (BinaryData::Online_Button_Icon_svg, (size_t) BinaryData::Online_Button_Icon_svgSize);
    if (configure)
        configure (*button);
    return button;
}

// Paints without a window or peer: only the style's paint runs over the backdrop, so the button's
// own paint and any children play no part. The toggle state is set without notification, so no
// listener runs.
juce::Image paintState (QXVButton& button, ButtonState state)
{
    button.setToggleState (state.on, juce::dontSendNotification);
    // true clears the new image, and the fill below then makes every pixel BACKDROP before the
    // style draws.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (BACKDROP);
    button.mStyle->paint (g, state.over, state.down);
    return image;
}

// A pixel near a colour, or (differs) at least the tolerance away from it.
struct Pixel
{
    int x, y;
    juce::Colour colour;
    // The default of 4 allows for antialiasing and rounding; cases pass 0 where the colour must be
    // exact.
    int tolerance = 4;
    // When true, the probe passes only if the pixel is at least the tolerance away from the
    // colour. This asserts that something was drawn there without fixing what.
    bool differs = false;
};
// The number of pixels of an area near a colour lies in [least, most].
struct Count
{
    juce::Rectangle<int> area;
    juce::Colour colour;
    // least and most are inclusive. Equal bounds demand an exact count: "quarn 7" asks for all
    // 2700 pixels of its 90 by 30 image to be BACKDROP, meaning nothing was drawn.
    int tolerance, least, most;
};

struct ProbeCase
{
    const char* what;
    QXVButtonStyle style;
    int w, h;
    juce::String text;
    ButtonState state;
    std::vector<Pixel> pixels;
    std::vector<Count> counts = {};
    bool withIcon = true;
    Configure configure = {};
};

// One processor serves every case, but each case gets a fresh button. No style state carries over
// between cases, and ShadowsFollowTheLook shows that state does persist within one button.
void runProbes (const std::vector<ProbeCase>& cases)
{
    UiTestProcessor processor;
    for (const auto& c : cases)
    {
        auto button = makeButton (&processor, c.style, c.w, c.h, c.text, c.withIcon, c.configure);
        const auto image = paintState (*button, c.state);
        // Each failing probe is tagged with the case's description. A case may have only pixels,
        // only counts, or both.
        for (const auto& p : c.pixels)
            EXPECT_TRUE (p.differs ? pixelDiffers (image, p.x, p.y, p.colour, p.tolerance)
                                   : pixelNear (image, p.x, p.y, p.colour, p.tolerance))
                << c.what;
        for (const auto& k : c.counts)
        {
            const auto n = countNear (image, k.area, k.colour, k.tolerance);
            // The message carries the measured count and the expected range, which EXPECT_TRUE
            // alone would not print.
            EXPECT_TRUE (n >= k.least && n <= k.most) << c.what << ": " << n << " pixels near 0x" << k.colour.toString() << " in "
                                                      << k.area.toString() << ", expected " << k.least << " to " << k.most;
        }
    }
}

// dynamic_cast to a reference throws std::bad_cast when the button holds another style, so a
// configure aimed at the wrong style fails loudly instead of writing through a wrong pointer.
template <typename Style> Style& styleOf (QXVButton& button)
{
    return dynamic_cast<Style&> (*button.mStyle);
}

} // namespace

TEST (ButtonStyleProbes, PillsAndFlatIconStyles)
{
    // The disc's middle is compared with the midpoint of PURPS_200 and PURPS_400, with tolerance
    // 10.
    const auto purpleMid = Colors::PURPS_200.interpolatedWith (Colors::PURPS_400, 0.5f);
    // Replaces the style after the size was set, so the new style has not been resized when it
    // paints.
    const auto beforeResize = [] (QXVButton& b) { b.mStyle = std::make_unique<QXVBS_NeumorphicTextAlt1> (&b); };
    // A caption that is blank but not empty, to show that blank text is treated as no text.
    const auto spaces = juce::String ("   ");
    runProbes ({
        // A light rim shows around the purple disc only under the mouse.
        { "disc pill on",
          QXVButtonStyle::NeumorphicTextAlt1,
          80,
          24,
          {},
          ON,
          { { 6, 5, Colors::BLUE_300, 12 }, { 40, 12, purpleMid, 10 }, { 0, 0, BACKDROP, 0 } } },
        { "disc pill on, over",
          QXVButtonStyle::NeumorphicTextAlt1,
          80,
          24,
          {},
          ON_OVER,
          { { 6, 5, Colors::MONO_000, 4 }, { 40, 12, purpleMid, 10 } } },
        // Before the first resize the pill has no outline, but the disc still shows.
        { "disc pill before resize",
          QXVButtonStyle::NeumorphicTextAlt1,
          80,
          24,
          {},
          ON,
          { { 6, 5, BACKDROP, 0 }, { 40, 12, purpleMid, 10 } },
          {},
          false,
          beforeResize },
        { "icon pill on",
          QXVButtonStyle::NeumorphicSVGAlt1,
          80,
          24,
          {},
          ON,
          { { 6, 5, Colors::PURPS_200, 16 }, { 20, 12, Colors::BLUE_300.interpolatedWith (Colors::PURPS_200, 0.27f), 10 } },
          { { { 31, 7, 19, 11 }, Colors::MONO_000, 40, 10, 1000 } } },
        { "red pill on",
          QXVButtonStyle::NeumorphicTextRed,
          80,
          24,
          {},
          ON,
          { { 4, 12, Colors::RED_100, 20 }, { 76, 12, Colors::ORANGE_100, 20 } } },
        { "red pill off, over", QXVButtonStyle::NeumorphicTextRed, 80, 24, {}, OVER, { { 40, 0, Colors::RED_100, 60 } } },
        // The plate is fully transparent while off and idle; c3 is never used.
        { "plate off",
          QXVButtonStyle::FlatSVGBackplate,
          30,
          30,
          {},
          OFF,
          { { 4, 4, BACKDROP, 0 } },
          { { { 6, 10, 18, 11 }, Colors::WHITE, 8, 10, 1000 } } },
        { "plate off, over", QXVButtonStyle::FlatSVGBackplate, 30, 30, {}, OVER, { { 4, 4, Colors::MONO_800, 0 } } },
        { "plate on, over", QXVButtonStyle::FlatSVGBackplate, 30, 30, {}, ON_OVER, { { 4, 4, Colors::MONO_500, 0 } } },
        { "circle on", QXVButtonStyle::FlatSVGFill, 30, 30, {}, ON, { { 15, 4, Colors::MONO_900, 0 }, { 1, 1, BACKDROP, 0 } } },
        // A blank text counts as none: the icon centres; with text it sits at the left end.
        { "outlined, blank text",
          QXVButtonStyle::FlatStroke,
          100,
          26,
          spaces,
          OFF,
          { { 50, 0, Colors::MONO_700, 2 } },
          { { { 41, 8, 18, 11 }, Colors::MONO_100, 30, 10, 1000 }, { { 6, 8, 18, 11 }, Colors::MONO_100, 30, 0, 0 } } },
        { "outlined with text",
          QXVButtonStyle::FlatStroke,
          100,
          26,
          "Go",
          OFF,
          {},
          { { { 6, 8, 18, 11 }, Colors::MONO_100, 30, 10, 1000 } } },
        // Pressing makes it active: on colours for outline and content.
        { "outlined pressed",
          QXVButtonStyle::FlatStroke,
          100,
          26,
          {},
          OVER_DOWN,
          { { 50, 0, Colors::PURPS_100, 2 } },
          { { { 41, 8, 18, 11 }, Colors::PURPS_100, 30, 10, 1000 } } },
        { "purple icon pressed",
          QXVButtonStyle::FlatSVGPrimaryColor,
          28,
          28,
          {},
          DOWN,
          {},
          { { { 5, 9, 18, 11 }, Colors::MONO_000, 30, 10, 1000 }, { { 5, 9, 18, 11 }, Colors::PURPS_100, 30, 0, 0 } } },
        { "purple icon off",
          QXVButtonStyle::FlatSVGPrimaryColor,
          28,
          28,
          {},
          OFF,
          {},
          { { { 5, 9, 18, 11 }, Colors::PURPS_100, 30, 10, 1000 }, { { 5, 9, 18, 11 }, Colors::MONO_000, 30, 0, 0 } } },
        { "icon and text pressed",
          QXVButtonStyle::FlatSVGText,
          60,
          26,
          {},
          DOWN,
          {},
          { { { 0, 0, 60, 26 }, Colors::PURPS_200, 30, 10, 1000 } } },
    });
}

// For each style, paints the same button hovered and off, once without and once with the down
// flag. Any differing pixel at tolerance 0 means the style reads the flag, and the table says
// which styles must and which must not.
TEST (ButtonStyleProbes, PressedFlagMattersOnlyWhereTheStyleReadsIt)
{
    UiTestProcessor processor;
    struct Case
    {
        QXVButtonStyle style;
        bool pressedChangesLook;
    };
    // The styles marked false must paint identical pixels whether or not they are pressed.
    const Case cases[] = {
        { QXVButtonStyle::NeumorphicTextRed, false },  { QXVButtonStyle::NeumorphicTextAlt1, false },
        { QXVButtonStyle::NeumorphicTextAlt2, false }, { QXVButtonStyle::FlatSVGFill, false },
        { QXVButtonStyle::FlatSVGBackplate, false },   { QXVButtonStyle::NeumorphicSVGAlt1, false },
        { QXVButtonStyle::FlatSVGPrimaryColor, true }, { QXVButtonStyle::FlatSVGText, true },
        { QXVButtonStyle::FlatStroke, true },          { QXVButtonStyle::PresetBrowserTag, true },
        { QXVButtonStyle::PlenoraTab, true },          { QXVButtonStyle::PlenoraPrimary, false },
    };
    // Off and under the mouse, with and without the press (a pressed button is always under the
    // mouse); on and under the mouse the styles that read the flag mostly look active already.
    for (const auto& c : cases)
    {
        // Both text and an icon are present, so a style that changes only its caption or only its
        // icon when pressed still shows a difference.
        auto button = makeButton (&processor, c.style, 80, 26, "Go", true, {});
        const auto over = paintState (*button, OVER);
        const auto pressed = paintState (*button, OVER_DOWN);
        // The style's enum value identifies the failing case.
        EXPECT_EQ (countDifferingPixels (over, pressed, 0) > 0, c.pressedChangesLook) << (int) c.style;
    }
}

TEST (ButtonStyleProbes, TextListAndTabStyles)
{
    // The expected colour of a selected list row is the midpoint of PURPS_200 and BLUE_300, probed
    // with tolerance 10.
    const auto rowOn = Colors::PURPS_200.interpolatedWith (Colors::BLUE_300, 0.5f);
    runProbes ({
        // A press previews the state the click gives, in the emphasised colours.
        { "tag off", QXVButtonStyle::PresetBrowserTag, 70, 22, {}, OFF, { { 6, 11, Colors::MONO_200, 0 } } },
        { "tag pressed while off",
          QXVButtonStyle::PresetBrowserTag,
          70,
          22,
          "Bass",
          DOWN,
          { { 6, 11, Colors::PURPS_200, 0 } },
          { { { 0, 0, 70, 22 }, Colors::MONO_100, 20, 5, 1000 } } },
        { "tag pressed while on",
          QXVButtonStyle::PresetBrowserTag,
          70,
          22,
          "Bass",
          ON_DOWN,
          { { 6, 11, Colors::MONO_400, 0 } },
          { { { 0, 0, 70, 22 }, Colors::MONO_200, 20, 5, 1000 } } },
        // The box sits at (0, 4) whatever the height; pressing emphasises it like the mouse.
        { "check box off",
          QXVButtonStyle::CheckBox,
          120,
          40,
          {},
          OFF,
          { { 8, 12, Colors::MONO_100, 0 }, { 8, 2, BACKDROP, 0 }, { 8, 30, BACKDROP, 0 } } },
        { "check box pressed", QXVButtonStyle::CheckBox, 120, 40, {}, DOWN, { { 8, 12, Colors::MONO_300, 0 } } },
        { "check box on",
          QXVButtonStyle::CheckBox,
          120,
          40,
          {},
          ON,
          { { 2, 12, Colors::PURPS_200, 0 } },
          { { { 3, 8, 11, 11 }, Colors::MONO_000, 20, 5, 1000 } } },
        { "radio off",
          QXVButtonStyle::MiniRadioWithText,
          90,
          20,
          {},
          OFF,
          { { 4, 10, BACKDROP, 0 } },
          { { { 0, 6, 8, 8 }, Colors::MONO_000, 60, 3, 64 } } },
        { "radio on", QXVButtonStyle::MiniRadioWithText, 90, 20, {}, ON, { { 4, 10, Colors::PURPS_200, 0 } } },
        { "list row off", QXVButtonStyle::PresetBrowserRow, 180, 28, "Row", OFF, { { 3, 14, BACKDROP, 0 }, { 170, 14, BACKDROP, 0 } } },
        { "list row over", QXVButtonStyle::PresetBrowserRow, 180, 28, "Row", OVER, { { 170, 14, Colors::MONO_800, 0 } } },
        { "list row on", QXVButtonStyle::PresetBrowserRow, 180, 28, "Row", ON, { { 170, 14, rowOn, 10 } } },
        // A 2-pixel MONO_100 border when on, 1 pixel otherwise.
        { "pack card on",
          QXVButtonStyle::PackBrowserRow,
          220,
          44,
          {},
          ON,
          { { 110, 0, Colors::MONO_100, 2 }, { 110, 1, Colors::MONO_100, 2 }, { 110, 3, Colors::MONO_900, 0 } } },
        { "pack card off",
          QXVButtonStyle::PackBrowserRow,
          220,
          44,
          {},
          OFF,
          { { 110, 0, Colors::MONO_600, 2 }, { 110, 1, Colors::MONO_900, 0 } } },
        { "pack card over", QXVButtonStyle::PackBrowserRow, 220, 44, {}, OVER, { { 110, 0, Colors::PURPS_200, 2 } } },
        // Without an icon the text centres; an icon with no text sits 15 pixels left of the middle.
        { "tab without icon",
          QXVButtonStyle::EngineTabs,
          100,
          30,
          "Shift",
          OFF,
          {},
          { { { 30, 5, 40, 20 }, Colors::MONO_300, 20, 10, 1000 }, { { 0, 5, 28, 20 }, Colors::MONO_300, 20, 0, 0 } },
          false },
        { "tab icon only",
          QXVButtonStyle::EngineTabs,
          100,
          30,
          {},
          OFF,
          {},
          { { { 26, 10, 18, 11 }, Colors::MONO_300, 30, 10, 1000 }, { { 46, 5, 30, 20 }, Colors::MONO_300, 30, 0, 0 } } },
        { "tab on",
          QXVButtonStyle::EngineTabs,
          100,
          30,
          {},
          ON,
          { { 4, 15, Colors::MONO_500.interpolatedWith (Colors::MONO_700, 0.5f), 6 } },
          {},
          false },
    });
}

TEST (ButtonStyleProbes, SiblingFamilyStyles)
{
    // These configure lambdas reach the concrete style through styleOf to set fields the enum
    // alone does not choose. position and quarn each return a configure bound to one tab position.
    const auto fullLook = [] (QXVButton& b) { styleOf<QXVBSVelmora_LeftBarNavButton> (b).mSimpleLook = false; };
    const auto position = [] (int p) { return [p] (QXVButton& b) { styleOf<QXVBSVelmora_MBWidgetTab> (b).mTabPosition = p; }; };
    const auto quarn = [] (int p) { return [p] (QXVButton& b) { styleOf<QXVBSQuarn_MBWidgetTab> (b).mTabPosition = p; }; };
    // The unselected segment under the mouse must show darken(MONO_700); without hover it stays
    // MONO_700.
    const auto dimmed = QXVButtonStyleHelpers::darken (Colors::MONO_700);
    runProbes ({
        // "Display" contains "Play": the full look clips to a shape whose top-right corner is rounded.
        { "nav Display",
          QXVButtonStyle::Velmora_LeftBarNavButton,
          64,
          50,
          "Display",
          ON,
          { { 63, 0, BACKDROP, 0 }, { 63, 25, BACKDROP, 30, true } },
          {},
          false,
          fullLook },
        { "nav Settings",
          QXVButtonStyle::Velmora_LeftBarNavButton,
          64,
          50,
          "Settings",
          ON,
          { { 63, 0, BACKDROP, 30, true } },
          {},
          false,
          fullLook },
        { "nav live stream",
          QXVButtonStyle::Velmora_LeftBarNavButton,
          64,
          50,
          "live STREAM",
          OFF,
          { { 32, 49, Colors::MONO_600, 4 } },
          {},
          false,
          fullLook },
        { "nav Settings line",
          QXVButtonStyle::Velmora_LeftBarNavButton,
          64,
          50,
          "Settings",
          OFF,
          { { 32, 49, Colors::MONO_600, 30, true } },
          {},
          false,
          fullLook },
        { "nav simple look on",
          QXVButtonStyle::Velmora_LeftBarNavButton,
          64,
          50,
          {},
          ON,
          { { 2, 25, Colors::PURPS_200, 0 }, { 63, 0, BACKDROP, 0 } },
          {},
          false },
        // The tag-choice pill is 124 by 30 at the top left whatever the button's size.
        { "tag choice",
          QXVButtonStyle::Velmora_TagChoicePresetPopup,
          200,
          50,
          {},
          ON,
          { { 60, 15, Colors::MONO_900, 0 }, { 130, 15, BACKDROP, 0 }, { 60, 40, BACKDROP, 0 } } },
        { "left tab off", QXVButtonStyle::Velmora_DistortionTabLeft, 70, 28, {}, OFF, { { 40, 14, Colors::PURPS_200, 0 } }, {}, false },
        { "left tab off, over",
          QXVButtonStyle::Velmora_DistortionTabLeft,
          70,
          28,
          {},
          OVER,
          { { 40, 14, Colors::MONO_400, 0 } },
          {},
          false },
        { "left tab on, over",
          QXVButtonStyle::Velmora_DistortionTabLeft,
          70,
          28,
          {},
          ON_OVER,
          { { 40, 14, Colors::PURPS_200, 0 } },
          {},
          false },
        { "right tab off, over",
          QXVButtonStyle::Velmora_DistortionTabRight,
          70,
          28,
          {},
          OVER,
          { { 30, 14, Colors::MONO_900, 0 } },
          {},
          false },
        { "right tab on", QXVButtonStyle::Velmora_DistortionTabRight, 70, 28, {}, ON, { { 30, 14, Colors::PURPS_200, 0 } }, {}, false },
        // Position 3 or more: no shape, just the bottom line from x = 0.
        { "band tab 3 on",
          QXVButtonStyle::Velmora_MBWidgetTab,
          80,
          28,
          {},
          ON,
          { { 40, 5, BACKDROP, 0 }, { 0, 27, Colors::MONO_600, 0 }, { 40, 27, Colors::MONO_600, 0 } },
          {},
          false,
          position (3) },
        { "band tab 1 on",
          QXVButtonStyle::Velmora_MBWidgetTab,
          80,
          28,
          {},
          ON,
          { { 40, 5, Colors::PURPS_300, 0 }, { 79, 5, Colors::MONO_600, 2 } },
          {},
          false,
          position (1) },
        // Hovering darkens only the segment that is not selected.
        { "local selected, over",
          QXVButtonStyle::Velmora_OnlineOfflineButton,
          212,
          22,
          {},
          OVER,
          { { 15, 11, Colors::PURPS_200, 2 }, { 200, 11, dimmed, 2 } } },
        { "local selected", QXVButtonStyle::Velmora_OnlineOfflineButton, 212, 22, {}, OFF, { { 200, 11, Colors::MONO_700, 2 } } },
        { "cloud selected, over",
          QXVButtonStyle::Velmora_OnlineOfflineButton,
          212,
          22,
          {},
          ON_OVER,
          { { 15, 11, dimmed, 2 }, { 200, 11, Colors::PURPS_200, 2 } } },
        { "power idle", QXVButtonStyle::Velmora_InstrumentPowerButton, 90, 22, {}, ON, { { 85, 18, BACKDROP, 0 } } },
        { "power over",
          QXVButtonStyle::Velmora_InstrumentPowerButton,
          90,
          22,
          {},
          OVER,
          { { 85, 18, Colors::MONO_700, 20 }, { 0, 0, BACKDROP, 0 } } },
        { "popup row off", QXVButtonStyle::Velmora_ContentPopupRow, 180, 26, {}, OFF, { { 170, 13, BACKDROP, 0 } } },
        { "popup row off, over",
          QXVButtonStyle::Velmora_ContentPopupRow,
          180,
          26,
          {},
          OVER,
          { { 170, 13, Colors::MONO_800, 0 }, { 0, 13, Colors::MONO_700, 0 } } },
        { "popup row on", QXVButtonStyle::Velmora_ContentPopupRow, 180, 26, {}, ON, { { 170, 13, Colors::MONO_700, 0 } } },
        // The Quarn tab fills at alpha 0xBF when on and hovered; past position 6 it draws only its caption.
        { "quarn on, over",
          QXVButtonStyle::Quarn_MBWidgetTab,
          90,
          30,
          {},
          ON_OVER,
          { { 45, 15, BACKDROP.interpolatedWith (Colors::PURPS_200, 191.0f / 255.0f), 3 } },
          {},
          false,
          quarn (1) },
        { "quarn on", QXVButtonStyle::Quarn_MBWidgetTab, 90, 30, {}, ON, { { 45, 15, Colors::PURPS_200, 0 } }, {}, false, quarn (1) },
        { "quarn 7",
          QXVButtonStyle::Quarn_MBWidgetTab,
          90,
          30,
          {},
          ON_OVER,
          {},
          { { { 0, 0, 90, 30 }, BACKDROP, 0, 2700, 2700 } },
          true,
          quarn (7) },
        { "quarn 0 icon",
          QXVButtonStyle::Quarn_MBWidgetTab,
          90,
          30,
          "Hidden",
          OFF,
          {},
          { { { 36, 11, 18, 11 }, Colors::MONO_100, 30, 10, 1000 }, { { 0, 0, 30, 30 }, BACKDROP, 0, 900, 900 } },
          true,
          quarn (0) },
        // Plenora: a transparent idle tab, active while pressed; no plate behind the text style.
        { "mono tab off", QXVButtonStyle::PlenoraTab, 90, 26, {}, OFF, { { 3, 13, BACKDROP, 0 } } },
        { "mono tab off, over",
          QXVButtonStyle::PlenoraTab,
          90,
          26,
          {},
          OVER,
          { { 3, 13, BACKDROP.overlaidWith (juce::Colour (0x4C272727)), 2 } } },
        { "mono tab pressed", QXVButtonStyle::PlenoraTab, 90, 26, {}, DOWN, { { 3, 13, juce::Colour (0xFF272727), 0 } } },
        { "mono text", QXVButtonStyle::PlenoraText, 90, 26, "Reset", ON_OVER, { { 3, 3, BACKDROP, 0 }, { 88, 24, BACKDROP, 0 } } },
        { "mono primary blank",
          QXVButtonStyle::PlenoraPrimary,
          110,
          28,
          "   ",
          OFF,
          { { 3, 14, juce::Colour (0xFF494949), 0 } },
          { { { 46, 9, 18, 11 }, juce::Colour (0xFFD9D9D9), 30, 10, 1000 }, { { 5, 9, 20, 11 }, juce::Colour (0xFFD9D9D9), 30, 0, 0 } } },
        { "mono primary with text",
          QXVButtonStyle::PlenoraPrimary,
          110,
          28,
          "Go",
          OFF,
          {},
          { { { 7, 9, 18, 11 }, juce::Colour (0xFFD9D9D9), 30, 10, 1000 } } },
    });
}

// Checks which shadows each look switches on, and that state painted once persists on the same
// button.
TEST (ButtonStyleProbes, ShadowsFollowTheLook)
{
    UiTestProcessor processor;
    auto nav = makeButton (&processor, QXVButtonStyle::Velmora_LeftBarNavButton, 64, 50, "Home", false, {});
    auto& style = styleOf<QXVBSVelmora_LeftBarNavButton> (*nav);
    EXPECT_TRUE (style.mSimpleLook);
    // A null cached image means the component buffers nothing, so every repaint reruns the style's
    // paint.
    EXPECT_EQ (nav->getCachedComponentImage(), nullptr) << "painted afresh on every repaint";
    // The nav button's shadow visibility is checked after painting each state: on, on again after
    // the look changes, then off.
    paintState (*nav, ON);
    EXPECT_FALSE (style.shadow->isShadowVisible()) << "the simple look keeps its drop shadow off";
    EXPECT_TRUE (style.mIndicatorShadows.mLastPath.isEmpty()) << "and draws no inner shadow";

    style.mSimpleLook = false;
    paintState (*nav, ON);
    EXPECT_TRUE (style.shadow->isShadowVisible());
    EXPECT_EQ (style.shadow->getShadowMode(), 24);
    EXPECT_EQ (style.mIndicatorShadows.getShadowMode(), 25);
    // The inner shadow's last path must equal the indicator built for the button's height of 50,
    // so the shadow follows the indicator itself.
    EXPECT_EQ (style.mIndicatorShadows.mLastPath, QXVBSVelmora_LeftBarNavButton::makeIndicator (50));
    paintState (*nav, OFF);
    EXPECT_FALSE (style.shadow->isShadowVisible());

    // The icon pill's icon stays MONO_000 after the button was on once.
    auto pill = makeButton (&processor, QXVButtonStyle::NeumorphicSVGAlt1, 56, 26, {}, true, {});
    // Read before any paint. After one ON paint and one OFF paint the colour is MONO_000, so the
    // ON paint leaves its colour behind and the OFF paint does not restore the earlier one.
    const auto before = pill->mStyle->icon.colour;
    paintState (*pill, ON);
    paintState (*pill, OFF);
    EXPECT_NE (before, Colors::MONO_000);
    EXPECT_EQ (pill->mStyle->icon.colour, Colors::MONO_000);

    struct ShadowCase
    {
        QXVButtonStyle style;
        bool visible;
        int preset;
    };
    // These buttons are never painted, so the checks cover the shadow each style sets up when it
    // is attached: size 80 by 26, no icon.
    for (auto c :
         { ShadowCase { QXVButtonStyle::NeumorphicTextRed, true, 10 }, ShadowCase { QXVButtonStyle::NeumorphicTextAlt1, true, 15 },
           ShadowCase { QXVButtonStyle::NeumorphicTextAlt2, true, 12 }, ShadowCase { QXVButtonStyle::NeumorphicSVGAlt1, true, 15 },
           ShadowCase { QXVButtonStyle::PackBrowserRow, true, 19 }, ShadowCase { QXVButtonStyle::Velmora_CurveCursorModeButton, true, 19 },
           ShadowCase { QXVButtonStyle::Velmora_OnlineOfflineButton, false, 10 }, ShadowCase { QXVButtonStyle::FlatStroke, false, 10 } })
    {
        auto button = makeButton (&processor, c.style, 80, 26, {}, false, {});
        EXPECT_EQ (button->mStyle->shadow->isShadowVisible(), c.visible) << (int) c.style;
        EXPECT_EQ (button->mStyle->shadow->getShadowMode(), c.preset) << (int) c.style;
    }
}

TEST (ButtonStyleProbes, CaptionsAndLayouts)
{
    UiTestProcessor processor;

    // The three mono styles show their captions in capitals whatever the case of the text.
    for (auto style : { QXVButtonStyle::PlenoraTab, QXVButtonStyle::PlenoraText, QXVButtonStyle::PlenoraPrimary })
    {
        auto mixed = makeButton (&processor, style, 90, 26, "Mixed", false, {});
        auto upper = makeButton (&processor, style, 90, 26, "MIXED", false, {});
        // Identical pixels for "Mixed" and "MIXED" show the caption is drawn in capitals.
        EXPECT_EQ (countDifferingPixels (paintState (*mixed, ON), paintState (*upper, ON), 0), 0) << (int) style;
        auto other = makeButton (&processor, style, 90, 26, "Other", false, {});
        // Guards the check above: a style that drew no caption at all would also give identical
        // pixels.
        EXPECT_GT (countDifferingPixels (paintState (*mixed, ON), paintState (*other, ON), 0), 0) << (int) style;
    }

    // An empty label still puts the two spaces before the text.
    auto labelled = makeButton (&processor, QXVButtonStyle::TextOneLabelled, 100, 24, "Wide", false, {});
    paintState (*labelled, OFF);
    // The attributed text is built during paint, so it is read after one. With no label it is two
    // spaces followed by the caption.
    EXPECT_EQ (styleOf<QXVBS_TextOneLabelled> (*labelled).mAttributedText.getText(), "  Wide");
    labelled->mStyle->setLabel ("Mode", Colors::PURPS_200);
    paintState (*labelled, OFF);
    // The label is joined with the same two spaces, and attribute 0 carries the label's colour.
    EXPECT_EQ (styleOf<QXVBS_TextOneLabelled> (*labelled).mAttributedText.getText(), "Mode  Wide");
    EXPECT_EQ (styleOf<QXVBS_TextOneLabelled> (*labelled).mAttributedText.getAttribute (0).colour, Colors::PURPS_200);

    EXPECT_EQ (QXVBS_PackBrowserRow::getDisplayName ("cx orbit pack"), "CX Orbit Pack");

    // Icon-and-text group: a 20-pixel icon, gap 6 and 30 pixels of text in 100 pixels.
    auto flat = makeButton (&processor, QXVButtonStyle::FlatSVGText, 100, 26, {}, false, {});
    auto& group = styleOf<QXVBS_FlatSVGText> (*flat);
    // The group is 20 + 6 + 30 = 56 wide, leaving 44 of the 100 pixels. Centred gives 5 + 22 = 27,
    // right gives 5 + 44 = 49, and left or a justification of 0 gives just the offset of 5.
    group.mIconWidth = 20;
    group.mOffsetX = 5;
    struct GroupCase
    {
        int justification;
        float groupX;
    };
    for (auto c : { GroupCase { juce::Justification::centred, 27.0f }, GroupCase { juce::Justification::right, 49.0f },
                    GroupCase { juce::Justification::left, 5.0f }, GroupCase { 0, 5.0f } })
    {
        group.mJustification = c.justification;
        const auto placed = group.placeGroup (100, group.getIconWidth(), 30.0f);
        EXPECT_FLOAT_EQ (placed.groupX, c.groupX) << c.justification;
        // The icon centre is always half the icon, 10, past the group's start.
        EXPECT_FLOAT_EQ (placed.iconCentreX, c.groupX + 10.0f);
        // The text always starts 26, the icon plus the gap, past the group's start.
        EXPECT_FLOAT_EQ (placed.textX, c.groupX + 26.0f);
    }

    // Side by side, an empty caption still reserves the gap; stacked, caption below the icon.
    auto centred = makeButton (&processor, QXVButtonStyle::Velmora_TextAndSVGCentered, 100, 30, {}, false, {});
    auto& both = styleOf<QXVBSVelmora_TextAndSVGCentered> (*centred);
    // With a zero-width caption the icon centre still sits 3.5 left of the middle, because the gap
    // stays reserved.
    EXPECT_FLOAT_EQ (both.place (100, 30, 0.0f, 17.0f).iconCentre.x, 50.0f - 3.5f);
    EXPECT_EQ (both.place (100, 30, 30.4f, 17.0f).captionArea, juce::Rectangle<int> (46, 0, 31, 30));
    both.mStacked = true;
    // At height 41 the icon is centred in the top 20 rows (y 10) and the caption takes the next 20
    // rows from y 20, so the last row is left over.
    const auto stacked = both.place (100, 41, 30.0f, 17.0f);
    EXPECT_EQ (stacked.captionArea, juce::Rectangle<int> (0, 20, 100, 20));
    EXPECT_EQ (stacked.iconCentre, juce::Point<float> (50.0f, 10.0f));

    EXPECT_EQ (QXVBSVelmora_ContentPopupRow::getCaptionArea (true, 200, 30), juce::Rectangle<int> (25, 0, 155, 30));
    EXPECT_EQ (QXVBSVelmora_ContentPopupRow::getCaptionArea (false, 200, 30), juce::Rectangle<int> (7, 0, 174, 30));
    EXPECT_FLOAT_EQ (QXVBS_EngineTabs::getTextStart (100, 30.0f), 40.0f);
    // A negative text width does not push the start past the tab: -400 gives 100, the tab's width.
    EXPECT_FLOAT_EQ (QXVBS_EngineTabs::getTextStart (100, -400.0f), 100.0f);

    // Quarn insets by position; compact drops them and moves the icon box 2 pixels further left.
    struct InsetCase
    {
        int position;
        bool compact;
        int width, inset;
    };
    // The inset is 25 at position 4 and 10 at positions 5 and 6, 0 at the other positions and
    // whenever compact. At width 20, position 4 gives 20 instead of 25, so the inset never exceeds
    // the width.
    for (auto c : { InsetCase { 4, false, 100, 25 }, InsetCase { 5, false, 100, 10 }, InsetCase { 6, false, 100, 10 },
                    InsetCase { 1, false, 100, 0 }, InsetCase { 9, false, 100, 0 }, InsetCase { 4, true, 100, 0 },
                    InsetCase { 6, true, 100, 0 }, InsetCase { 4, false, 20, 20 } })
        EXPECT_EQ (QXVBSQuarn_MBWidgetTab::getTextInset (c.position, c.compact, c.width), c.inset) << c.position << c.compact << c.width;
    auto quarnButton = makeButton (&processor, QXVButtonStyle::Quarn_MBWidgetTab, 100, 30, {}, false, {});
    auto& quarn = styleOf<QXVBSQuarn_MBWidgetTab> (*quarnButton);
    quarn.mTabPosition = 4;
    // At position 4 the box starts at 62 - 20 - 23 = 19. Compact moves it to 50 - 20 - 25 = 5,
    // keeping the same 20 by 22 size at y 4.
    EXPECT_EQ (quarn.getIconBox (100, 30, 40.0f), juce::Rectangle<float> (62.0f - 20.0f - 23.0f, 4.0f, 20.0f, 22.0f));
    quarn.mCompact = true;
    EXPECT_EQ (quarn.getIconBox (100, 30, 40.0f), juce::Rectangle<float> (50.0f - 20.0f - 25.0f, 4.0f, 20.0f, 22.0f));

    // Tall tab shapes show only their one rounded corner; positions past the strip have none.
    EXPECT_TRUE (QXVBSQuarn_MBWidgetTab::makeShape (7, 100, 30, 24.0f).isEmpty());
    // At position 4 the bottom-left point of a 100 by 30 shape is outside and the bottom-right
    // inside, so the one rounded corner is at the bottom left.
    EXPECT_FALSE (QXVBSQuarn_MBWidgetTab::makeShape (4, 100, 30, 24.0f).contains (1.0f, 29.0f));
    EXPECT_TRUE (QXVBSQuarn_MBWidgetTab::makeShape (4, 100, 30, 24.0f).contains (99.0f, 29.0f));
    // Position 3 gives an empty shape for this style as well, which matches the "band tab 3 on"
    // probe that expects no shape and only the bottom line.
    EXPECT_TRUE (QXVBSVelmora_MBWidgetTab::makeShape (3, 100, 30).isEmpty());
}

TEST (ButtonStyleProbes, VerticalPillReadsUpwards)
{
    UiTestProcessor processor;
    // An "L" turned a quarter anticlockwise: its stem lies at the bottom and its foot rises on
    // the right, so the ink of the top rows lies right of the middle.
    auto button = makeButton (&processor, QXVButtonStyle::VerticalPill, 30, 60, "L", false, {});
    const auto image = paintState (*button, OFF);
    juce::Rectangle<int> ink;
    juce::Array<juce::Point<int>> points;
    // Collects every pixel near MONO_100 within a 2-pixel margin and builds their bounding box.
    // The mean x of the points in the box's top third is then compared with the box's centre.
    for (int y = 2; y < 58; ++y)
        for (int x = 2; x < 28; ++x)
            if (colourDistance (image.getPixelAt (x, y), Colors::MONO_100) < 60)
            {
                points.add ({ x, y });
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
            }
    ASSERT_GT (points.size(), 5);
    float topX = 0.0f;
    int topCount = 0;
    for (auto p : points)
        if (p.y < ink.getY() + ink.getHeight() / 3)
        {
            topX += (float) p.x;
            ++topCount;
        }
    ASSERT_GT (topCount, 0);
    // The 1-pixel margin keeps a glyph whose top ink is centred, give or take rounding, from
    // passing.
    EXPECT_GT (topX / (float) topCount, (float) ink.getCentreX() + 1.0f) << ink.toString();
    // A box wider than tall shows the letter was turned at all; the top-third check above shows
    // which way.
    EXPECT_GT (ink.getWidth(), ink.getHeight()) << "the stem of the L lies across the pill";
}
