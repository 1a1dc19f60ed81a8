/*
 * Maps each style value to a newly allocated style bound to the given button, and hands ownership
 * to the caller. Values with no case return null, which QXVButton::setButtonStyle treats as "keep
 * the current style".
 */
#include "QXVButtonStyleFactory.h"

#include "QXVBS_ActionableIssuePanelButton.h"
#include "QXVBS_FlatDualSVG.h"
#include "QXVBS_FlatSVG.h"
#include "QXVBS_FlatSVGAlt.h"
#include "QXVBS_NeumorphicSVG.h"
#include "QXVBS_NeumorphicText.h"
#include "QXVBS_NeumorphicV2.h"
#include "QXVBS_TextOne.h"
#include "QXVBS_NeumorphicTextRed.h"
#include "QXVBS_NeumorphicTextAlt1.h"
#include "QXVBS_NeumorphicTextAlt2.h"
#include "QXVBS_FlatSVGFill.h"
#include "QXVBS_FlatSVGBackplate.h"
#include "QXVBS_FlatSVGPrimaryColor.h"
#include "QXVBS_FlatSVGText.h"
#include "QXVBS_FlatStroke.h"
#include "QXVBS_NeumorphicSVGAlt1.h"
#include "QXVBS_TextOneLabelled.h"
#include "QXVBS_TextTwo.h"
#include "QXVBS_MiniRadioWithText.h"
#include "QXVBS_CheckBox.h"
#include "QXVBS_PresetBrowserTag.h"
#include "QXVBS_PresetBrowserRow.h"
#include "QXVBS_PackBrowserRow.h"
#include "QXVBS_EngineTabs.h"
#include "QXVBS_VerticalPill.h"
#include "QXVBSQuarn_MBWidgetTab.h"
#include "QXVBSVelmora_InstrumentTabButton.h"
#include "QXVBSVelmora_LeftBarNavButton.h"
#include "QXVBSVelmora_InstrumentPowerButton.h"
#include "QXVBSVelmora_CurveCursorModeButton.h"
#include "QXVBSVelmora_MBWidgetTab.h"
#include "QXVBSVelmora_DistortionTabLeft.h"
#include "QXVBSVelmora_DistortionTabRight.h"
#include "QXVBSVelmora_TextAndSVGCentered.h"
#include "QXVBSVelmora_OnlineOfflineButton.h"
#include "QXVBSVelmora_ContentPopupRow.h"
#include "QXVBSVelmora_TagChoicePresetPopup.h"
#include "QXVBS_PlenoraTab.h"
#include "QXVBS_PlenoraText.h"
#include "QXVBS_PlenoraPrimary.h"

