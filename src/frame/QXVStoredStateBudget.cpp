/*
 * Estimates, without writing anything, how many bytes and how much markup a loaded state's XML
 * would take once the plug-in has added everything it may add, and compares that with the guarded
 * reader's limits. The constructor turns the largest document into a Shape tree once; each
 * attribute keeps the larger of its written value and its reserve. check walks that Shape and the
 * content together through _measure, which matches children by tag in order and adds into one
 * Totals. The first limit exceeded, tested in a fixed order, decides the refusal.
 */
#include "QXVStoredStateBudget.h"

// The fields are int64, so sums over large content do not overflow int.
struct QXVStoredStateBudget::Totals
{
    // The declaration and the space after it, and the line ends the Lines layout gives it.
    juce::int64 bytes = 39 + QXVStoredXmlWriter::LINES_DECLARATION_BYTES;
    juce::int64 equalsSigns = 2; // version="1.0" encoding="UTF-8"
    juce::int64 elements = 0;
    juce::int64 attributes = 0;
    int deepest = 0;
    juce::int64 widestElement = 0;
    juce::int64 longestValue = 0;
};

QXVStoredStateBudget::QXVStoredStateBudget (const juce::XmlElement& largest, const Reserve& reserve) : mShape (_shapeOf (largest, reserve))
{
}

// Each field takes its own maximum, so the result can pair one extent's bytes with the other's
// equals signs. It is an upper bound on both extents rather than either one.
QXVStoredStateBudget::Extent QXVStoredStateBudget::larger (const Extent& a, const Extent& b)
{
    return { juce::jmax (a.writtenBytes, b.writtenBytes), juce::jmax (a.equalsSigns, b.equalsSigns), juce::jmax (a.readBytes, b.readBytes) };
}

QXVStoredStateBudget::Shape QXVStoredStateBudget::_shapeOf (const juce::XmlElement& element, const Reserve& reserve)
{
    Shape shape;
    shape.tagName = element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        shape.attributes.emplace_back (name, larger (QXVStoredXmlWriter::measureValue (element.getAttributeValue (i)), reserve (element, name)));
    }
    // Text nodes get no Shape; only elements are matched by tag.
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            shape.children.push_back (_shapeOf (*child, reserve));
    return shape;
}

void QXVStoredStateBudget::_measure (const Shape* shape, const juce::XmlElement* content, int depth, Totals& totals)
{
    // At every call at least one pointer is non-null: check passes the content, and recursion
    // passes either a child shape or an unmatched content child.
    const auto& tagName = shape != nullptr ? shape->tagName : content->getTagName();
    const auto tagBytes = (juce::int64) tagName.getNumBytesAsUTF8();

    ++totals.elements;
    totals.deepest = juce::jmax (totals.deepest, depth);
    // <tag ...></tag>, or <tag .../> when empty.
    totals.bytes += 2 * tagBytes + 5 + QXVStoredXmlWriter::linesBytesOfElement (depth);

    juce::int64 attributes = 0;
    const auto count = [&] (const juce::String& name, const Extent& extent) {
        ++attributes;
        // ' name="value"'
        totals.bytes += (juce::int64) name.getNumBytesAsUTF8() + 4 + extent.writtenBytes + QXVStoredXmlWriter::linesBytesOfAttribute (depth, tagName);
        // One equals sign belongs to the attribute itself; the rest are those inside its value.
        totals.equalsSigns += 1 + extent.equalsSigns;
        totals.longestValue = juce::jmax (totals.longestValue, extent.readBytes);
    };

    if (shape != nullptr)
    {
        for (const auto& [name, reserve] : shape->attributes)
        {
            auto extent = reserve;
            // A shaped attribute that the content also holds counts at the larger of the reserve
            // and the content's value.
            if (content != nullptr && content->hasAttribute (name))
                extent = larger (extent, QXVStoredXmlWriter::measureValue (content->getStringAttribute (name)));
            count (name, extent);
        }
    }
    if (content != nullptr)
    {
        for (int i = 0; i < content->getNumAttributes(); ++i)
        {
            const auto name = content->getAttributeName (i);
            // Attributes already counted through the shape are skipped here, so none is counted
            // twice.
            const bool shaped = shape != nullptr
                                && std::any_of (shape->attributes.begin(), shape->attributes.end(), [&name] (const auto& a) { return a.first == name; });
            if (! shaped)
                count (name, QXVStoredXmlWriter::measureValue (content->getAttributeValue (i)));
        }
    }
    totals.attributes += attributes;
    totals.widestElement = juce::jmax (totals.widestElement, attributes);

    // The n-th child of a tag in the shape meets the n-th child of that tag in the content, compared
    // exactly, as the trees they become are searched.
    std::vector<const juce::XmlElement*> unmatched;
    if (content != nullptr)
        for (auto* child : content->getChildIterator())
            if (! child->isTextElement())
                unmatched.push_back (child);

    if (shape != nullptr)
    {
        for (const auto& childShape : shape->children)
        {
            const juce::XmlElement* match = nullptr;
            for (auto& candidate : unmatched)
            {
                if (candidate != nullptr && candidate->getTagName() == childShape.tagName)
                {
                    // Nulling the taken candidate makes the next shape child with the same tag
                    // take the next content child. Example: shape A, A over content A1, B, A2
                    // pairs A with A1 and A with A2, and B is then measured as it is.
                    match = std::exchange (candidate, nullptr);
                    break;
                }
            }
            // A shape child with no match is measured with null content, at its reserved size.
            _measure (&childShape, match, depth + 1, totals);
        }
    }
    for (const auto* child : unmatched)
        if (child != nullptr)
            _measure (nullptr, child, depth + 1, totals);
}

QXVGuardedXmlReader::Refusal QXVStoredStateBudget::check (const juce::XmlElement& content, const QXVGuardedXmlReader::Limits& limits) const
{
    using Refusal = QXVGuardedXmlReader::Refusal;

    Totals totals;
    // The shape applies only when the root tags agree; otherwise the whole content counts as it
    // is.
    _measure (content.getTagName() == mShape.tagName ? &mShape : nullptr, &content, 1, totals);

    if (totals.deepest > limits.maxDepth)
        return Refusal::TooDeep;
    if (totals.elements > limits.maxElements)
        return Refusal::TooManyElements;
    if (totals.widestElement > limits.maxAttributesPerElement || totals.attributes > limits.maxAttributes
        || totals.equalsSigns > (juce::int64) QXVGuardedXmlReader::MAX_EQUALS_PER_ATTRIBUTE * limits.maxAttributes)
        return Refusal::TooManyAttributes;
    if (totals.longestValue > limits.maxAttributeValueBytes)
        return Refusal::AttributeTooLong;
    if (totals.bytes > limits.maxBytes)
        return Refusal::TooLarge;
    return Refusal::None;
}
