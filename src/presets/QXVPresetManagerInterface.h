#pragma once

struct QXVCurrentPresetInfo;

class QXVPresetManagerInterface
{
public:
    virtual ~QXVPresetManagerInterface() = default;
    virtual QXVCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
