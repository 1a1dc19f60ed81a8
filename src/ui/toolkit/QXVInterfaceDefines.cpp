/*
 * Defines the embedded typefaces, each made from a font file's bytes and size compiled into
 * BinaryData, and the fonts the interface draws with, each naming one of those typefaces and a
 * size, most with one further value.
 */
#include "QXVInterfaceDefines.h"

#include <BinaryData.h>

namespace QXVInterfaceDefines
{
namespace Fonts
{
const QXVEmbeddedTypeface INTER_SEMIBOLD { BinaryData::InterSemiBoldslnt0_ttf, (size_t) BinaryData::InterSemiBoldslnt0_ttfSize };
// These objects sit at namespace scope in one file, so they are initialised in the order written:
// each typeface must stay defined above the fonts that use it.
const QXVEmbeddedFont INTERTEXT_XSM { INTER_SEMIBOLD, 8.0f, 0.025f };
const QXVEmbeddedFont INTERTEXT_SM { INTER_SEMIBOLD, 10.0f, 0.02f };
const QXVEmbeddedFont INTERTEXT_BASE { INTER_SEMIBOLD, 12.0f, 0.0167f };
const QXVEmbeddedFont INTERTEXT_LG { INTER_SEMIBOLD, 14.0f, 0.0143f };
const QXVEmbeddedFont INTERTEXT_JUMBO { INTER_SEMIBOLD, 40.0f, 0.005f };
const QXVEmbeddedTypeface SHAPIRO_SUPER_EXTD { BinaryData::Shapiro95SuperExtd_ttf, (size_t) BinaryData::Shapiro95SuperExtd_ttfSize };
const QXVEmbeddedFont DISPLAYTEXT_SM { SHAPIRO_SUPER_EXTD, 16.0f, 0.0125f };
const QXVEmbeddedFont DISPLAYTEXT_BASE { SHAPIRO_SUPER_EXTD, 20.0f, 0.01f };
const QXVEmbeddedTypeface MPLUS_ROUNDED { BinaryData::MPLUSRounded1cMedium_ttf, (size_t) BinaryData::MPLUSRounded1cMedium_ttfSize };
} // namespace Fonts

namespace Plenora
{
const QXVEmbeddedTypeface A2RGMono { BinaryData::A2RGMONOMedium_otf, (size_t) BinaryData::A2RGMONOMedium_otfSize };
const QXVEmbeddedFont A2RGMono12pt { A2RGMono, 12.0f };
} // namespace Plenora
} // namespace QXVInterfaceDefines
