/*
 * Lets other code reach a preset manager's favourites, tags and current-preset record without its
 * concrete type; the three types are only forward-declared.
 */
#pragma once

struct QXVCurrentPresetInfo;
class QXVDiskPresetFavorites;
class QXVDiskPresetTags;

class QXVPresetManagerInterface
{
public:
    virtual ~QXVPresetManagerInterface() = default;
    virtual QXVDiskPresetFavorites* getPresetFavorites() = 0;
    virtual QXVDiskPresetTags* getPresetTags() = 0;
    virtual QXVCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
