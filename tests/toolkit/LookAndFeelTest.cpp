/*
 * Checks QXVLookAndFeel on its arithmetic and its pixels. Covered are popup item sizes, section
 * header titles, tick shapes, the mapping of Inter styles to the embedded typeface, tooltip
 * placement and wrapping, a real popup menu shown and captured on the desktop, scroll bar and
 * tooltip painting, and the contrast of menu texts. The popup menu test installs the look-and-feel
 * as JUCE's global default and moves the real pointer, and it clears the default again at its end.
 * The other tests draw straight through a local instance.
 */
#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

TEST (LookAndFeel, PopupItemSizes)
{
    QXVLookAndFeel lookAndFeel;
    struct Case
    {
        juce::String text;
        bool separator;
        int standardHeight;
        int width, height;
    };
    const auto font = lookAndFeel.getPopupMenuFont();
    // A standard height of 21 caps the font at 21 / 1.3, about 16.15 px. If the menu font were 18
    // px high, a combo item would be (int) (16.15 * 1.5) = 24 px high instead of 27.
    const auto limited = font.withHeight (21.0f / 1.3f);
    // The expected width is the ceiling of the string's width plus the item height once on each
    // side.
    const auto expectWidth = [] (const juce::Font& f, const juce::String& t, int h) { return (int) std::ceil (f.getStringWidthFloat (t)) + 2 * h; };
    // Plain items are 1.5 times the font height and headers 1.25 times, both truncated. A header
    // is measured on its title without the "HEADER_" prefix.
    const int itemHeight = (int) (font.getHeight() * 1.5f), headerHeight = (int) (font.getHeight() * 1.25f);
    const int comboItemHeight = (int) (juce::jmin (font.getHeight(), 21.0f / 1.3f) * 1.5f);
    // Separators are 50 wide. Their height follows the cases: 10 when standardHeight is 0, 2 for
    // 21 and 3 for 35.
    const Case cases[] = {
        { {}, true, 0, 50, 10 },
        { {}, true, 21, 50, 2 },
        { {}, true, 35, 50, 3 },
        { "Reset", false, 0, expectWidth (font, "Reset", itemHeight), itemHeight },
        { "HEADER_Presets", false, 0, expectWidth (font, "Presets", headerHeight), headerHeight },
        { "Reset", false, 21, expectWidth (font.getHeight() > limited.getHeight() ? limited : font, "Reset", comboItemHeight), comboItemHeight },
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.text << " " << c.standardHeight;
        EXPECT_EQ (h, c.height) << c.text << " " << c.standardHeight;
    }
}

TEST (LookAndFeel, HeaderTitleTickAndTypeface)
{
    // The prefix is matched regardless of case and removed only at the start. Text without the
    // prefix gives an empty title.
    EXPECT_EQ (QXVLookAndFeel::getSectionHeaderTitle ("HEADER_Presets"), "Presets");
    EXPECT_EQ (QXVLookAndFeel::getSectionHeaderTitle ("header_Mixed HEADER_x"), "Mixed HEADER_x");
    EXPECT_EQ (QXVLookAndFeel::getSectionHeaderTitle ("Presets"), "");

    QXVLookAndFeel lookAndFeel;
    // A size of 0 still yields a 10 by 10 shape.
    EXPECT_EQ (lookAndFeel.getTickShape (0.0f).getBounds(), juce::Rectangle<float> (0, 0, 10, 10));
    const auto tick = lookAndFeel.getTickShape (6.0f);
    EXPECT_NEAR (tick.getBounds().getWidth(), 6.0f, 1e-4f);
    EXPECT_NEAR (tick.getBounds().getHeight(), 6.0f, 1e-4f);
    EXPECT_TRUE (tick.contains (3.0f, 3.0f));
    // The point 0.3 px in from the bounding box's corner lies outside, so the shape must be round.
    EXPECT_FALSE (tick.contains (0.3f, 0.3f)) << "a dot, not a square";

    const auto embedded = Fonts::INTER_SEMIBOLD.get();
    // Each of these Inter styles resolves to the embedded INTER_SEMIBOLD typeface, while "Bold"
    // does not.
    for (auto style : { "SemiBold", "Semi Bold", "Medium", "Regular" })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Inter", style, 12.0f)).get(), embedded.get()) << style;
    EXPECT_NE (lookAndFeel.getTypefaceForFont (juce::Font ("Inter", "Bold", 12.0f)).get(), embedded.get());
    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 6);
}

