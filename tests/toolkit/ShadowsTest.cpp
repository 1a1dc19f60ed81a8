// Shadow presets rendered for paths, the stack blur, and the shadow component that follows its
// target around the component tree.

#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVComponentShadow.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVNewShadows.h"
#include "ui/toolkit/QXVStackBlur.h"

#include <cfenv>
#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
juce::Image makeMask (int width, int height, std::function<juce::uint8 (int, int)> value)
{
    juce::Image image (juce::Image::SingleChannel, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour::fromRGBA (255, 255, 255, value (x, y)));
    return image;
}

juce::uint8 level (const juce::Image& mask, int x, int y) { return mask.getPixelAt (x, y).getAlpha(); }

TEST (StackBlur, DivisionTablesAreExactForEveryWindowSum)
{
    // The window of radius r weighs (r + 1)^2; a flat line of any level must come back unchanged.
    for (unsigned int r = 0; r < 255; ++r)
    {
        const auto weight = (juce::uint64) (r + 1) * (r + 1);
        for (juce::uint64 k = 0; k <= 255; ++k)
        {
            const auto sum = k * weight;
            ASSERT_LE (sum * QXVStackBlur::stackblur_mul[r], 0xFFFFFFFFull) << "radius " << r;
            ASSERT_EQ ((sum * QXVStackBlur::stackblur_mul[r]) >> QXVStackBlur::stackblur_shr[r], k) << "radius " << r;
        }
    }
}

TEST (StackBlur, BlursLikeATriangleWindow)
{
    // A single bright pixel spreads into a symmetric, peaked bump whose total is kept (within
    // the rounding of each pass).
    auto impulse = makeMask (41, 41, [] (int x, int y) { return (juce::uint8) (x == 20 && y == 20 ? 255 : 0); });
    auto wide = impulse.createCopy();
    QXVStackBlur::applyStackBlurBW (wide, 6);
    EXPECT_GT (level (wide, 20, 20), level (wide, 22, 20));
    EXPECT_EQ (level (wide, 17, 20), level (wide, 23, 20));
    EXPECT_EQ (level (wide, 20, 17), level (wide, 20, 23));
    EXPECT_EQ (level (wide, 20, 27), 0); // outside the window of radius 6
    EXPECT_EQ (level (wide, 5, 5), 0);

    // A step edge becomes a ramp, and flat areas stay flat, up to the image's borders.
    auto step = makeMask (60, 8, [] (int x, int) { return (juce::uint8) (x < 30 ? 200 : 0); });
    QXVStackBlur::applyStackBlurBW (step, 4);
    EXPECT_EQ (level (step, 0, 0), 200);
    EXPECT_EQ (level (step, 20, 7), 200);
    EXPECT_EQ (level (step, 59, 3), 0);
    EXPECT_GT (level (step, 29, 3), level (step, 30, 3));
    EXPECT_GT (level (step, 30, 3), 0);
    EXPECT_LT (level (step, 29, 3), 200);
}

TEST (StackBlur, RadiusClampsAndEmptyImages)
{
    auto pattern = [] (int x, int y) { return (juce::uint8) ((x * 37 + y * 91) % 256); };
    auto radius0 = makeMask (23, 17, pattern), radius1 = makeMask (23, 17, pattern), radius2 = makeMask (23, 17, pattern);
    auto radius3 = makeMask (23, 17, pattern);
    QXVStackBlur::applyStackBlurBW (radius0, 0);
    QXVStackBlur::applyStackBlurBW (radius1, 1);
    QXVStackBlur::applyStackBlurBW (radius2, 2);
    QXVStackBlur::applyStackBlurBW (radius3, 3);
    EXPECT_EQ (countDifferingPixels (radius1, radius2, 0), 0);
    EXPECT_EQ (countDifferingPixels (radius0, radius2, 0), 0);
    EXPECT_GT (countDifferingPixels (radius3, radius2, 0), 0);

    auto huge = makeMask (9, 9, pattern), clamped = makeMask (9, 9, pattern);
    QXVStackBlur::applyStackBlurBW (huge, 1000);
    QXVStackBlur::applyStackBlurBW (clamped, 254);
    EXPECT_EQ (countDifferingPixels (huge, clamped, 0), 0);

    juce::Image nothing;
    QXVStackBlur::applyStackBlurBW (nothing, 4);
    EXPECT_FALSE (nothing.isValid());
    auto tiny = makeMask (1, 1, [] (int, int) { return (juce::uint8) 77; });
    QXVStackBlur::applyStackBlurBW (tiny, 8);
    EXPECT_EQ (level (tiny, 0, 0), 77);
}

// A card (a rounded rectangle) drawn over a flat ground with a preset's shadows beneath it.
struct CardScene
{
    static constexpr int width = 200, height = 160;
    juce::Rectangle<float> card { 50.0f, 40.0f, 100.0f, 60.0f };
    // A light ground, on which every preset's colour is a shade.
    juce::Colour ground = QXVInterfaceDefines::Colors::MONO_200;

