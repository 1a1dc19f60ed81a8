#pragma once

#include "QXVCurrentPresetInfo.h"
#include "QXVDiskPresetFavorites.h"
#include "QXVDiskPresetTags.h"
#include "QXVPresetManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

#include <memory>

// Owns the preset records of one instance. Its construction reads the favourites and the tags of
// every preset file once, synchronously, and starts the current-preset record at its defaults.
class QXVPresetManager : public QXVPresetManagerInterface,
                         public QXVProcessorAccess
{
public:
    explicit QXVPresetManager (QXVProcessorInterface* processorInterface);

    QXVDiskPresetFavorites* getPresetFavorites() override { return mPresetFavorites.get(); }
    QXVDiskPresetTags* getPresetTags() override { return mPresetTags.get(); }
    QXVCurrentPresetInfo* getCurrentPresetInfo() override { return mCurrentPresetInfo.get(); }

private:
    std::unique_ptr<QXVDiskPresetFavorites> mPresetFavorites;
    std::unique_ptr<QXVDiskPresetTags> mPresetTags;
    std::unique_ptr<QXVCurrentPresetInfo> mCurrentPresetInfo;
};
