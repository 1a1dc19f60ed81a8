// SVG icons: recolouring of the document text, drawing fitted or at natural size with a rotation,
// documents that do not parse; scaled images.

#include "support/ScopedProcessLocale.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVScaledImage.h"
#include "ui/toolkit/QXVSvg.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Attributes at the root, one, two and three levels below it.
const char* const layeredDocument = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10" fill="#010203" stroke="#010203">
<rect id="one" x="0" y="0" width="10" height="10" fill="#111111" fill-opacity="0.5" stroke="#222222" stroke-opacity="0.25"/>
<g id="group" fill="#333333">
<rect id="two" x="10" y="0" width="10" height="10" fill="#444444" stroke="#555555" stroke-opacity="0.3"/>
<g id="inner"><rect id="three" x="0" y="0" width="1" height="1" fill="#666666" stroke="#777777"/></g>
</g>
<rect id="bare" x="0" y="0" width="1" height="1"/>
</svg>)";

// Holds the document text in a member declared before the QXVSvg, so the text is built first and
// stays alive while setData reads its raw UTF-8 bytes. document() parses the current svgText,
// which recolouring rewrites, back into XML so a test can read single attributes. It yields null
// when that text does not parse.
struct Icon
{
    juce::String text;
    QXVSvg svg;

    explicit Icon (const juce::String& documentText) : text (documentText) { svg.setData (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    std::unique_ptr<juce::XmlElement> document() const { return juce::XmlDocument::parse (svg.svgText); }
};

// Searches depth first below root, never root itself. It returns the attribute of the first
// element with the given id, "(absent)" when that element lacks the attribute, and an empty string
// when no element has the id. An empty result from one subtree lets the search go on to later
// siblings, so "three" is reached through "group" and then "inner".
juce::String attributeOf (const juce::XmlElement& root, const juce::String& id, const char* attribute)
{
    for (auto* element = root.getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (element->getStringAttribute ("id") == id)
            return element->getStringAttribute (attribute, "(absent)");
        if (element->getNumChildElements() > 0)
        {
            const auto found = attributeOf (*element, id, attribute);
            if (found.isNotEmpty())
                return found;
        }
    }
    return {};
}

TEST (Svg, RecolourWritesTheGivenTexts)
{
    // target goes into recolourTarget. The rows show 0 rewriting only fills, 1 only strokes and 2
    // both, each with its opacity, while the root and the third level keep theirs.
    struct Case
    {
        int target;
        juce::Colour colour;
        // fill of "one", fill-opacity of "one", stroke of "one", stroke-opacity of "one", fill of "two",
        // stroke-opacity of "two"
        juce::String expected[6];
    };
    // In the target-0 row the stroke of "one" keeps #222222 and 0.25, and "two" keeps
    // stroke-opacity 0.3. In the target-1 row the fills keep #111111 and 0.5, while the
    // stroke-opacity of "two" goes from 0.3 to 1.0. A fully transparent colour writes 0.0 to every
    // opacity it touches.
    const Case cases[] {
        { 2, juce::Colour (0xFF0A1B2C), { "#0A1B2C", "1.0", "#0A1B2C", "1.0", "#0A1B2C", "1.0" } },
        { 2, juce::Colour (0x00FFFFFF), { "#FFFFFF", "0.0", "#FFFFFF", "0.0", "#FFFFFF", "0.0" } },
        // Half alpha: 128 / 255 in single precision, written as a double.
        { 2, juce::Colour (0x80050607), { "#050607", "0.501960813999176", "#050607", "0.501960813999176", "#050607", "0.501960813999176" } },
        { 0, juce::Colour (0xFFABCDEF), { "#ABCDEF", "1.0", "#222222", "0.25", "#ABCDEF", "0.3" } },
        { 1, juce::Colour (0xFFABCDEF), { "#111111", "0.5", "#ABCDEF", "1.0", "#444444", "1.0" } },
    };

    for (const auto& c : cases)
    {
        // A fresh Icon for each case, so every row starts from the unmodified layered document.
        Icon icon (layeredDocument);
        icon.svg.recolourTarget = c.target;
        icon.svg.setColour (c.colour, false);
        const auto root = icon.document();
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (attributeOf (*root, "one", "fill"), c.expected[0]) << c.target;
        EXPECT_EQ (attributeOf (*root, "one", "fill-opacity"), c.expected[1]) << c.target;
        EXPECT_EQ (attributeOf (*root, "one", "stroke"), c.expected[2]) << c.target;
        EXPECT_EQ (attributeOf (*root, "one", "stroke-opacity"), c.expected[3]) << c.target;
        EXPECT_EQ (attributeOf (*root, "two", "fill"), c.expected[4]) << c.target;
        EXPECT_EQ (attributeOf (*root, "two", "stroke-opacity"), c.expected[5]) << c.target;

        // The root and the third level keep the artwork's colours; absent attributes stay absent.
        EXPECT_EQ (root->getStringAttribute ("fill"), "#010203");
        EXPECT_EQ (attributeOf (*root, "three", "fill"), "#666666");
        EXPECT_EQ (attributeOf (*root, "three", "stroke"), "#777777");
        EXPECT_EQ (attributeOf (*root, "bare", "fill"), "(absent)");
        EXPECT_EQ (attributeOf (*root, "one", "opacity"), "(absent)");
        // After a rewrite the text begins with an XML declaration, and a drawable has been built
        // from it.
        EXPECT_TRUE (icon.svg.svgText.startsWith ("<?xml"));
        EXPECT_NE (icon.svg.drawable, nullptr);
    }
}

TEST (Svg, RewritesOnlyWhenTheColourChanges)
{
    Icon icon (layeredDocument);
    // getDocumentVersion counts rewrites. A repeated colour adds nothing, while true as the second
    // argument forces one more rewrite with the same colour.
    const auto loaded = icon.svg.getDocumentVersion();
    icon.svg.setColour (juce::Colours::red, false);
    icon.svg.setColour (juce::Colours::red, false);
    EXPECT_EQ (icon.svg.getDocumentVersion(), loaded + 1);
    icon.svg.setColour (juce::Colours::red, true);
    EXPECT_EQ (icon.svg.getDocumentVersion(), loaded + 2);

    // The same resource is never reloaded, whatever size comes with it.
    const auto text = icon.svg.svgText;
    // Passing the same pointer again, with a size of only 3, leaves the recoloured text and the
    // version untouched.
    icon.svg.setData (icon.text.toRawUTF8(), 3);
    EXPECT_EQ (icon.svg.getDocumentVersion(), loaded + 2);
    EXPECT_EQ (icon.svg.svgText, text);
}

// Returns a 40 x 40 transparent ARGB image. Without a callback the icon is fitted to the whole
// image; with one, the callback draws instead. Comparisons therefore always use images of the same
// size.
juce::Image paintIcon (const QXVSvg& svg, std::function<void (juce::Graphics&)> paint = {})
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    if (paint)
        paint (g);
    else
        svg.paintSVG (g, { 0.0f, 0.0f, 40.0f, 40.0f });
    return image;
}

TEST (Svg, ColourChosenBeforeTheDocumentAppliesOnLoad)
{
    QXVSvg svg;
    // With no document loaded, the colour is still remembered in hasColour, and painting leaves
    // every pixel transparent (tolerance 0).
    svg.setColour (juce::Colours::lime, false);
    EXPECT_TRUE (svg.hasColour);
    EXPECT_EQ (countDifferingPixels (paintIcon (svg), juce::Image (juce::Image::ARGB, 40, 40, true), 0), 0);

    svg.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
    const auto image = paintIcon (svg);
    EXPECT_TRUE (pixelNear (image, 20, 27, juce::Colours::lime, 2)); // the chevron's point, fitted to 40 px

    // A second resource starts from its own text and takes the colour at once.
    svg.setData (BinaryData::Offline_Button_Icon_svg, (size_t) BinaryData::Offline_Button_Icon_svgSize);
    // Lime is 0xFF00FF00, so the rewritten text must name #00FF00 and contain no #FFFFFF in any
    // letter case.
    EXPECT_TRUE (svg.svgText.contains ("#00FF00"));
    EXPECT_FALSE (svg.svgText.containsIgnoreCase ("#FFFFFF"));
}

TEST (Svg, RotationAndNaturalSize)
{
    // An arrow pointing right: a quarter turn clockwise makes it point down.
    Icon right (R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><path d="M0 0L10 5L0 10Z" fill="#FFFFFF"/></svg>)");
    Icon down (R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><path d="M0 0L10 0L5 10Z" fill="#FFFFFF"/></svg>)");
    right.svg.rotation = juce::MathConstants<float>::halfPi;
    // The allowance of a few differing pixels leaves room for antialiased edges that differ after
    // the rotation.
    EXPECT_LE (countDifferingPixels (paintIcon (right.svg), paintIcon (down.svg), 8), 8);

    // Draws at natural size by passing a 20000-px square centred on (20, 20), the image centre,
    // with a justification and a value. The test expects centred/0 and topLeft/7.5 to give
    // identical pixels, and bottomRight/-1 on the down arrow to come within 4 pixels, so those
    // arguments do not move the drawing here.
    const auto natural = [] (const QXVSvg& svg, juce::Justification justification, float value) {
        return paintIcon (svg, [&] (juce::Graphics& g) {
            svg.paintSVG (g, { 20.0f - 10000.0f, 20.0f - 10000.0f, 20000.0f, 20000.0f }, justification, value);
        });
    };
    const auto rotatedNatural = natural (right.svg, juce::Justification::centred, 0.0f);
    EXPECT_EQ (countDifferingPixels (rotatedNatural, natural (right.svg, juce::Justification::topLeft, 7.5f), 0), 0);
    EXPECT_LE (countDifferingPixels (rotatedNatural, natural (down.svg, juce::Justification::bottomRight, -1.0f), 8), 4);

    // Natural size: 10 px wide around the centre (20, 20), nothing beyond.
    down.svg.rotation = 0.0f;
    const auto plain = natural (down.svg, juce::Justification::centred, 0.0f);
    // At natural size the down arrow spans 15..25 on both axes. (20, 16) lies just under its top
    // edge, (20, 27) below its point, and (10, 16) left of it.
    EXPECT_GT (plain.getPixelAt (20, 16).getAlpha(), 200);
    EXPECT_EQ (plain.getPixelAt (20, 27).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (10, 16).getAlpha(), 0);
}

TEST (Svg, ZeroViewBoxIsDrawnUntransformed)
{
    // A viewBox width of 0 gives nothing to scale by, so the rect is drawn at its own 2..6
    // coordinates: (4, 4) is covered and (20, 20) stays empty.
    Icon flat (R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10" viewBox="0 0 0 10"><rect x="2" y="2" width="4" height="4" fill="#FFFFFF"/></svg>)");
    const auto image = paintIcon (flat.svg);
    EXPECT_GT (image.getPixelAt (4, 4).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

TEST (Svg, TextThatDoesNotParseDrawsNothing)
{
    // Neither a non-XML string nor XML without an svg root yields a drawing. Even so, the text is
    // kept, setColour is accepted, the content area is empty, and both paintSVG forms leave the
    // image blank.
    for (const char* text : { "not a document", "<?xml version=\"1.0\"?><notsvg/>" })
    {
        Icon broken (text);
        EXPECT_TRUE (broken.svg.svgText.isNotEmpty());
        broken.svg.setColour (juce::Colours::red, false);
        EXPECT_TRUE (broken.svg.getContentArea().isEmpty()) << text;
        const auto image = paintIcon (broken.svg, [&] (juce::Graphics& g) {
            broken.svg.paintSVG (g, { 0.0f, 0.0f, 40.0f, 40.0f });
            broken.svg.paintSVG (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Justification::centred, 1.0f);
        });
        EXPECT_EQ (countDifferingPixels (image, juce::Image (juce::Image::ARGB, 40, 40, true), 0), 0) << text;
    }
}

juce::MemoryBlock makePng (int width, int height)
{
    // An RGB image, blue with its left half yellow. The Graphics is scoped so drawing ends before
    // the image is encoded as PNG.
    juce::Image image (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::yellow);
        g.fillRect (0, 0, width / 2, height);
    }
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

TEST (ScaledImage, ResampledToTheDrawnSizeAndScale)
{
    const auto png = makePng (64, 32);
    QXVScaledImage scaled;
    // data points into png, which lives until the test ends. The image is only decoded and
    // resampled when drawn.
    scaled.data = png.getData();
    scaled.dataSize = (int) png.getSize();

    scaled.setBounds ({ 10.0f, 5.0f, 40.0f, 20.0f });
    EXPECT_FALSE (scaled.image.isValid()); // nothing built before the first paint

    juce::Image target (juce::Image::ARGB, 60, 30, true);
    {
        juce::Graphics g (target);
        scaled.draw (g);
    }
    // At scale 1 the image matches the 40 x 20 bounds. Drawn from x 10, x 15 falls in the yellow
    // half (10..30), x 45 in the blue half (30..50), and x 5 outside.
    EXPECT_EQ (scaled.image.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_TRUE (pixelNear (target, 15, 15, juce::Colours::yellow, 4));
    EXPECT_TRUE (pixelNear (target, 45, 15, juce::Colours::blue, 4));
    EXPECT_EQ (target.getPixelAt (5, 15).getAlpha(), 0);

    // A display with twice the pixels rebuilds the image at twice the size.
    juce::Image doubled (juce::Image::ARGB, 120, 60, true);
    {
        juce::Graphics g (doubled);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scaled.draw (g);
    }
    // The 2x transform is read back as scale 2, giving an 80 x 40 image. Logical x 15 lands on
    // device pixel 30, which is still yellow.
    EXPECT_FLOAT_EQ (scaled.scale, 2.0f);
    EXPECT_EQ (scaled.image.getBounds(), juce::Rectangle<int> (0, 0, 80, 40));
    EXPECT_TRUE (pixelNear (doubled, 30, 30, juce::Colours::yellow, 4));

    // Zero width draws nothing.
    scaled.setBounds ({ 10.0f, 5.0f, 0.0f, 20.0f });
    juce::Image empty (juce::Image::ARGB, 60, 30, true);
    {
        juce::Graphics g (empty);
        scaled.draw (g);
    }
    EXPECT_EQ (countDifferingPixels (empty, juce::Image (juce::Image::ARGB, 60, 30, true), 0), 0);
}

TEST (IconsSheet, EveryIconInThreeColours)
{
    struct Resource
    {
        const char* name;
        const char* data;
        int size;
    };
    const Resource icons[] {
        { "Arrow_Icon_Left", BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize },
        { "Arrow_Icon_Right", BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize },
        { "Arrow_Down", BinaryData::Arrow_Down_svg, BinaryData::Arrow_Down_svgSize },
        { "Offline_Button_Icon", BinaryData::Offline_Button_Icon_svg, BinaryData::Offline_Button_Icon_svgSize },
        { "Online_Button_Icon", BinaryData::Online_Button_Icon_svg, BinaryData::Online_Button_Icon_svgSize },
        { "Offline_Button_Tab", BinaryData::Offline_Button_Tab_svg, BinaryData::Offline_Button_Tab_svgSize },
        { "Online_Button_Tab", BinaryData::Online_Button_Tab_svg, BinaryData::Online_Button_Tab_svgSize },
    };
    using namespace QXVInterfaceDefines;
    const juce::Colour colours[] { Colors::MONO_100, Colors::YELLOW_100, Colors::PURPS_200 };

    const int nameWidth = 170, cellWidth = 150, rowHeight = 64;
    // 170 + 4 x 150 = 770 px wide and 64 x 7 = 448 px high: a name column, one cell for the
    // artwork's own colours, three for the recolourings, and one row per icon.
    juce::Image sheet (juce::Image::ARGB, nameWidth + 4 * cellWidth, rowHeight * (int) std::size (icons), true);
    juce::Graphics g (sheet);
    g.fillAll (Colors::MONO_800);
    for (int row = 0; row < (int) std::size (icons); ++row)
    {
        const auto& icon = icons[row];
        const auto y = row * rowHeight;
        g.setColour (Colors::MONO_200);
        g.setFont (Fonts::INTERTEXT_SM);
        g.drawText (icon.name, 10, y, nameWidth - 10, rowHeight, juce::Justification::centredLeft);

        // The artwork's own colours at natural size, then three recolourings fitted to the cell.
        QXVSvg own;
        own.setData (icon.data, (size_t) icon.size);
        ASSERT_NE (own.drawable, nullptr) << icon.name;
        const auto view = own.getContentArea();
        // Every icon's content area starts at the origin.
        EXPECT_EQ (view.getPosition(), juce::Point<float>()) << icon.name;
        const auto ownCentre = juce::Point<float> ((float) nameWidth + cellWidth / 2.0f, (float) y + rowHeight / 2.0f);
        // A 20000-px square centred on the first cell draws the icon at natural size, as in
        // RotationAndNaturalSize.
        own.paintSVG (g, juce::Rectangle<float> (20000.0f, 20000.0f).withCentre (ownCentre), juce::Justification::centred, 0.0f);

        for (int column = 0; column < 3; ++column)
        {
            QXVSvg svg;
            svg.setData (icon.data, (size_t) icon.size);
            svg.setColour (colours[column], false);
            // Recolouring column c starts at 170 + (c + 1) x 150, so c = 0 begins at 320. Reducing
            // by 12 leaves a 126 x 40 area.
            const auto cell = juce::Rectangle<float> ((float) (nameWidth + (column + 1) * cellWidth), (float) y, (float) cellWidth,
                                                      (float) rowHeight)
                                  .reduced (12.0f);
            svg.paintSVG (g, cell);

            // The centre row of the cell shows the chosen colour somewhere (every icon crosses it).
            bool found = false;
            const auto probeY = (int) cell.getCentreY();
            // Scans the cell's centre row and stops at the first pixel within distance 3 of the
            // chosen colour.
            for (int x = (int) cell.getX(); x < (int) cell.getRight() && ! found; ++x)
                found = colourDistance (sheet.getPixelAt (x, probeY), colours[column]) <= 3;
            EXPECT_TRUE (found) << icon.name << " in colour " << column;
        }
    }
    writeSnapshot (sheet, "icons");
}
} // namespace

TEST (Svg, OpacitiesAreWrittenAlikeUnderADecimalCommaLocale)
{
    const orbitone::test::ScopedProcessLocale german (orbitone::test::DECIMAL_COMMA_LOCALE);
    // ASSERT rather than EXPECT: if the decimal-comma locale cannot be set, the test stops instead
    // of passing without checking anything.
    ASSERT_TRUE (german.isSet());
    Icon icon (layeredDocument);
    icon.svg.setColour (juce::Colour (0x80050607), false);
    const auto root = icon.document();
    ASSERT_NE (root, nullptr);
    // Under that locale, 128/255 still comes out with a decimal point, the same string the default
    // locale gives.
    EXPECT_EQ (attributeOf (*root, "one", "fill-opacity"), "0.501960813999176");
    EXPECT_EQ (attributeOf (*root, "two", "stroke-opacity"), "0.501960813999176");
}