    juce::Image render (QXVNewShadows& shadows, bool drawCard) const
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (ground);
        juce::Path path;
        path.addRoundedRectangle (card, 8.0f);
        shadows.renderForPath (g, { 0, 0, width, height }, path);
        if (drawCard)
        {
            g.setColour (QXVInterfaceDefines::Colors::MONO_500);
            g.fillPath (path);
        }
        return image;
    }
};

TEST (NewShadows, InnerPresetsStayInsideThePath)
{
    CardScene scene;
    for (const int mode : { 2, 16, 17, 26 })
    {
        QXVNewShadows shadows;
        shadows.setShadowMode (mode);
        const auto image = scene.render (shadows, false);

        // Outside the card (clear of its anti-aliased edge) nothing changed.
        for (const auto& probe : { juce::Point<int> (48, 70), juce::Point<int> (100, 38), juce::Point<int> (100, 102),
                                   juce::Point<int> (152, 70), juce::Point<int> (10, 10), juce::Point<int> (190, 150) })
            EXPECT_TRUE (pixelNear (image, probe.x, probe.y, scene.ground, 0)) << "mode " << mode;

        // Just inside the top edge the inset darkens the ground; the middle stays untouched.
        EXPECT_TRUE (pixelDiffers (image, 100, 41, scene.ground, 4)) << "mode " << mode;
        EXPECT_LT (image.getPixelAt (100, 41).getPerceivedBrightness(), scene.ground.getPerceivedBrightness()) << mode;
        EXPECT_TRUE (pixelNear (image, 100, 70, scene.ground, 1)) << "mode " << mode;
    }
}

TEST (NewShadows, DropPresetsDarkenBelowTheCard)
{
    CardScene scene;
    const int elevations[] { 3, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23 };
    for (const int mode : elevations)
    {
        QXVNewShadows shadows;
        shadows.setShadowMode (mode);
        const auto image = scene.render (shadows, true);
        const auto offset = QXVNewShadows::getPresetShadows (mode)[0].offsetY;

        // Below the card's bottom edge the ground is darker than the same distance above its top.
        const int gap = juce::jmax (1, offset / 2);
        const auto below = image.getPixelAt (100, 100 + gap).getPerceivedBrightness();
        const auto above = image.getPixelAt (100, 40 - 1 - gap).getPerceivedBrightness();
        EXPECT_TRUE (pixelDiffers (image, 100, 100 + gap, scene.ground, 3)) << "mode " << mode;
        EXPECT_LT (below, scene.ground.getPerceivedBrightness()) << "mode " << mode;
        EXPECT_LT (below, above) << "mode " << mode;
        // Far away the ground is untouched.
        EXPECT_TRUE (pixelNear (image, 2, 2, scene.ground, 1)) << "mode " << mode;
    }
}

TEST (NewShadows, CacheFollowsTheMode)
{
    CardScene scene;
    QXVNewShadows shadows;
    EXPECT_EQ (shadows.getShadowMode(), QXVNewShadows::NoShadow);
    shadows.setShadowMode (21);
    ASSERT_EQ (shadows.mShadows.size(), 2);
    scene.render (shadows, false);
    ASSERT_TRUE (shadows.mCacheValid);
    const auto* pixelsBefore = juce::Image::BitmapData (shadows.getCachedImage(), juce::Image::BitmapData::readOnly).data;
    const auto first = shadows.getCachedImage().createCopy();

    // The same mode again keeps the cache.
    shadows.setShadowMode (21);
    EXPECT_TRUE (shadows.mCacheValid);

    // Another mode and back re-renders, into the same image since the size did not change.
    shadows.setShadowMode (16);
    EXPECT_FALSE (shadows.mCacheValid);
    EXPECT_EQ (shadows.mShadows.size(), 1);
    EXPECT_TRUE (shadows.mShadows[0].inner);
    shadows.setShadowMode (21);
    EXPECT_FALSE (shadows.mCacheValid);
    scene.render (shadows, false);
    EXPECT_TRUE (shadows.mCacheValid);
    EXPECT_EQ (juce::Image::BitmapData (shadows.getCachedImage(), juce::Image::BitmapData::readOnly).data, pixelsBefore);
    EXPECT_EQ (countDifferingPixels (first, shadows.getCachedImage(), 0), 0);

    // A mode outside the presets renders a transparent cache.
    shadows.setShadowMode (40);
    EXPECT_TRUE (shadows.mShadows.isEmpty());
    const auto image = scene.render (shadows, false);
    EXPECT_TRUE (pixelNear (image, 100, 102, scene.ground, 0));
}