namespace QXVButtonStyleFactory
{
namespace
{
// One helper so each case is a single line. Style must be constructible from a QXVButton pointer.
// The pointer must be non-null, because the base style constructor reads the button's processor
// interface to build its shadow.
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
        // This is also the value a new button starts with. Asking a fresh button for it returns
        // early in setButtonStyle, keeping the instance installed by the constructor.
        case QXVButtonStyle::NeumorphicText: return make<QXVBS_NeumorphicText> (button);
        case QXVButtonStyle::NeumorphicV2: return make<QXVBS_NeumorphicV2> (button);
        case QXVButtonStyle::FlatSVG: return make<QXVBS_FlatSVG> (button);
        case QXVButtonStyle::FlatSVGAlt: return make<QXVBS_FlatSVGAlt> (button);
        case QXVButtonStyle::FlatDualSVG: return make<QXVBS_FlatDualSVG> (button);
        case QXVButtonStyle::NeumorphicSVG: return make<QXVBS_NeumorphicSVG> (button);
        // TextOne, TextOneLabelled and TextTwo share TextOne's layout and colour rules. TextTwo
        // differs only in its four state colours, and TextOneLabelled replaces paint and accepts
        // setLabel.
        case QXVButtonStyle::TextOne: return make<QXVBS_TextOne> (button);
        case QXVButtonStyle::ActionableIssuePanelButton: return make<QXVBS_ActionableIssuePanelButton> (button);
        case QXVButtonStyle::NeumorphicTextRed: return make<QXVBS_NeumorphicTextRed> (button);
        case QXVButtonStyle::NeumorphicTextAlt1: return make<QXVBS_NeumorphicTextAlt1> (button);
        case QXVButtonStyle::NeumorphicTextAlt2: return make<QXVBS_NeumorphicTextAlt2> (button);
        case QXVButtonStyle::FlatSVGFill: return make<QXVBS_FlatSVGFill> (button);
        case QXVButtonStyle::FlatSVGBackplate: return make<QXVBS_FlatSVGBackplate> (button);
        case QXVButtonStyle::FlatSVGPrimaryColor: return make<QXVBS_FlatSVGPrimaryColor> (button);
        case QXVButtonStyle::FlatSVGText: return make<QXVBS_FlatSVGText> (button);
        case QXVButtonStyle::FlatStroke: return make<QXVBS_FlatStroke> (button);
        case QXVButtonStyle::NeumorphicSVGAlt1: return make<QXVBS_NeumorphicSVGAlt1> (button);
        case QXVButtonStyle::TextOneLabelled: return make<QXVBS_TextOneLabelled> (button);
        case QXVButtonStyle::TextTwo: return make<QXVBS_TextTwo> (button);
        case QXVButtonStyle::MiniRadioWithText: return make<QXVBS_MiniRadioWithText> (button);
        case QXVButtonStyle::CheckBox: return make<QXVBS_CheckBox> (button);
        // The tag style previews the post-click state while pressed, unlike the row and pill
        // styles below, which follow QXVButtonColors or their own rules.
        case QXVButtonStyle::PresetBrowserTag: return make<QXVBS_PresetBrowserTag> (button);
        case QXVButtonStyle::PresetBrowserRow: return make<QXVBS_PresetBrowserRow> (button);
        case QXVButtonStyle::PackBrowserRow: return make<QXVBS_PackBrowserRow> (button);
        case QXVButtonStyle::EngineTabs: return make<QXVBS_EngineTabs> (button);
        case QXVButtonStyle::VerticalPill: return make<QXVBS_VerticalPill> (button);
        case QXVButtonStyle::Quarn_MBWidgetTab: return make<QXVBSQuarn_MBWidgetTab> (button);
        case QXVButtonStyle::Velmora_InstrumentTabButton: return make<QXVBSVelmora_InstrumentTabButton> (button);
        case QXVButtonStyle::Velmora_LeftBarNavButton: return make<QXVBSVelmora_LeftBarNavButton> (button);
        case QXVButtonStyle::Velmora_InstrumentPowerButton: return make<QXVBSVelmora_InstrumentPowerButton> (button);
        case QXVButtonStyle::Velmora_CurveCursorModeButton: return make<QXVBSVelmora_CurveCursorModeButton> (button);
        case QXVButtonStyle::Velmora_MBWidgetTab: return make<QXVBSVelmora_MBWidgetTab> (button);
        case QXVButtonStyle::Velmora_DistortionTabLeft: return make<QXVBSVelmora_DistortionTabLeft> (button);
        case QXVButtonStyle::Velmora_DistortionTabRight: return make<QXVBSVelmora_DistortionTabRight> (button);
        case QXVButtonStyle::Velmora_TextAndSVGCentered: return make<QXVBSVelmora_TextAndSVGCentered> (button);
        case QXVButtonStyle::Velmora_OnlineOfflineButton: return make<QXVBSVelmora_OnlineOfflineButton> (button);
        case QXVButtonStyle::Velmora_ContentPopupRow: return make<QXVBSVelmora_ContentPopupRow> (button);
        case QXVButtonStyle::Velmora_TagChoicePresetPopup: return make<QXVBSVelmora_TagChoicePresetPopup> (button);
        case QXVButtonStyle::PlenoraTab: return make<QXVBS_PlenoraTab> (button);
        case QXVButtonStyle::PlenoraText: return make<QXVBS_PlenoraText> (button);
        case QXVButtonStyle::PlenoraPrimary: return make<QXVBS_PlenoraPrimary> (button);
        // A value with no case ends here. Since the caller has already recorded the value, the old
        // style stays on screen under the new value.
        default: return nullptr;
    }
}
} // namespace QXVButtonStyleFactory
