/*
 * Implements the program-wide style by overriding LookAndFeel_V4 callbacks. The constructor sets
 * the dark colour scheme and the colour IDs that JUCE components look up, and the draw methods use
 * palette constants and embedded fonts. Popup menus are handled by several calls:
 * getIdealPopupMenuItemSize measures each item, drawPopupMenuBackground and drawPopupMenuItem
 * paint them, and items named with "HEADER_" become section headers. Tooltips run
 * layoutTooltipText in both getTooltipBounds and drawTooltip, so the box is sized from the same
 * layout that is drawn. Two local helpers, verticalGradient and insetFrame, are shared by the
 * menu, tooltip and lasso drawing.
 */
#include "QXVLookAndFeel.h"

#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

namespace
{
// The gradient runs from the top edge to the bottom edge along the vertical centre line. Example:
// width 10, height 40 runs from (5,0) to (5,40); integer division puts width 7 at x 3.
juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, int width, int height)
{
    const auto x = (float) (width / 2);
    return juce::ColourGradient (top, x, 0.0f, bottom, x, (float) height, false);
}

// A half-pixel inset puts a 1 px stroke on pixel centres. Width 20 gives x 0.5 with width 19. jmax
// keeps a zero-sized area from going negative.
juce::Rectangle<float> insetFrame (int width, int height)
{
    return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
}
} // namespace

QXVLookAndFeel::QXVLookAndFeel()
{
    // Clearing the cache makes the typefaces that were cached earlier get looked up again through
    // getTypefaceForFont.
    juce::Typeface::clearTypefaceCache();
    // JUCE's own windows (the save dialog's file browser, alerts) take the palette's dark scheme;
    // every text on it keeps at least 4.5:1 against what lies behind it.
    setColourScheme ({ Colors::MONO_800, Colors::MONO_900, Colors::MONO_800, Colors::MONO_500, Colors::MONO_100, Colors::PURPS_300,
                       Colors::MONO_000, Colors::PURPS_400, Colors::MONO_100 });
    // Text fields are light pills (fillTextEditorBackground): dark text, a purple selection.
    setColour (juce::TextEditor::textColourId, Colors::MONO_900);
    setColour (juce::TextEditor::highlightColourId, Colors::PURPS_300);
    setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_000);
    // A transparent menu window lets the rounded corners in drawPopupMenuBackground show what lies
    // behind them.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::ScrollBar::thumbColourId, Colors::PURPS_200);
    setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_000);
}

QXVLookAndFeel::~QXVLookAndFeel() = default;

void QXVLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                    bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    // Half the thickness gives round ends on a vertical bar. For a horizontal bar, the rounded
    // rectangle limits the corner to half the smaller side.
    const auto corner = (float) width / 2.0f;
    juce::Path track;
    track.addRoundedRectangle ((float) x, (float) y, (float) width, (float) height, corner);
    g.setColour (scrollBar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillPath (track);

    // The thumb is clipped to the track so its rounded ends never pass beyond the track.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (track);
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    auto colour = scrollBar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (0.25f);
    g.setColour (colour);
    g.fillRoundedRectangle (thumb.toFloat(), corner);
}

// With this width the corner radius is 3 px.
int QXVLookAndFeel::getDefaultScrollbarWidth() { return 6; }

juce::Typeface::Ptr QXVLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();
    // These Inter styles all resolve to the one embedded semibold typeface; every other font falls
    // through to the default lookup.
    if (font.getTypefaceName() == "Inter"
        && (style == "SemiBold" || style == "Semi Bold" || style == "Medium" || style == "Regular"))
        return Fonts::INTER_SEMIBOLD.get();
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Path QXVLookAndFeel::getTickShape (float height)
{
    juce::Path dot;
    // The dot is a circle built at 10 units. A height of zero or less returns it at that size
    // unscaled.
    dot.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    if (height > 0.0f)
        dot.applyTransform (dot.getTransformToScaleToFit (0.0f, 0.0f, height, height, true));
    return dot;
}

void QXVLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (Colors::MONO_000);
    // Half the height as the radius gives pill-shaped ends.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height / 2.0f);
}

void QXVLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::CaretComponent* QXVLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    // Seen on the light text-field pill.
    caret->setColour (juce::CaretComponent::caretColourId, Colors::PURPS_300);
    return caret;
}

