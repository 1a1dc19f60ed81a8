#pragma once

#include "QXVGuardedXmlReader.h"
#include "QXVStoredXmlWriter.h"

#include <functional>
#include <vector>
#include <juce_core/juce_core.h>

// The most the documents this plug-in writes of its state can hold: the host's chunk, and the
// sub-presets saved from a node (which hold less of it, less deeply nested, so the chunk's measure
// covers them), in either layout. A load is measured before it changes anything, and refused when
// what it keeps could not be written back readably: kept, it would make the state reopen at its
// defaults.
//
// The measure lays a load's content over the largest document the plug-in writes of its own: every
// element and attribute it writes or may add later (locks, the bypass, names, paths), each at the
// most it ever writes there. Content a load keeps as it came counts as it is; where it fills a place
// the plug-in also writes, the larger counts. So nothing the user does after the load moves the
// state past the measure, and a state the plug-in wrote measures as the load that made it did.
class QXVStoredStateBudget
{
public:
    using Extent = QXVStoredXmlWriter::ValueExtent;
    using Reserve = std::function<Extent (const juce::XmlElement& element, const juce::String& attribute)>;

    // largest: the plug-in's own document with everything it may add; reserve: the most the plug-in
    // writes in each of its attributes.
    QXVStoredStateBudget (const juce::XmlElement& largest, const Reserve& reserve);

    // Whether the content, laid over the largest document (elements matched by tag name, in order),
    // stays within the limits. Content outside it counts as it is.
    QXVGuardedXmlReader::Refusal check (const juce::XmlElement& content, const QXVGuardedXmlReader::Limits& limits) const;

    static Extent larger (const Extent& a, const Extent& b);

private:
    struct Shape
    {
        juce::String tagName;
        std::vector<std::pair<juce::String, Extent>> attributes;
        std::vector<Shape> children;
    };

    struct Totals;

    static Shape _shapeOf (const juce::XmlElement& element, const Reserve& reserve);
    static void _measure (const Shape* shape, const juce::XmlElement* content, int depth, Totals& totals);

    Shape mShape;
};
