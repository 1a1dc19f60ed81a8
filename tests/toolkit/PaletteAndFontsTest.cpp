// The palette, its shade step and the embedded fonts, read back from the loaded typefaces.

#include "support/UiHarness.h"
#include "frame/QXVSharedDefines.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

using namespace QXVInterfaceDefines;

namespace
{
// One row of the palette table; each row is checked against the live colour constants and also
// drives the swatch sheet.
struct PaletteEntry
{
    const char* name;
    // A reference, like lighter, so building the table reads no colour during static
    // initialisation and does not depend on when the translation unit that defines the constants
    // is initialised.
    const juce::Colour& colour;
    // The expected value as a literal, so a constant that drifts is caught; the distinctness loop
    // also compares these literals rather than the live colours.
    juce::uint32 argb;
    // Compared by full ARGB against getLighterShade's result, so the alpha of the answer counts
    // too.
    const juce::Colour& lighter; // the shade step's answer
};

// Every colour with its value and the shade one step lighter (itself for the lightest of a
// family and for the colours outside the families).
const PaletteEntry palette[] {
    { "MONO_000", Colors::MONO_000, 0xFFF2F2F5, Colors::MONO_000 },
    { "MONO_100", Colors::MONO_100, 0xFFE4E4EB, Colors::MONO_000 },
    { "MONO_200", Colors::MONO_200, 0xFFC9C9D2, Colors::MONO_100 },
    { "MONO_300", Colors::MONO_300, 0xFFA6AEC0, Colors::MONO_200 },
    { "MONO_400", Colors::MONO_400, 0xFF6F788A, Colors::MONO_300 },
    { "MONO_500", Colors::MONO_500, 0xFF4E5765, Colors::MONO_400 },
    { "MONO_600", Colors::MONO_600, 0xFF434C5A, Colors::MONO_500 },
    { "MONO_700", Colors::MONO_700, 0xFF353D47, Colors::MONO_600 },
    { "MONO_800", Colors::MONO_800, 0xFF282C33, Colors::MONO_700 },
    { "MONO_900", Colors::MONO_900, 0xFF1C1F24, Colors::MONO_800 },
    { "MONO_1000", Colors::MONO_1000, 0xFF131619, Colors::MONO_900 },
    { "PURPS_100", Colors::PURPS_100, 0xFFA68BFA, Colors::PURPS_100 },
    { "PURPS_200", Colors::PURPS_200, 0xFF8D7AFF, Colors::PURPS_100 },
    { "PURPS_300", Colors::PURPS_300, 0xFF6D29D9, Colors::PURPS_200 },
    { "PURPS_400", Colors::PURPS_400, 0xFF541DAA, Colors::PURPS_300 },
    { "YELLOW_100", Colors::YELLOW_100, 0xFFFBCB15, Colors::YELLOW_100 },
    { "YELLOW_200", Colors::YELLOW_200, 0xFFA78500, Colors::YELLOW_100 },
    { "ORANGE_100", Colors::ORANGE_100, 0xFFFFA42E, Colors::ORANGE_100 },
    { "ORANGE_200", Colors::ORANGE_200, 0xFFE9680A, Colors::ORANGE_100 },
    { "ORANGE_300", Colors::ORANGE_300, 0xFFB67520, Colors::ORANGE_200 },
    { "ORANGE_400", Colors::ORANGE_400, 0xFF885818, Colors::ORANGE_300 },
    { "BLUE_100", Colors::BLUE_100, 0xFF57A7E1, Colors::BLUE_100 },
    { "BLUE_200", Colors::BLUE_200, 0xFF3676D4, Colors::BLUE_100 },
    { "BLUE_300", Colors::BLUE_300, 0xFF665CEA, Colors::BLUE_200 },
    { "BLUE_400", Colors::BLUE_400, 0xFF3A4D97, Colors::BLUE_300 },
    { "TEAL_100", Colors::TEAL_100, 0xFF72E0E7, Colors::TEAL_100 },
    { "TEAL_200", Colors::TEAL_200, 0xFF0DCBE0, Colors::TEAL_100 },
    { "TEAL_300", Colors::TEAL_300, 0xFF00939E, Colors::TEAL_200 },
    { "TEAL_400", Colors::TEAL_400, 0xFF01666E, Colors::TEAL_300 },
    { "PINK_100", Colors::PINK_100, 0xFFE69EFF, Colors::PINK_100 },
    { "PINK_200", Colors::PINK_200, 0xFFBF85D5, Colors::PINK_100 },
    { "PINK_300", Colors::PINK_300, 0xFF9D55B6, Colors::PINK_200 },
    { "PINK_400", Colors::PINK_400, 0xFF6B3B7B, Colors::PINK_300 },
    { "RED_100", Colors::RED_100, 0xFFFF4647, Colors::RED_100 },
    { "RED_200", Colors::RED_200, 0xFFB63232, Colors::RED_100 },
    { "GREEN_100", Colors::GREEN_100, 0xFF22D47E, Colors::GREEN_100 },
    { "GREEN_200", Colors::GREEN_200, 0xFF359566, Colors::GREEN_100 },
    { "BLACK", Colors::BLACK, 0xFF000000, Colors::BLACK },
    { "WHITE", Colors::WHITE, 0xFFFFFFFF, Colors::WHITE },
};

// Checks every constant's value and its one-step-lighter answer, then that no two literals
// coincide.
TEST (Palette, ColoursAndShadeSteps)
{
    // Keeps the table and the set of constants in step: a colour added or removed without a
    // matching row changes this count.
    ASSERT_EQ (std::size (palette), 39u);
    for (const auto& entry : palette)
    {
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << entry.name;
        // For the lightest of a family, and for BLACK and WHITE, the expected answer is the entry
        // itself.
        EXPECT_EQ (Colors::getLighterShade (entry.colour).getARGB(), entry.lighter.getARGB()) << entry.name;
    }

    // All distinct, so the order of the search cannot matter.
    for (size_t i = 0; i < std::size (palette); ++i)
        for (size_t j = i + 1; j < std::size (palette); ++j)
            EXPECT_NE (palette[i].argb, palette[j].argb) << palette[i].name << " " << palette[j].name;
}

TEST (Palette, ShadeStepKeepsAlphaAndIgnoresItForMatching)
{
    // MONO_400 at alpha 0x80 is still matched as MONO_400, and its lighter step MONO_300 comes
    // back carrying alpha 0x80, giving 0x80A6AEC0.
    EXPECT_EQ (Colors::getLighterShade (Colors::MONO_400.withAlpha ((juce::uint8) 0x80)).getARGB(), 0x80A6AEC0u);
    // Even a fully transparent colour is matched by its RGB alone; the result keeps alpha 0.
    EXPECT_EQ (Colors::getLighterShade (Colors::MONO_400.withAlpha ((juce::uint8) 0)).getARGB(), 0x00A6AEC0u);
    // Pure red is in no family, so it comes back unchanged.
    EXPECT_EQ (Colors::getLighterShade (juce::Colour (0xFFFF0000)).getARGB(), 0xFFFF0000u);
    // The same holds for an unknown colour with partial alpha: the alpha is not replaced with
    // opaque.
    EXPECT_EQ (Colors::getLighterShade (juce::Colour (0x40FF0000)).getARGB(), 0x40FF0000u);
}

// One embedded font with the values it must report once loaded, and the typeface it must share.
struct FontEntry
{
    const char* name;
    const QXVEmbeddedFont& font;
    const QXVEmbeddedTypeface& typeface;
    // Compared against getHeightInPoints, so this is the point height, not the pixel height.
    float pointHeight;
    float kerning;
    const char* family;
    // Any of these names passes, since the loaded face may report its style under either spelling.
    juce::StringArray styles; // Debian's Inter calls its style "Semi Bold"
};

// Sizes rise with decreasing kerning within the INTERTEXT family, e.g. 8 pt at 0.025 and 40 pt at
// 0.005.
const FontEntry fonts[] {
    { "INTERTEXT_XSM", Fonts::INTERTEXT_XSM, Fonts::INTER_SEMIBOLD, 8.0f, 0.025f, "Inter", { "SemiBold", "Semi Bold" } },
    { "INTERTEXT_SM", Fonts::INTERTEXT_SM, Fonts::INTER_SEMIBOLD, 10.0f, 0.02f, "Inter", { "SemiBold", "Semi Bold" } },
    { "INTERTEXT_BASE", Fonts::INTERTEXT_BASE, Fonts::INTER_SEMIBOLD, 12.0f, 0.0167f, "Inter", { "SemiBold", "Semi Bold" } },
    { "INTERTEXT_LG", Fonts::INTERTEXT_LG, Fonts::INTER_SEMIBOLD, 14.0f, 0.0143f, "Inter", { "SemiBold", "Semi Bold" } },
    { "INTERTEXT_JUMBO", Fonts::INTERTEXT_JUMBO, Fonts::INTER_SEMIBOLD, 40.0f, 0.005f, "Inter", { "SemiBold", "Semi Bold" } },
    { "DISPLAYTEXT_SM", Fonts::DISPLAYTEXT_SM, Fonts::SHAPIRO_SUPER_EXTD, 16.0f, 0.0125f, "League Mono", { "Wide Bold" } },
    { "DISPLAYTEXT_BASE", Fonts::DISPLAYTEXT_BASE, Fonts::SHAPIRO_SUPER_EXTD, 20.0f, 0.01f, "League Mono", { "Wide Bold" } },
    { "A2RGMono12pt", Plenora::A2RGMono12pt, Plenora::A2RGMono, 12.0f, 0.0f, "League Mono", { "Medium" } },
};

TEST (Fonts, ScaleReadBackFromTheLoadedTypefaces)
{
    for (const auto& entry : fonts)
    {
        // Binds the embedded font as a juce::Font so the plain Font getters can be read back.
        const juce::Font& font = entry.font;
        EXPECT_FLOAT_EQ (font.getHeightInPoints(), entry.pointHeight) << entry.name;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), entry.kerning) << entry.name;
        // Pointer identity, not name equality: the font must reuse the same loaded typeface object
        // rather than a second copy of the face.
        EXPECT_EQ (font.getTypefacePtr().get(), entry.typeface.get().get()) << entry.name;
        EXPECT_EQ (font.getTypefaceName(), entry.family) << entry.name;
        EXPECT_TRUE (entry.styles.contains (font.getTypefaceStyle())) << entry.name << " style " << font.getTypefaceStyle();
        // The typeface itself must carry the family name too, not only the font built from it.
        EXPECT_EQ (entry.typeface->getName(), entry.family) << entry.name;
    }

    // The accidental face draws the sharp and the flat itself, without a fallback.
    const auto accidentals = Fonts::MPLUS_ROUNDED.get();
    EXPECT_EQ (accidentals->getName(), "DejaVu Sans");
    juce::Path sharp, flat;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // The two symbols are joined into one string, so one call yields both glyph indices in order.
    accidentals->getGlyphPositions (QXVSpecialCharacters::SharpSymbol + QXVSpecialCharacters::FlatSymbol, glyphs, offsets);
    // A hard assert, so the test stops before glyphs[1] could be read from a shorter array.
    ASSERT_EQ (glyphs.size(), 2);
    EXPECT_TRUE (accidentals->getOutlineForGlyph (glyphs[0], sharp) && ! sharp.isEmpty());
    EXPECT_TRUE (accidentals->getOutlineForGlyph (glyphs[1], flat) && ! flat.isEmpty());
}

