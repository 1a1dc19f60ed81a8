#include "QXVButtonStyleFactory.h"

#include "QXVBS_ActionableIssuePanelButton.h"
#include "QXVBS_FlatDualSVG.h"
#include "QXVBS_FlatSVG.h"
#include "QXVBS_FlatSVGAlt.h"
#include "QXVBS_NeumorphicSVG.h"
#include "QXVBS_NeumorphicText.h"
#include "QXVBS_NeumorphicV2.h"
#include "QXVBS_TextOne.h"

namespace QXVButtonStyleFactory
{
namespace
{
template <typename Style>
std::unique_ptr<QXVButtonStyleBase> make (QXVButton* button)
{
    return std::make_unique<Style> (button);
}
} // namespace

std::unique_ptr<QXVButtonStyleBase> create (QXVButtonStyle style, QXVButton* button)
{
    switch (static_cast<int> (style))
    {
        case QXVButtonStyle::NeumorphicText: return make<QXVBS_NeumorphicText> (button);
        case QXVButtonStyle::NeumorphicV2: return make<QXVBS_NeumorphicV2> (button);
        case QXVButtonStyle::FlatSVG: return make<QXVBS_FlatSVG> (button);
        case QXVButtonStyle::FlatSVGAlt: return make<QXVBS_FlatSVGAlt> (button);
        case QXVButtonStyle::FlatDualSVG: return make<QXVBS_FlatDualSVG> (button);
        case QXVButtonStyle::NeumorphicSVG: return make<QXVBS_NeumorphicSVG> (button);
        case QXVButtonStyle::TextOne: return make<QXVBS_TextOne> (button);
        case QXVButtonStyle::ActionableIssuePanelButton: return make<QXVBS_ActionableIssuePanelButton> (button);
        default: return nullptr;
    }
}
} // namespace QXVButtonStyleFactory