TEST (NewShadows, DegeneratePathsRenderATransparentCache)
{
    struct Case
    {
        const char* name;
        juce::Path path;
    };
    juce::Path empty, horizontal, vertical, onlyMoves;
    horizontal.startNewSubPath (20.0f, 50.0f);
    horizontal.lineTo (150.0f, 50.0f);
    vertical.startNewSubPath (80.0f, 10.0f);
    vertical.lineTo (80.0f, 120.0f);
    onlyMoves.startNewSubPath (30.0f, 30.0f);
    onlyMoves.startNewSubPath (60.0f, 90.0f);
    const Case cases[] { { "empty", empty }, { "horizontal line", horizontal }, { "vertical line", vertical }, { "only moves", onlyMoves } };

    for (const auto& c : cases)
    {
        for (const bool inner : { false, true })
        {
            // A spread makes the renderer scale the shape by its extent, which is zero here.
            QXVNewShadows shadows;
            shadows.mShadows.add ({ juce::Colours::black, 0, 2, 4, 3, inner });
            juce::Image target (juce::Image::ARGB, 200, 140, true);
            {
                juce::Graphics g (target);
                // A division by a zero extent traps here instead of passing on an infinite scale.
                feenableexcept (FE_DIVBYZERO | FE_INVALID);
                shadows.renderForPath (g, target.getBounds(), c.path);
                fedisableexcept (FE_DIVBYZERO | FE_INVALID);
            }
            ASSERT_TRUE (shadows.mCacheValid) << c.name;
            const auto& cache = shadows.getCachedImage();
            int opaque = 0;
            for (int y = 0; y < cache.getHeight(); ++y)
                for (int x = 0; x < cache.getWidth(); ++x)
                    opaque += cache.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            // A shape without area fills nothing and clips an inner shadow away entirely.
            EXPECT_EQ (opaque, 0) << c.name << (inner ? " inner" : " drop");
            EXPECT_TRUE (shadows.mLastPath.getBounds().isFinite()) << c.name;
        }
    }
}

TEST (NewShadows, NonZeroSpreadGrowsTheShape)
{
    CardScene scene;
    QXVNewShadows plain, spread;
    plain.mShadows.add ({ juce::Colours::black, 0, 0, 2, 0, false });
    spread.mShadows.add ({ juce::Colours::black, 0, 0, 2, 10, false });
    const auto a = scene.render (plain, false);
    const auto b = scene.render (spread, false);
    // A spread of 10 on a 100-pixel-wide card grows it by 5 on each side: 3 px left of the card
    // only the grown shadow reaches.
    EXPECT_TRUE (pixelNear (a, 47, 70, scene.ground, 0));
    EXPECT_LT (b.getPixelAt (47, 70).getPerceivedBrightness(), scene.ground.getPerceivedBrightness() - 0.1f);
}

// A component with a visible shadow inside a parent, in a real window.
struct ShadowScene
{
    UiTestProcessor processor;
    juce::Component parent;
    juce::Component target;
    QXVComponentShadow shadow { &processor };

    ShadowScene()
    {
        parent.setSize (300, 200);
        target.setBounds (100, 60, 80, 40);
        parent.addAndMakeVisible (target);
        shadow.attachToComponent (&target);
        shadow.setShadowMode (21);
        shadow.setShadowVisible (true, false);
    }
};

TEST (ComponentShadow, FollowsItsTarget)
{
    ShadowScene scene;
    EXPECT_EQ (scene.shadow.getParentComponent(), &scene.parent);
    EXPECT_EQ (scene.shadow.getBounds(), juce::Rectangle<int> (80, 40, 120, 80));
    EXPECT_EQ (scene.parent.getIndexOfChildComponent (&scene.shadow) + 1, scene.parent.getIndexOfChildComponent (&scene.target));
    EXPECT_TRUE (scene.shadow.isVisible());
    bool clicks = true, childClicks = true;
    scene.shadow.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    scene.target.setBounds (10, 20, 30, 10);
    EXPECT_EQ (scene.shadow.getBounds(), juce::Rectangle<int> (-10, 0, 70, 50));
    scene.target.setVisible (false);
    EXPECT_FALSE (scene.shadow.isVisible());
    scene.target.setVisible (true);
    EXPECT_TRUE (scene.shadow.isVisible());

    // Attaching the same target again changes nothing.
    scene.shadow.attachToComponent (&scene.target);
    EXPECT_EQ (scene.parent.getNumChildComponents(), 2);
}

TEST (ComponentShadow, LeavesNoGhostWhenTheTargetChangesParent)
{
    ShadowScene scene;
    scene.parent.removeChildComponent (&scene.target);
    EXPECT_FALSE (scene.shadow.isVisible()) << "a shadow of a target without parent must not stay in the old parent";

    juce::Component other;
    other.setSize (300, 200);
    other.addAndMakeVisible (scene.target);
    EXPECT_EQ (scene.shadow.getParentComponent(), &other);
    EXPECT_EQ (scene.parent.getNumChildComponents(), 0);
    EXPECT_TRUE (scene.shadow.isVisible());
    EXPECT_EQ (other.getIndexOfChildComponent (&scene.shadow) + 1, other.getIndexOfChildComponent (&scene.target));
}