TEST (Fonts, InterCarriesOurWarningSign)
{
    const auto inter = Fonts::INTER_SEMIBOLD.get();
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    inter->getGlyphPositions (QXVSpecialCharacters::WarningIcon, glyphs, offsets);
    // A single glyph shows the icon maps to one glyph of the face itself.
    ASSERT_EQ (glyphs.size(), 1);

    juce::Path sign;
    ASSERT_TRUE (inter->getOutlineForGlyph (glyphs[0], sign));
    ASSERT_FALSE (sign.isEmpty());

    // Our sign: a triangle with a hollow inside holding an exclamation mark, 2496 by 2160 design
    // units. Points are mapped from design units (y up) into the outline's own bounds (y down).
    const auto bounds = sign.getBounds();
    // The mapping below scales x and y independently to the bounds, so the probes only land where
    // intended if the outline keeps the design's aspect ratio.
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 2496.0f / 2160.0f, 0.01f);
    // Example: x = 1408 gives (1408 − 160) / 2496 = 0.5, the horizontal middle; y = 80 gives 100 /
    // 2160, about 4.6 % of the height up from the bottom.
    const auto point = [bounds] (float x, float y) {
        return juce::Point<float> (bounds.getX() + (x - 160.0f) / 2496.0f * bounds.getWidth(),
                                   bounds.getBottom() - (y + 20.0f) / 2160.0f * bounds.getHeight());
    };
    EXPECT_TRUE (sign.contains (point (1408.0f, 80.0f)));   // the base
    EXPECT_TRUE (sign.contains (point (1408.0f, 1000.0f))); // the bar of the mark
    EXPECT_TRUE (sign.contains (point (1408.0f, 400.0f)));  // its dot
    EXPECT_FALSE (sign.contains (point (1408.0f, 580.0f))); // the gap between bar and dot
    EXPECT_FALSE (sign.contains (point (1000.0f, 400.0f))); // the hollow beside the mark
}

