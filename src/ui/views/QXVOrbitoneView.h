#pragma once

#include "ui/toolkit/QXVComponent.h"

// The effect's own panel, filling the main view behind the floating panels. For now an empty
// panel in the window's colour: its controls and displays come with their own views.
class QXVOrbitoneView : public QXVComponent
{
public:
    explicit QXVOrbitoneView (QXVProcessorInterface* processorInterface);
};
