#pragma once

#include "QXVButtonStyle.h"
#include "QXVButtonStyleBase.h"
#include "QXVParameterControlBase.h"
#include "QXVValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The editor's one button: bound to a host parameter or a state property, it writes its on/off
// state there on the press and follows the value when it changes elsewhere. Its look is the owned
// style object. It never takes keyboard focus.
//
// Linux: JUCE maps the command key to ctrl, so ctrl with the left button is a popup-menu click; a
// command click is reached with the command key and a mouse button that is not a popup click,
// i.e. ctrl with the middle button.
class QXVButton : public juce::TextButton,
                  public QXVParameterControlBase,
                  public QXVValueTreeControlBase
{
public:
    explicit QXVButton (QXVProcessorInterface* processorInterface);
    ~QXVButton() override;

    // Builds the style of a factory value; the same value again, or a value without a style,
    // keeps the current one. The flag is accepted and not used.
    void setButtonStyle (QXVButtonStyle style, bool = false);
    // Installs a style of the caller's making (the view then configures it).
    void installStyle (std::unique_ptr<QXVButtonStyleBase> style);

    void setOnRotation (float radians);
    void setOffRotation (float radians);

    // What a click should do with this mouse event.
    static bool isPopupMenuClick (const juce::ModifierKeys& modifiers);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void resized() override;
    using juce::TextButton::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void buttonStateChanged() override;

    void connectedParameterChanged() override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    std::function<void (const juce::MouseEvent&)> onDoubleClick;
    std::function<void (const juce::MouseEvent&)> onPopupMenuClick;
    std::function<void (const juce::MouseEvent&)> onCommandClick;
    std::function<void()> onFadedClick;
    std::function<void()> onExternalUpdate;
    float mOnRotation = 0.0f;
    float mOffRotation = 0.0f;
    bool mFadesOnClick = false;
    bool mInverted = false;
    QXVButtonStyle mStyleValue = QXVButtonStyle::NeumorphicText;
    std::unique_ptr<QXVButtonStyleBase> mStyle;

private:
    QXVProcessorInterface* _processor() const { return QXVValueTreeControlBase::mProcessorInterface; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVButton)
};