TEST (FontsSheet, EveryFontWithItsNameAndANoteName)
{
    const int width = 720, rowHeight = 56;
    // One row per font plus two for the note-name line, which is drawn 2 × 56 − 24 = 88 pixels
    // tall.
    const int height = rowHeight * (int) (std::size (fonts) + 2);
    // Cleared to transparent; fillAll then lays the dark ground over all of it.
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    {
        // The inner block ends the Graphics context before the image is written and probed.
        juce::Graphics g (sheet);
        g.fillAll (Colors::MONO_800);
        int y = 0;
        for (const auto& entry : fonts)
        {
            g.setColour (Colors::MONO_300);
            g.setFont (Fonts::INTERTEXT_SM);
            // A label such as "INTERTEXT_XSM  8 pt": zero decimal places turn 8.0f into "8".
            g.drawText (juce::String (entry.name) + "  " + juce::String (entry.pointHeight, 0) + " pt", 12, y + 4, width - 24, 14,
                        juce::Justification::left);
            g.setColour (Colors::MONO_000);
            g.setFont (entry.font);
            g.drawText ("Shift 440 Hz " + QXVSpecialCharacters::WarningIcon, 12, y + 20, width - 24, rowHeight - 22,
                        juce::Justification::centredLeft);
            y += rowHeight;
        }

        g.setColour (Colors::MONO_300);
        g.setFont (Fonts::INTERTEXT_SM);
        g.drawText ("MPLUS_ROUNDED accidentals, note names in three runs", 12, y + 4, width - 24, 14, juce::Justification::left);
        // The jumbo face shrunk from 40 to 30 points so the note names fit the 88-pixel box.
        const auto noteFont = Fonts::INTERTEXT_JUMBO.get().withPointHeight (30.0f);
        auto notes = QXVGraphicHelpers::escapeMusicalNotes ("G" + QXVSpecialCharacters::SharpSymbol + "4  D"
                                                                + QXVSpecialCharacters::FlatSymbol + "2",
                                                            noteFont, Colors::YELLOW_100);
        notes.draw (g, juce::Rectangle<float> (12.0f, (float) y + 20.0f, (float) width - 24.0f, (float) rowHeight * 2.0f - 24.0f));
    }
    orbitone::test::writeSnapshot (sheet, "fonts");

    // Probe the jumbo row: text was drawn in the light colour on the dark ground.
    const auto jumboRow = juce::Rectangle<int> (12, rowHeight * 4 + 20, 400, rowHeight - 22);
    // The margin of 0.05 over the ground's brightness requires that a real amount of light text
    // landed in the box.
    EXPECT_GT (orbitone::test::meanBrightness (sheet, jumboRow), Colors::MONO_800.getPerceivedBrightness() + 0.05f);
}

