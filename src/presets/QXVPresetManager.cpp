/*
 * Builds the six parts the manager owns, each given the same processor interface; members are
 * built in declaration order, so favourites and tags are read before the actions exist.
 */
#include "QXVPresetManager.h"

QXVPresetManager::QXVPresetManager (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface),
      mPresetFavorites (std::make_unique<QXVDiskPresetFavorites> (processorInterface)),
      mPresetTags (std::make_unique<QXVDiskPresetTags> (processorInterface)),
      mPresetActions (std::make_unique<QXVPresetActions> (processorInterface)),
      mSubPresetActions (std::make_unique<QXVSubPresetActions> (processorInterface)),
      mPresetPacks (std::make_unique<QXVPresetPacks> (processorInterface)),
      mCurrentPresetInfo (std::make_unique<QXVCurrentPresetInfo> (processorInterface))
{
}
