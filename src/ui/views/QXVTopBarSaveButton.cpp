#include "QXVTopBarSaveButton.h"

QXVTopBarSaveButton::QXVTopBarSaveButton (QXVProcessorInterface* processorInterface) : QXVButton (processorInterface) {}

QXVTopBarSaveButton::~QXVTopBarSaveButton() = default;