TEST (PaletteSheet, SwatchesWithNames)
{
    const int columns = 4, swatchWidth = 180, swatchHeight = 48;
    // Ceiling division: 39 colours over 4 columns gives (39 + 3) / 4 = 10 rows.
    const int rows = ((int) std::size (palette) + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, columns * swatchWidth, rows * swatchHeight, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (Colors::MONO_900);
        for (int i = 0; i < (int) std::size (palette); ++i)
        {
            // Entry 5, for example, sits in column 1, row 1 at (180, 48); reduced by 3 it becomes
            // 174 by 42 at (183, 51).
            const auto cell = juce::Rectangle<int> ((i % columns) * swatchWidth, (i / columns) * swatchHeight, swatchWidth, swatchHeight)
                                  .reduced (3);
            g.setColour (palette[i].colour);
            g.fillRect (cell);
            // Black text on swatches brighter than half, white on the rest, so every name stays
            // readable.
            g.setColour (palette[i].colour.getPerceivedBrightness() > 0.5f ? Colors::BLACK : Colors::WHITE);
            g.setFont (Fonts::INTERTEXT_SM);
            g.drawText (palette[i].name, cell.reduced (6, 4), juce::Justification::topLeft);
            // Masking off the alpha byte and padding to six digits makes BLACK read "#000000"
            // rather than "#0".
            g.drawText ("#" + juce::String::toHexString ((int) (palette[i].argb & 0xFFFFFF)).paddedLeft ('0', 6).toUpperCase(),
                        cell.reduced (6, 4), juce::Justification::bottomLeft);
        }
    }
    orbitone::test::writeSnapshot (sheet, "palette");

    // Each swatch's right end (clear of its label) shows exactly its colour.
    for (int i = 0; i < (int) std::size (palette); ++i)
        EXPECT_TRUE (orbitone::test::pixelNear (sheet, (i % columns) * swatchWidth + swatchWidth - 10,
                                                (i / columns) * swatchHeight + swatchHeight / 2, palette[i].colour, 0))
            << palette[i].name;
}
} // namespace
