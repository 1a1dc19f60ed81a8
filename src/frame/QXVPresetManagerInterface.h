#pragma once

struct QXVCurrentPresetInfo;
class QXVDiskPresetFavorites;
class QXVDiskPresetTags;
class QXVPresetActions;
class QXVPresetPacks;
class QXVSubPresetActions;

// The presets service as components reach it. Every accessor hands out an object the manager owns
// for its whole life; callers never delete it.
class QXVPresetManagerInterface
{
public:
    virtual ~QXVPresetManagerInterface() = default;
    virtual QXVPresetActions* getPresetActions() = 0;
    virtual QXVDiskPresetTags* getPresetTags() = 0;
    virtual QXVDiskPresetFavorites* getPresetFavorites() = 0;
    virtual QXVSubPresetActions* getSubPresetActions() = 0;
    virtual QXVPresetPacks* getPresetPacks() = 0;
    virtual QXVCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
