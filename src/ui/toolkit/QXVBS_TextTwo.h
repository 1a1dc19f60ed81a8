#pragma once

#include "QXVBS_TextOne.h"

// The text style with lighter colours while on and darker ones under the mouse.
class QXVBS_TextTwo : public QXVBS_TextOne
{
public:
    explicit QXVBS_TextTwo (QXVButton* button);
};
