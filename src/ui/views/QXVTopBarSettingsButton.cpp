/*
 * Constructs and destroys the gear button; it adds no behaviour of its own.
 */
#include "QXVTopBarSettingsButton.h"

QXVTopBarSettingsButton::QXVTopBarSettingsButton (QXVProcessorInterface* processorInterface) : QXVButton (processorInterface) {}

QXVTopBarSettingsButton::~QXVTopBarSettingsButton() = default;