void QXVLookAndFeel::drawLasso (juce::Graphics& g, juce::Component& lassoComponent)
{
    const auto frame = insetFrame (lassoComponent.getWidth(), lassoComponent.getHeight());
    g.setColour (Colors::RED_100.withAlpha ((juce::uint8) 0x26));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (Colors::RED_100);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);
}

void QXVLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto frame = insetFrame (width, height);
    g.setGradientFill (verticalGradient (Colors::MONO_500, Colors::MONO_700, width, height));
    if (! juce::Desktop::canUseSemiTransparentWindows())
    {
        // An opaque menu window (no compositing window manager) comes filled white: rounded corners
        // would leave white squares over the editor, so the menu is square there.
        g.fillRect (0, 0, width, height);
        // The border gets a lighter gradient than the fill.
        g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
        g.drawRect (frame, 1.0f);
        return;
    }
    g.fillRoundedRectangle (frame, 8.0f);
    g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);
}

void QXVLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    // Insets each axis by 5 %: a 200x20 item becomes 180x18.
    auto r = area.reduced (juce::roundToInt ((float) area.getWidth() * 0.05f), juce::roundToInt ((float) area.getHeight() * 0.05f));

    if (isSeparator)
    {
        // The divider is drawn at the vertical middle of the inset row.
        QXVGraphicHelpers::drawHorizontalDividerLine (g, (float) (r.getY() + r.getHeight() / 2), (float) r.getX(), (float) r.getRight(),
                                                      Colors::MONO_400.withAlpha ((juce::uint8) 0), Colors::MONO_400, 1.0f);
        return;
    }

    auto textColour = isActive ? Colors::MONO_100 : Colors::MONO_300;
    auto markColour = textColour;
    // A disabled item is never highlighted, even under the mouse.
    const bool highlighted = isActive && isHighlighted;
    if (highlighted)
    {
        g.setColour (Colors::MONO_000);
        g.fillRoundedRectangle (r.toFloat(), 8.0f);
        textColour = markColour = Colors::MONO_600;
    }

    // Horizontal padding is at most 5 px: width 200 gives min(5, 10) = 5.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto menuFont = getPopupMenuFont();
    // The font is capped so that 1.3 times its height fits the row: an 18 px row caps it at about
    // 13.8.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (menuFont.getHeight() > maxFontHeight)
        menuFont.setHeight (maxFontHeight);
    g.setFont (menuFont);

    // The icon column, a square the size of the font height, is reserved even when there is no
    // icon, so plain and ticked items stay aligned.
    auto iconArea = r.removeFromLeft (juce::jmin (juce::roundToInt (maxFontHeight), r.getWidth()));
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::jmin (juce::roundToInt (maxFontHeight * 0.5f), r.getWidth()));
    }
    else if (isTicked)
    {
        // A ticked item that isn't highlighted turns its text white to stand out.
        if (! highlighted)
            textColour = markColour = Colors::MONO_000;
        auto tickArea = iconArea.toFloat().reduced (4.0f);
        // The tick area loses a fifth of its width on each side; the unit dot is then scaled to
        // fit it without distortion.
        tickArea = tickArea.reduced (tickArea.getWidth() / 5.0f, 0.0f);
        const auto tick = getTickShape (1.0f);
        g.setColour (markColour);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        // The chevron size comes from the uncapped menu font, not from the capped menuFont.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The strip is taken off the right, so the text area ends before the chevron.
        const auto strip = r.removeFromRight (juce::jmin ((int) arrowH, r.getWidth()));
        const auto x = (float) strip.getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path chevron;
        chevron.startNewSubPath (x, cy - arrowH / 2.0f);
        chevron.lineTo (x + arrowH / 2.0f, cy);
        chevron.lineTo (x, cy + arrowH / 2.0f);
        g.setColour (markColour);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    const auto textArea = r.withTrimmedRight (juce::jmin (3, r.getWidth()));
    // Item text always uses INTERTEXT_SM; the capped menuFont only sizes the icon column and the
    // shortcut.
    auto attributed = QXVGraphicHelpers::escapeMusicalNotes (text, Fonts::INTERTEXT_SM, textColour);
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.draw (g, textArea.toFloat());

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcuts are drawn at 75 % height and 95 % width, right-aligned in the same area as the
        // text.
        auto shortcutFont = menuFont.withHeight (menuFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.setColour (textColour);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::String QXVLookAndFeel::getSectionHeaderTitle (const juce::String& sectionName)
{
    // Seven is the length of "HEADER_". Example: "x_header_Presets" gives "Presets"; a name
    // without the marker gives an empty title.
    const auto index = sectionName.indexOfIgnoreCase ("HEADER_");
    return index < 0 ? juce::String() : sectionName.substring (index + 7);
}

void QXVLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (Fonts::INTERTEXT_BASE);
    g.setColour (Colors::MONO_000);
    // Indented 28 px from the left of the header area.
    g.drawFittedText (getSectionHeaderTitle (sectionName), area.getX() + 28, area.getY(), area.getWidth() - 28, area.getHeight(),
                      juce::Justification::centredLeft, 1);
}

void QXVLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                                int& idealHeight)
{
    if (isSeparator)
    {
        // A separator is 50 px wide and a tenth of the standard height tall, or 10 px when no
        // height is given.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // Applies the same font cap as drawPopupMenuItem, so the measured size matches what is drawn.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    juce::String measured = text;
    // Only a leading, case-sensitive "HEADER_" counts here; the marker is dropped before
    // measuring, and headers get a shorter row.
    if (text.startsWith ("HEADER_"))
    {
        idealHeight = (int) (font.getHeight() * 1.25f);
        measured = text.substring (7);
    }
    else
    {
        idealHeight = (int) (font.getHeight() * 1.5f);
    }
    // Padding is twice the row height. Example: font 14 and a text width of 80.3 give height 21
    // and width 81 + 42 = 123.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (measured)) + 2 * idealHeight;
}

juce::Font QXVLookAndFeel::getComboBoxFont (juce::ComboBox&) { return Fonts::INTERTEXT_SM; }

juce::PopupMenu::Options QXVLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& comboBox, juce::Label&)
{
    // The popup is at least a fifth wider than the box (100 becomes 120), has one column and 21 px
    // items, and scrolls to the selected item.
    return juce::PopupMenu::Options()
        .withTargetComponent (&comboBox)
        .withItemThatMustBeVisible (comboBox.getSelectedId())
        .withMinimumWidth (comboBox.getWidth() + comboBox.getWidth() / 5)
        .withMaximumNumColumns (1)
        .withStandardItemHeight (21);
}

