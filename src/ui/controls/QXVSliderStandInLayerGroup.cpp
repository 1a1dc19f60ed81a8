/*
 * Stores the drag type and a container rectangle anchored at the origin, which the header's
 * getters return unchanged.
 */
#include "QXVSliderStandInLayerGroup.h"

QXVSliderStandInLayerGroup::QXVSliderStandInLayerGroup (int dragType, int containerWidth, int containerHeight)
    : mDragType (dragType), mContainerSize (0, 0, containerWidth, containerHeight)
{
}
