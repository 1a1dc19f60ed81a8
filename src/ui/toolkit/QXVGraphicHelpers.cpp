#include "QXVGraphicHelpers.h"
#include "frame/QXVSharedDefines.h"

juce::String QXVGraphicHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    return text.replace (QXVSpecialCharacters::FlatSymbol, "b")
        .replace (QXVSpecialCharacters::SharpSymbol, "#")
        .replace (QXVSpecialCharacters::DoubleSharpSymbol, "##")
        .replace (QXVSpecialCharacters::DoubleFlatSymbol, "bb");
}
