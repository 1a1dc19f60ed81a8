#pragma once

#include "QXVEmbeddedFont.h"
#include "frame/QXVInterfaceColors.h"

#include <juce_graphics/juce_graphics.h>

// The program's named colours and fonts. Colours are plain constants (QXVInterfaceColors.h, below
// the models that pick them); typefaces and fonts are made from the embedded font files the first
// time they are read, and never change afterwards.
namespace QXVInterfaceDefines
{
namespace Fonts
{
extern const QXVEmbeddedTypeface INTER_SEMIBOLD;
extern const QXVEmbeddedFont INTERTEXT_XSM;
extern const QXVEmbeddedFont INTERTEXT_SM;
extern const QXVEmbeddedFont INTERTEXT_BASE;
extern const QXVEmbeddedFont INTERTEXT_LG;
extern const QXVEmbeddedFont INTERTEXT_JUMBO;
extern const QXVEmbeddedTypeface SHAPIRO_SUPER_EXTD;
extern const QXVEmbeddedFont DISPLAYTEXT_SM;
extern const QXVEmbeddedFont DISPLAYTEXT_BASE;
// The accidentals drawn beside note names; no ready-made font.
extern const QXVEmbeddedTypeface MPLUS_ROUNDED;
} // namespace Fonts

namespace Plenora
{
extern const QXVEmbeddedTypeface A2RGMono;
extern const QXVEmbeddedFont A2RGMono12pt;
} // namespace Plenora
} // namespace QXVInterfaceDefines
