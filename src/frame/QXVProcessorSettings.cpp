#include "QXVProcessorSettings.h"

QXVProcessorSettings::QXVProcessorSettings (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    if (! mTree.hasProperty ("OversamplingFactor"))
        mTree.setProperty ("OversamplingFactor", 0, nullptr);
    if (! mTree.hasProperty ("InternalBlockSize"))
        mTree.setProperty ("InternalBlockSize", 5, nullptr);
}
