/*
 * Holds the rules for the editor's UI scale as pure functions over plain values: reading a stored
 * scale, choosing the display a window is on, snapping a requested scale to the defined factors
 * that fit that display, and sizing a window from a scale. open chains them for an opening window:
 * the stored value, or else the snapped default, sized by truncation; only a size beyond the
 * display's usable share is snapped again and sized by rounding. sizeThroughHostTransform models a
 * host that measures a size through its transform and back.
 */
#include "QXVEditorScaleRules.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVStoredNumber.h"

#include <cmath>
#include <limits>

std::optional<double> QXVEditorScaleRules::readStoredScale (const juce::var& stored)
{
    double value = 0.0;
    // Any numeric kind is accepted; booleans, objects and other kinds fall to the rejection below.
    if (stored.isDouble() || stored.isInt() || stored.isInt64())
    {
        value = (double) stored;
    }
    else if (stored.isString())
    {
        // Settings written as text come back as text; only text that is wholly a number counts,
        // whatever decimal separator a host set for the process.
        const auto read = QXVStoredNumber::fromText (stored.toString());
        if (! read.has_value())
            return std::nullopt;
        value = *read;
    }
    else
    {
        return std::nullopt;
    }

    // This also rejects NaN and infinity; the bounds themselves count as valid.
    if (! std::isfinite (value) || value < minimumScale || value > maximumScale)
        return std::nullopt;
    return value;
}

std::optional<juce::Rectangle<int>> QXVEditorScaleRules::findUsableArea (juce::Point<int> windowCentre,
                                                                          const std::vector<DisplayArea>& displays)
{
    // The first display in list order whose whole area holds the centre wins.
    for (const auto& display : displays)
        if (display.totalArea.contains (windowCentre))
            return display.userArea;

    const DisplayArea* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::max();
    for (const auto& display : displays)
    {
        const auto distance = display.totalArea.getCentre().toDouble().getDistanceFrom (windowCentre.toDouble());
        // With <=, a tie goes to the later display; a centre on no display takes the usable area
        // of the display whose centre is nearest.
        if (distance <= nearestDistance)
        {
            nearestDistance = distance;
            nearest = &display;
        }
    }
    // Only an empty list of displays reaches this.
    if (nearest == nullptr)
        return std::nullopt;
    return nearest->userArea;
}

double QXVEditorScaleRules::snapToDefinedScaleFactor (double requested, juce::Point<int> baseSize,
                                                      std::optional<juce::Rectangle<int>> usableArea)
{
    const auto& factors = QXVGlobalInfoDefines::EDITOR_SCALE_FACTORS;
    double bestDistance = std::numeric_limits<double>::max();
    size_t bestIndex = 0;
    for (size_t i = 0; i < factors.size(); ++i)
    {
        const double factor = factors[i];
        const double distance = std::abs (requested - factor);
        // Only a factor strictly nearer than the best so far is considered, so of two equally near
        // factors the earlier one wins. The negated test also skips a NaN distance.
        if (! (distance < bestDistance))
            continue;
        // The cap is the largest scale that the usable share of the display allows in both
        // directions, or noDisplayCap without a display. A factor is taken only when the cap
        // leaves it unchanged.
        const double cap = usableArea.has_value()
                               ? juce::jmin (factor, usableArea->getWidth() / (double) baseSize.x * usableWidthShare,
                                             usableArea->getHeight() / (double) baseSize.y * usableHeightShare)
                               : juce::jmin (factor, noDisplayCap);
        if (cap == factor)
        {
            bestDistance = distance;
            bestIndex = i;
        }
    }
    // When no factor fits, the one at index 0 is returned.
    return factors[bestIndex];
}

bool QXVEditorScaleRules::exceedsDisplay (juce::Point<int> size, juce::Rectangle<int> usableArea)
{
    return size.x > usableArea.getWidth() * usableWidthShare || size.y > usableArea.getHeight() * usableHeightShare;
}

juce::Point<int> QXVEditorScaleRules::openingSize (juce::Point<int> baseSize, double scale)
{
    // Truncates: 1.25 × 1003 = 1253.75 gives 1253.
    return { (int) (scale * baseSize.x), (int) (scale * baseSize.y) };
}

juce::Point<int> QXVEditorScaleRules::resizedSize (juce::Point<int> baseSize, double scale)
{
    // Rounds: the same 1.25 × 1003 gives 1254.
    return { juce::roundToInt (baseSize.x * scale), juce::roundToInt (baseSize.y * scale) };
}

QXVEditorScaleRules::Opening QXVEditorScaleRules::open (const juce::var& stored, juce::Point<int> baseSize,
                                                        std::optional<juce::Rectangle<int>> usableArea)
{
    // A damaged value is read as absent, so it is replaced by the snapped default and never
    // gives the window a size of zero or an undefined one.
    const double scale = readStoredScale (stored).value_or (snapToDefinedScaleFactor (1.0, baseSize, usableArea));
    const auto size = openingSize (baseSize, scale);
    // A stored scale that fits is kept exactly, even when it is not a defined factor.
    if (! usableArea.has_value() || ! exceedsDisplay (size, *usableArea))
        return { size, scale };

    // Otherwise the nearest defined factor that fits replaces it, and the size is rounded as for a
    // resize.
    const auto fitted = snapToDefinedScaleFactor (scale, baseSize, usableArea);
    return { resizedSize (baseSize, fitted), fitted };
}

juce::Point<int> QXVEditorScaleRules::sizeThroughHostTransform (juce::Point<int> size, const juce::AffineTransform& hostTransform)
{
    // The integer rectangle is widened to whole pixels each way. For example, width 101 at scale
    // 1.5 measures 152, and that comes back as 102.
    const auto measured = juce::Rectangle<int> (size.x, size.y).transformedBy (hostTransform);
    const auto handedBack = measured.transformedBy (hostTransform.inverted());
    return { handedBack.getWidth(), handedBack.getHeight() };
}
