#include "QXVPresetManager.h"

QXVPresetManager::QXVPresetManager (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface),
      mPresetFavorites (std::make_unique<QXVDiskPresetFavorites> (processorInterface)),
      mPresetTags (std::make_unique<QXVDiskPresetTags> (processorInterface)),
      mCurrentPresetInfo (std::make_unique<QXVCurrentPresetInfo> (processorInterface))
{
}
