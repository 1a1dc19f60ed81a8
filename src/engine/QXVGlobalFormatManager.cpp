/*
 * Registers JUCE's basic formats first, then two further formats, neither made the default format.
 */
#include "QXVGlobalFormatManager.h"
#include "QXVCorvexaMP3Format.h"
#include "QXVCorvexaWavFormat.h"

QXVGlobalFormatManager::QXVGlobalFormatManager()
{
    registerBasicFormats();
    registerFormat (new QXVCorvexaWavFormat(), false);
    registerFormat (new QXVCorvexaMP3Format(), false);
}