juce::TextLayout QXVLookAndFeel::layoutTooltipText (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    // Text wraps by word at 350 px.
    attributed.setLineSpacing (3.0f);
    attributed.append (text, Fonts::INTERTEXT_SM, Colors::MONO_100);
    juce::TextLayout layout;
    layout.createLayout (attributed, 350.0f);
    return layout;
}

juce::Rectangle<int> QXVLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText);
    const auto w = (int) (layout.getWidth() + 23.0f);
    const auto h = (int) (layout.getHeight() + 15.0f);
    // The tip goes to the left of the cursor in the right half of the area and to the right of it
    // otherwise. With an area from 0 to 1000 and w 200, a cursor at x 700 gives x 488 and one at x
    // 300 gives 324.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - (h + 6) : screenPos.y + 6;
    // The box is then shifted to fit inside the parent area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void QXVLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto frame = insetFrame (width, height);
    g.setGradientFill (verticalGradient (Colors::MONO_600, Colors::MONO_700, width, height));
    g.fillRect (frame);
    g.setGradientFill (verticalGradient (Colors::MONO_400, Colors::MONO_600, width, height));
    juce::Path border;
    border.addRectangle (frame);
    g.strokePath (border, juce::PathStrokeType (1.0f));

    g.setColour (Colors::MONO_100);
    // Drawn from the same layout as getTooltipBounds, offset 12 px right and 7 px down inside the
    // padding.
    layoutTooltipText (text).draw (g, { 12.0f, 7.0f, (float) width, (float) height });
}

void QXVLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDragging)
{
    // Three short ridges across the corner, where dragging resizes the window.
    g.setColour (isMouseOver || isMouseDragging ? Colors::MONO_300 : Colors::MONO_400);
    const auto w = (float) width, h = (float) height;
    // Each ridge reaches one step further from the corner. An 18x18 resizer gives reaches of 4, 8
    // and 12, each ending 2 px from the edges.
    const auto step = juce::jmin (w, h) / 4.5f;
    for (int ridge = 1; ridge <= 3; ++ridge)
    {
        const auto reach = step * (float) ridge;
        g.drawLine (w - reach, h - 2.0f, w - 2.0f, h - reach, 1.5f);
    }
}