TEST (ComponentShadow, PaintsBelowTheTargetInAWindowAndHidesWhenDisabled)
{
    ShadowScene scene;
    TestWindow window (scene.parent, 300, 200);
    const auto ground = juce::Colours::black.withAlpha (0.0f);

    const auto shadowPixelBelow = [&] {
        const auto image = renderComponent (scene.parent);
        return image.getPixelAt (140, 104); // 4 px below the target
    };
    EXPECT_GT (shadowPixelBelow().getAlpha(), 20);

    // Without hide-when-disabled a disabled target keeps its shadow; with it, none is painted.
    scene.parent.setEnabled (false);
    EXPECT_GT (shadowPixelBelow().getAlpha(), 20);
    scene.shadow.setShadowVisible (true, true);
    EXPECT_TRUE (pixelNear (renderComponent (scene.parent), 140, 104, ground, 0));
    scene.parent.setEnabled (true);
    EXPECT_GT (shadowPixelBelow().getAlpha(), 20);

    scene.shadow.setShadowVisible (false, false);
    EXPECT_TRUE (pixelNear (renderComponent (scene.parent), 140, 104, ground, 0));
}

TEST (ComponentShadow, ResizingStretchesTheCachedImage)
{
    ShadowScene scene;
    juce::Image first (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (first);
        scene.shadow.paint (g);
    }
    const auto cacheBefore = scene.shadow.getRenderer().getCachedImage().createCopy();
    scene.target.setSize (160, 40);
    juce::Image second (juce::Image::ARGB, 200, 80, true);
    {
        juce::Graphics g (second);
        scene.shadow.paint (g);
    }
    EXPECT_EQ (countDifferingPixels (cacheBefore, scene.shadow.getRenderer().getCachedImage(), 0), 0);
    EXPECT_EQ (scene.shadow.getRenderer().getCachedImage().getWidth(), 120);
}

TEST (ShadowsSheet, AllPresetsOnAPill)
{
    const int columns = 8, cellWidth = 150, cellHeight = 120;
    juce::Image sheet (juce::Image::ARGB, columns * cellWidth, 4 * cellHeight, true);
    const auto ground = QXVInterfaceDefines::Colors::MONO_700;
    {
        juce::Graphics g (sheet);
        g.fillAll (ground);
        for (int mode = 0; mode < 32; ++mode)
        {
            const auto cell = juce::Rectangle<int> ((mode % columns) * cellWidth, (mode / columns) * cellHeight, cellWidth, cellHeight);
            const auto pill = juce::Rectangle<float> (30.0f, 40.0f, 90.0f, 32.0f);
            juce::Path path;
            path.addRoundedRectangle (pill, 16.0f);

            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (cell.getPosition());
            QXVNewShadows shadows;
            shadows.setShadowMode (mode);
            shadows.renderForPath (g, { 0, 0, cellWidth, cellHeight }, path);
            if (! QXVNewShadows::getPresetShadows (mode)[0].inner)
            {
                g.setColour (QXVInterfaceDefines::Colors::MONO_600);
                g.fillPath (path);
            }
            g.setColour (QXVInterfaceDefines::Colors::MONO_200);
            g.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM);
            g.drawText ("mode " + juce::String (mode), 0, 92, cellWidth, 16, juce::Justification::centred);
        }
    }
    writeSnapshot (sheet, "shadows");

    // Mode 0's white highlight brightens above-left of its pill; mode 16's inset darkens inside the
    // top edge of its pill; the cell corners are untouched.
    EXPECT_GT (sheet.getPixelAt (75, 37).getPerceivedBrightness(), ground.getPerceivedBrightness() + 0.05f);
    const auto mode16 = juce::Point<int> ((16 % columns) * cellWidth, (16 / columns) * cellHeight);
    EXPECT_LT (sheet.getPixelAt (mode16.x + 75, mode16.y + 41).getPerceivedBrightness(),
               sheet.getPixelAt (mode16.x + 75, mode16.y + 56).getPerceivedBrightness())
        << sheet.getPixelAt (mode16.x + 75, mode16.y + 41).toString() << " " << sheet.getPixelAt (mode16.x + 75, mode16.y + 56).toString();
    for (int mode = 0; mode < 32; ++mode)
        EXPECT_TRUE (pixelNear (sheet, (mode % columns) * cellWidth + 2, (mode / columns) * cellHeight + cellHeight - 3, ground, 2))
            << "mode " << mode;
}
} // namespace