TEST (LookAndFeel, TooltipPlacement)
{
    QXVLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const auto layout = QXVLookAndFeel::layoutTooltipText ("Shift frequency");
    // The tooltip box is the text layout plus 23 px of width and 15 px of height, truncated to
    // int.
    const int w = (int) (layout.getWidth() + 23.0f), h = (int) (layout.getHeight() + 15.0f);

    struct Case
    {
        juce::Point<int> pointer;
        juce::Point<int> topLeft;
    };
    // By default the box sits 24 px right of and 6 px below the pointer, so (100, 100) gives (124,
    // 106). When it would run past the parent's right edge it flips to the left, ending 12 px
    // before the pointer. When it would run past the bottom edge it flips upward, ending 6 px
    // above it. At (990, 10) only the horizontal flip happens.
    const Case cases[] = {
        { { 100, 100 }, { 124, 106 } },
        { { 900, 100 }, { 900 - w - 12, 106 } },
        { { 100, 700 }, { 124, 700 - h - 6 } },
        { { 900, 700 }, { 900 - w - 12, 700 - h - 6 } },
        { { 500, 400 }, { 524, 406 } },
        { { 990, 10 }, { 990 - w - 12, 16 } },
    };
    for (const auto& c : cases)
    {
        const auto bounds = lookAndFeel.getTooltipBounds ("Shift frequency", c.pointer, parent);
        EXPECT_EQ (bounds.getPosition(), c.topLeft) << c.pointer.toString();
        EXPECT_EQ (bounds.getWidth(), w);
        EXPECT_EQ (bounds.getHeight(), h);
    }
    // Kept inside the parent area.
    EXPECT_TRUE (parent.contains (lookAndFeel.getTooltipBounds ("Shift frequency", { 995, 2 }, { 800, 0, 200, 100 })));

    const juce::String longText = "The shift frequency moves every partial of the input by the same number of hertz, "
                                  "which turns harmonic sounds inharmonic.";
    const auto wrapped = QXVLookAndFeel::layoutTooltipText (longText);
    // Long text breaks into several lines no wider than 350 px.
    EXPECT_GT (wrapped.getNumLines(), 1);
    EXPECT_LE (wrapped.getWidth(), 350.0f);
}

namespace
{
// Walks the desktop's component list from the last index down. Returns the first showing window
// other than own, or nullptr if there is none.
juce::Component* findNewestDesktopWindowOtherThan (const juce::Component& own)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != &own && c->isShowing())
            return c;
    return nullptr;
}
} // namespace

TEST (LookAndFeel, RealPopupMenuSnapshot)
{
    QXVLookAndFeel lookAndFeel;
    // PopupMenu windows take their look from the global default, so it is set here and reset to
    // nullptr before lookAndFeel is destroyed at the end of the test.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    juce::Component anchor;
    anchor.setSize (300, 300);
    TestWindow window (anchor, 300, 300, Colors::MONO_900);

    juce::PopupMenu sub;
    sub.addItem (21, "Light");
    sub.addItem (22, "Dark");
    juce::PopupMenu menu;
    menu.addSectionHeader ("HEADER_Oversampling");
    menu.addItem (1, "1x");
    menu.addItem (2, "2x", true, true);
    menu.addItem (3, "4x", false, false);
    menu.addSeparator();
    menu.addItem (4, juce::String::fromUTF8 ("Note C\xe2\x99\xaf" "3"));
    menu.addSubMenu ("Theme", sub);

    int chosen = -1;
    // The menu opens at a 1 by 1 spot 20 px right of and below the anchor's top-left corner.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor.getScreenBounds().withSize (1, 1).translated (20, 20)),
                        [&] (int result) { chosen = result; });
    juce::Component* menuWindow = nullptr;
    // Waits up to 3000 ms for the menu's own desktop window to appear, and keeps a pointer to it.
    ASSERT_TRUE (waitUntil ([&] { return (menuWindow = findNewestDesktopWindowOtherThan (window.host())) != nullptr; }, 3000));
    pumpMessages (100);

    // Highlight the "1x" item: the menu follows the real pointer, at its timer's next look.
    const auto menuScreen = menuWindow->getScreenBounds();
    ASSERT_TRUE (warpPointerTo (menuScreen.getX() + 60, menuScreen.getY() + 40));
    EXPECT_TRUE (waitUntil ([menuWindow] {
        // Samples the single pixel at (60, 40) of the menu window, the same spot the pointer was
        // moved to.
        const auto shown = menuWindow->createComponentSnapshot ({ 60, 40, 1, 1 }, true, 1.0f);
        return colourDistance (shown.getPixelAt (0, 0), Colors::MONO_000) <= 6;
    }, eventWaitMilliseconds)) << "the item under the pointer is highlighted";

    // Captured as a compositing desktop shows it: the window's rounded corners transparent (on
    // Xvfb, which has no compositor, JUCE makes menu windows opaque).
    menuWindow->setOpaque (false);
    // Captured with the window's own local bounds and pasted 20 px into a MONO_900 sheet, so any
    // transparent corner shows that colour.
    const auto captured = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
    juce::Image sheet (juce::Image::ARGB, captured.getWidth() + 40, captured.getHeight() + 40, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (Colors::MONO_900);
        g.drawImageAt (captured, 20, 20);
    }
    writeSnapshot (sheet, "popup-menu");

    // Where the desktop can show transparent windows, rounded corners show the window behind;
    // elsewhere (Xvfb has no compositor) the menu window is opaque and the menu square, so no
    // corner is left to JUCE's white fill. The body is the MONO_500 to MONO_700 gradient.
    if (juce::Desktop::canUseSemiTransparentWindows())
        EXPECT_TRUE (pixelNear (sheet, 20, 20, Colors::MONO_900, 10));
    else
        EXPECT_TRUE (pixelNear (sheet, 20, 20, Colors::MONO_500, 24)) << "the square corner: fill under the outline";
    // Near the middle of the bottom edge the menu body must differ from the sheet colour.
    EXPECT_TRUE (pixelDiffers (sheet, 20 + captured.getWidth() / 2, 20 + captured.getHeight() - 4, Colors::MONO_900, 10));
    // The item under the pointer is highlighted: a MONO_000 rounded rectangle.
    EXPECT_TRUE (pixelNear (sheet, 20 + 60, 20 + 40, Colors::MONO_000, 6));
    // -1 means the callback has not run yet. Dismissing the menus then delivers 0, meaning no item
    // was chosen.
    EXPECT_EQ (chosen, -1);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    EXPECT_EQ (chosen, 0);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (LookAndFeel, ScrollBarAndTooltipPaint)
{
    QXVLookAndFeel lookAndFeel;

    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setAutoHide (false);
    bar.setBounds (0, 0, 6, 100);
    bar.setRangeLimits (0.0, 100.0);
    bar.setCurrentRange (0.0, 50.0);
    // A 6 by 100 bar over the range 0 to 100 showing 0 to 50 puts the thumb over the top half, so
    // y 25 is thumb and y 80 is track.
    const auto barImage = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (pixelNear (barImage, 3, 25, Colors::PURPS_200, 4)) << "thumb";
    EXPECT_TRUE (pixelNear (barImage, 3, 80, Colors::MONO_000, 4)) << "track";
    EXPECT_LT (barImage.getPixelAt (0, 99).getAlpha(), 200) << "rounded track end";
    bar.setLookAndFeel (nullptr);

    juce::Image tip (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (tip);
        lookAndFeel.drawTooltip (g, "Tip", 200, 60);
    }
    EXPECT_TRUE (pixelNear (tip, 100, 2, Colors::MONO_600, 6));
    EXPECT_TRUE (pixelNear (tip, 100, 57, Colors::MONO_700, 6));
    EXPECT_TRUE (pixelNear (tip, 0, 0, Colors::MONO_400, 40)) << "square corner, stroked";
    // The text starts 12 pixels in and 7 down.
    int firstTextColumn = -1;
    // Scans columns 0 to 59, rows 7 to 29, for the first pixel within distance 60 of the MONO_100
    // text colour. The range of 12 to 14 allows for anti-aliased glyph edges.
    for (int x = 0; x < 60 && firstTextColumn < 0; ++x)
        for (int y = 7; y < 30; ++y)
            if (colourDistance (tip.getPixelAt (x, y), Colors::MONO_100) < 60)
            {
                firstTextColumn = x;
                break;
            }
    EXPECT_GE (firstTextColumn, 12);
    EXPECT_LE (firstTextColumn, 14);
}


