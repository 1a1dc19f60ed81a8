/*
 * Reuses TextOne's layout and painting, replacing only its four state colours.
 */
#include "QXVBS_TextTwo.h"

#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_TextTwo::QXVBS_TextTwo (QXVButton* buttonToPaint) : QXVBS_TextOne (buttonToPaint)
{
    _setColours (Colors::MONO_300, Colors::MONO_500, Colors::MONO_100, Colors::MONO_300);
}
