#include "QXVLogger.h"

QXVLogger::QXVLogger (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
QXVLogger::~QXVLogger() = default;
void QXVLogger::log (QXVLogLevel, const juce::String&) {}
void QXVLogger::writeToLogStatic (const juce::String&) {}
