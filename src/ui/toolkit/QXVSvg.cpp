/*
 * Keeps an SVG icon both as text and as a parsed drawable, and draws it. setData reads the
 * resource into text and parses it. setColour parses that text again, rewrites its colour
 * attributes, writes the result back as the new text and parses it again, so text and drawable
 * always change together and the version counter counts each change. Parsing goes through the
 * guarded XML reader with fixed limits before JUCE builds the drawable.
 */
#include "QXVSvg.h"

#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVStoredNumber.h"
#include "frame/QXVStoredXmlWriter.h"

namespace
{
// Far beyond the plug-in's own icons.
constexpr QXVGuardedXmlReader::Limits SVG_LIMITS { 4 * 1024 * 1024, 64, 100000, 256, 400000, 1024 * 1024 };

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    return QXVGuardedXmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), SVG_LIMITS).document;
}
} // namespace

std::unique_ptr<juce::Drawable> QXVSvg::_parse (const juce::String& text)
{
    const auto document = parseDocument (text);
    // Text the guarded reader rejects gives no drawable.
    if (document == nullptr)
        return {};
    return juce::Drawable::createFromSVG (*document);
}

void QXVSvg::setData (const void* resource, size_t size)
{
    // Compared by address only: new bytes at the same address are not read again.
    if (resource == data)
        return;

    data = resource;
    dataSize = size;
    svgText = resource != nullptr ? juce::String::createStringFromData (resource, (int) size) : juce::String();
    drawable = _parse (svgText);
    ++mDocumentVersion;

    // The colour chosen before the load is burnt into the new document; forced, because the colour
    // itself has not changed.
    if (hasColour)
        setColour (colour, true);
}

void QXVSvg::setColour (juce::Colour newColour, bool force)
{
    if (! force && newColour == colour)
        return;

    colour = newColour;
    // With no document yet, the colour is only stored; setData applies it later because hasColour
    // is set.
    if (svgText.isEmpty())
    {
        hasColour = true;
        return;
    }

    auto document = parseDocument (svgText);
    if (document == nullptr)
    {
        // Text that is no document stays as it is; the icon draws nothing.
        hasColour = true;
        return;
    }

    // Alpha is left out of the hex text and written as opacity instead: 0x80FF8000 gives "#FF8000"
    // and an opacity of 128 / 255, about 0.502.
    const auto colourText = "#" + juce::String::toHexString ((int) (newColour.getARGB() & 0x00FFFFFF)).paddedLeft ('0', 6).toUpperCase();
    // Written without the locale: under a decimal comma the toolkit's SVG reader took "0,5" for 0.
    const auto opacity = QXVStoredNumber::toText ((double) ((float) newColour.getAlpha() / 255.0f));
    const bool writeFill = recolourTarget == 0 || recolourTarget == 2;
    const bool writeStroke = recolourTarget == 1 || recolourTarget == 2;

    const auto recolour = [&] (juce::XmlElement& element) {
        if (writeFill)
        {
            // Only attributes the element already has are replaced, and none is added, so an
            // element without one keeps what the SVG rules give it.
            if (element.hasAttribute ("fill"))
                element.setAttribute ("fill", colourText);
            if (element.hasAttribute ("fill-opacity"))
                element.setAttribute ("fill-opacity", opacity);
        }
        if (writeStroke)
        {
            if (element.hasAttribute ("stroke"))
                element.setAttribute ("stroke", colourText);
            if (element.hasAttribute ("stroke-opacity"))
                element.setAttribute ("stroke-opacity", opacity);
        }
    };

    // Icons keep their coloured shapes within two levels below the root; deeper elements (and the
    // root itself) keep the colours the artwork gave them.
    for (auto* child : document->getChildIterator())
    {
        recolour (*child);
        for (auto* grandchild : child->getChildIterator())
            recolour (*grandchild);
    }

    // Written as every other XML the program writes; read back just below.
    svgText = QXVStoredXmlWriter::toText (*document, QXVStoredXmlWriter::Layout::SingleLine);
    // The rewritten text becomes the base for the next setColour, which finds the same attributes
    // again and overwrites them.
    drawable = _parse (svgText);
    ++mDocumentVersion;
    hasColour = true;
}

juce::Rectangle<float> QXVSvg::getContentArea() const
{
    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
        return composite->getContentArea();
    return {};
}

void QXVSvg::_draw (juce::Graphics& g, juce::AffineTransform placement, juce::Rectangle<float> area) const
{
    // A document that did not parse has text but no drawable: nothing to draw.
    if (svgText.isEmpty() || drawable == nullptr)
        return;

    // The rotation comes after placement and turns about the area's centre, so the icon turns in
    // place.
    const auto transform = placement.rotated (rotation, area.getCentreX(), area.getCentreY());
    drawable->draw (g, 1.0f, transform);
}

void QXVSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto content = getContentArea();
    juce::AffineTransform fit;
    // Without a view box the drawable is drawn untransformed, at its own coordinates.
    if (content.getWidth() > 0.0f && content.getHeight() > 0.0f)
    {
        // Fits the whole view box and centres it: a 24 x 24 box in a 100 x 50 area at (10, 10)
        // scales by 50 / 24, comes out 50 wide and starts at x 35, y 10.
        const auto scale = juce::jmin (area.getWidth() / content.getWidth(), area.getHeight() / content.getHeight());
        fit = juce::AffineTransform::translation (-content.getX(), -content.getY())
                  .scaled (scale)
                  .translated (area.getX() + (area.getWidth() - content.getWidth() * scale) / 2.0f,
                               area.getY() + (area.getHeight() - content.getHeight() * scale) / 2.0f);
    }
    _draw (g, fit, area);
}

void QXVSvg::paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification, float) const
{
    const auto content = getContentArea();
    juce::AffineTransform centre;
    if (content.getWidth() > 0.0f && content.getHeight() > 0.0f)
        centre = juce::AffineTransform::translation (area.getCentreX() - content.getCentreX(), area.getCentreY() - content.getCentreY());
    _draw (g, centre, area);
}
