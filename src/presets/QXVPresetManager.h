#pragma once

#include "frame/QXVCurrentPresetInfo.h"
#include "QXVDiskPresetFavorites.h"
#include "QXVDiskPresetTags.h"
#include "QXVPresetActions.h"
#include "frame/QXVPresetManagerInterface.h"
#include "QXVPresetPacks.h"
#include "QXVSubPresetActions.h"
#include "frame/QXVProcessorAccess.h"

#include <memory>

// Owns the preset records and actions of one instance. Its construction reads the favourites and the
// tags of every preset file once, synchronously, and starts the current-preset record at its defaults.
class QXVPresetManager : public QXVPresetManagerInterface,
                         public QXVProcessorAccess
{
public:
    explicit QXVPresetManager (QXVProcessorInterface* processorInterface);

    QXVPresetActions* getPresetActions() override { return mPresetActions.get(); }
    QXVDiskPresetTags* getPresetTags() override { return mPresetTags.get(); }
    QXVDiskPresetFavorites* getPresetFavorites() override { return mPresetFavorites.get(); }
    QXVSubPresetActions* getSubPresetActions() override { return mSubPresetActions.get(); }
    QXVPresetPacks* getPresetPacks() override { return mPresetPacks.get(); }
    QXVCurrentPresetInfo* getCurrentPresetInfo() override { return mCurrentPresetInfo.get(); }

private:
    // Set once here and never replaced; destroyed in reverse order.
    const std::unique_ptr<QXVDiskPresetFavorites> mPresetFavorites;
    const std::unique_ptr<QXVDiskPresetTags> mPresetTags;
    const std::unique_ptr<QXVPresetActions> mPresetActions;
    const std::unique_ptr<QXVSubPresetActions> mSubPresetActions;
    const std::unique_ptr<QXVPresetPacks> mPresetPacks;
    const std::unique_ptr<QXVCurrentPresetInfo> mCurrentPresetInfo;
};
