#pragma once

#include "QXVModulationContainer.h"
#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVLabel.h"
#include "ui/toolkit/QXVParameterControlBase.h"
#include "ui/toolkit/QXVValueTreeControlBase.h"

#include <functional>
#include <memory>

// A compact numeric control: a value as a line of text, optionally with a name. Dragged vertically
// like a knob, clicked to type a value, double-clicked to reset, right-clicked for its menu. Bound to
// a parameter or to a state property (the property wins when both are bound). Over a modulatable
// parameter a modulation container takes drops, and every click while Ctrl (the command key on
// Linux) is held. Message thread only.
class QXVValueReadoutSlider : public QXVComponent,
                              public juce::Label::Listener,
                              public juce::Slider::Listener,
                              public QXVParameterControlBase,
                              public QXVValueTreeControlBase
{
public:
    // Draws the inner slider as text: name, separator and value.
    class QXVLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit QXVLookAndFeel (QXVValueReadoutSlider* owner);

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                               float endAngle, juce::Slider& slider) override;

        // What drawRotarySlider draws for a value.
        juce::AttributedString buildText (float value) const;
        bool isOwnerLocked() const;

        static juce::String defaultValueToText (float value, bool withUnit);
        // The text's leading number; NaN (nothing to read) when it has none.
        static float defaultTextToValue (const juce::String& text);

        juce::Font mFont;
        juce::Colour mValueColour;
        juce::Colour mValueBaseColour;
        juce::String mName;
        juce::Colour mNameColour { 0x00000000 };
        QXVValueReadoutSlider* mOwner;
        juce::Justification mJustification = juce::Justification::centred;
        std::function<juce::String (float, bool)> mValueToText = defaultValueToText;
        std::function<float (const juce::String&)> mTextToValue = defaultTextToValue;
        bool mValueFirst = false;
        juce::String mSeparator = "  ";
        bool mShowLock = true;
    };

    explicit QXVValueReadoutSlider (QXVProcessorInterface* processorInterface);
    ~QXVValueReadoutSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void connectedParameterChanged() override;
    void updateParameterMapping() override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    bool isBoundToProperty() const { return ! mPropertyID.isNull(); }
    bool isBoundToParameter() const { return mIsConnected && mParameter != nullptr; }
    bool isBoundToModulatableParameter() const { return isBoundToParameter() && mParameter->getParamInfo().isModulatable; }

    // The Reset and Lock/Unlock menu of a property binding, and what its choice does.
    juce::PopupMenu _buildPropertyMenu();
    void _applyPropertyMenuResult (int result);
    // Writes the bound property's reset value (the default snapped into the range).
    void _resetProperty();
    // Writes the bound parameter's default, as one host gesture.
    void _resetParameter();
    // Closes the typing field without committing what it holds.
    void _closeEditorDiscarding();

    // The inner slider: it stops following the mouse once its drag was taken away.
    class InnerSlider : public juce::Slider
    {
    public:
        explicit InnerSlider (QXVValueReadoutSlider& owner) : mOwner (owner) {}
        void mouseDrag (const juce::MouseEvent& e) override;

    private:
        QXVValueReadoutSlider& mOwner;
    };

    std::unique_ptr<QXVLabel> mEditorLabel;
    InnerSlider mSlider { *this };
    QXVLookAndFeel mLookAndFeel { this };
    std::unique_ptr<QXVModulationContainer> mModulationContainer;
    bool mDrawBackground = false;
    float mDefaultValue = 0.0f;
    bool mIsResettable = false;

private:
    QXVProcessorInterface* _processor() const { return QXVComponent::mProcessorInterface; }
    void _writeParameter (float normalisedValue);
    void _showPropertyMenu (const juce::MouseEvent& e);

    bool mDragInProgress = false;
    std::unique_ptr<juce::Component> mMenuAnchor;

    JUCE_DECLARE_NON_COPYABLE (QXVValueReadoutSlider)
};
