#include "QXVOrbitoneView.h"

QXVOrbitoneView::QXVOrbitoneView (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    setName ("QXVOrbitoneView");
}
