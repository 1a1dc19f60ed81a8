/*
 * Sets up the format manager with the basic formats first, then registers two further formats.
 */
#include "QXVGlobalFormatManager.h"
#include "engine/QXVCorvexaMP3Format.h"
#include "engine/QXVCorvexaWavFormat.h"

QXVGlobalFormatManager::QXVGlobalFormatManager()
{
    registerBasicFormats();
    // Passing false leaves neither added format as the default one.
    registerFormat (new QXVCorvexaWavFormat(), false);
    registerFormat (new QXVCorvexaMP3Format(), false);
}
