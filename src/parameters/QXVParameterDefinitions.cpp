#include "QXVParameterDefinitions.h"
#include "frame/QXVSharedDefines.h"

QXVParamInfo QXVParameters::getParameterInfo (int index)
{
    QXVParamInfo info;
    info.identifier = StringID[index];
    info.name = info.identifier.fromLastOccurrenceOf ("_", false, false);
    return info;
}
