#include "QXVRequestBase.h"

QXVRequestBase::QXVRequestBase (juce::String name, QXVProcessorInterface* processorInterface)
    : QXVThreadPoolJobBase (name, QXVThreadPoolType::PrimaryAction),
      QXVProcessorAccess (processorInterface),
      mRequestIdentifier (juce::Uuid().toString())
{
}
