#pragma once

#include "QXVCurrentPresetInfo.h"
#include "QXVPresetManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

// Stand-in: holds the current-preset record with its defaults.
class QXVPresetManager : public QXVPresetManagerInterface,
                         public QXVProcessorAccess
{
public:
    explicit QXVPresetManager (QXVProcessorInterface* processorInterface);

    QXVCurrentPresetInfo* getCurrentPresetInfo() override { return &mCurrentPresetInfo; }

private:
    QXVCurrentPresetInfo mCurrentPresetInfo;
};
