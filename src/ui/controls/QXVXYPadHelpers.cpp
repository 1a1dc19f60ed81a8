/*
 * Turns pad values into parameter writes. Both setters drop a null parameter or a non-finite
 * value, snap the value on the parameter's current mapping in mapped units, and pass the
 * normalised result to _write, which either joins the pad's drag or makes a gesture of its own.
 */
#include "QXVXYPadHelpers.h"

#include "parameters/QXVParameter.h"
#include "ui/toolkit/QXVParameterControlBase.h"
#include "ui/toolkit/QXVParameterGesture.h"

#include <algorithm>
#include <cmath>

bool QXVXYPadHelpers::approximatelyEqual (float a, float b) noexcept
{
    return QXVParameterControlBase::approximatelyEqual (a, b);
}

void QXVXYPadHelpers::setParameterMappedValue (QXVParameter* parameter, float mappedValue, QXVParameterGesture* drag)
{
    if (parameter == nullptr || ! std::isfinite (mappedValue))
        return;
    const auto& mapping = parameter->getCurrentMapping();
    _write (parameter, QXVParameter::normalise (mapping, QXVParameter::snap (mapping, mappedValue)), drag);
}

void QXVXYPadHelpers::setParameterNormValue (QXVParameter* parameter, float normalisedValue, QXVParameterGesture* drag)
{
    if (parameter == nullptr || ! std::isfinite (normalisedValue))
        return;
    const auto& mapping = parameter->getCurrentMapping();
    // Clamping comes first, so 1.3 is treated as 1.0, the top of the normalised range, before it
    // is denormalised, snapped and normalised again.
    const auto mapped = QXVParameter::denormalise (mapping, std::clamp (normalisedValue, 0.0f, 1.0f));
    _write (parameter, QXVParameter::normalise (mapping, QXVParameter::snap (mapping, mapped)), drag);
}

void QXVXYPadHelpers::_write (QXVParameter* parameter, float normalisedValue, QXVParameterGesture* drag)
{
    // Compared in normalised units, so a value that snaps back onto the current one opens no
    // gesture at all.
    if (approximatelyEqual (normalisedValue, parameter->getValue()))
        return;

    // Checked before isDragging so that a drag that lost the pad never reaches either of the
    // writes below.
    if (drag != nullptr && drag->wasTakenAway())
        return;
    if (drag != nullptr && drag->isDragging())
    {
        // No end here: the drag closes its gesture at the release.
        drag->beginGesture (*parameter);
        parameter->setValue (normalisedValue);
        parameter->sendValueChangedMessageToListeners (normalisedValue);
        return;
    }

    parameter->beginChangeGesture();
    parameter->setValue (normalisedValue);
    parameter->sendValueChangedMessageToListeners (normalisedValue);
    parameter->endChangeGesture();
}