// Every text a menu shows (items, the highlighted item, ticked items, section headers) keeps at
// least 4.5:1 against the menu drawn behind it, measured on the painted pixels at scale 2 along
// the whole height of a tall menu's gradient. Inactive items are meant to read as unavailable.
TEST (LookAndFeel, MenuTextsKeepReadableContrast)
{
    QXVLookAndFeel lookAndFeel;
    // The menu is painted at scale 2 so that contrast is measured on the pixels a high-density
    // display shows.
    constexpr int width = 200, height = 300, itemHeight = 24, scale = 2;

    struct Case
    {
        const char* what;
        bool highlighted, ticked, header;
    };
    for (const auto& c : { Case { "item", false, false, false }, Case { "highlighted item", true, false, false },
                           Case { "ticked item", false, true, false }, Case { "section header", false, false, true } })
        for (int top = 0; top + itemHeight <= height; top += 46)
        {
            juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                lookAndFeel.drawPopupMenuBackground (g, width, height);
                const juce::Rectangle<int> area (0, top, width, itemHeight);
                if (c.header)
                    lookAndFeel.drawPopupMenuSectionHeader (g, area, "HEADER_Window size");
                else
                    lookAndFeel.drawPopupMenuItem (g, area, false, true, c.highlighted, c.ticked, false, "Window size", {}, nullptr, nullptr);
            }
            // The background right of the text on the item's middle row; the strongest pixel of
            // the text, inside the highlight's pill and right of the tick.
            const int row = (top + itemHeight / 2) * scale;
            // The text box spans x 34 to 110 and stays 5 px inside the item's top and bottom
            // edges.
            const auto text = juce::Rectangle<int>::leftTopRightBottom (34 * scale, (top + 5) * scale, 110 * scale, (top + itemHeight - 5) * scale);
            // The background reference is taken 20 px in from the right edge, on the item's middle
            // row.
            EXPECT_GE (strongestContrast (image, text, { (width - 20) * scale, row }), 4.5) << c.what << " at y " << top;
        }
}
