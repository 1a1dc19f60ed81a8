#pragma once

#include "QXVParameterGesture.h"
#include "parameters/QXVParameter.h"

#include <memory>

class QXVProcessorInterface;

// Binds a widget to one host parameter by index and forwards the parameter's notifications to a
// few hooks. The widget writes the parameter itself; this base only listens. Message thread only.
class QXVParameterControlBase : public QXVParameter::Listener
{
public:
    explicit QXVParameterControlBase (QXVProcessorInterface* processorInterface);
    ~QXVParameterControlBase() override;

    // Binds to parameter 0..18 and shows its value at once. An index without a parameter leaves
    // the control unbound (and logs it) instead of listening to nothing. A drag in progress ends.
    void connectToParameter (int parameterIndex);

    // The control's mouse drag and the host gesture it holds open, made with the first drag; it ends
    // the gesture whatever takes the control away, this base's destruction included.
    QXVParameterGesture& getGesture();
    // A drag of this control lost its control and its press is still held: nothing may be written.
    bool isDragTakenAway() const noexcept { return mGesture != nullptr && mGesture->wasTakenAway(); }

    // A click's write (a reset, a typed value, a button's new state): the bound parameter is set
    // inside a gesture of its own (begin, value, end), so that hosts recording in touch or latch
    // mode keep it. A value the parameter already holds is not written: the host hears nothing of it.
    void writeParameterAsGesture (float normalisedValue);
    // Equal within float rounding: a difference no larger than the smallest normal float, or than
    // float epsilon times the larger magnitude; values that are not finite compare exactly.
    static bool approximatelyEqual (float a, float b) noexcept;

    void parameterChanged (const juce::String& parameterID) override;
    void parameterMappingChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void lockStateChanged (const juce::String& parameterID) override;

    virtual void updateFromParameter (float normalisedValue, float mappedValue) = 0;
    virtual void connectedParameterChanged() {}
    virtual void updateParameterMapping() {}
    virtual void updateDisplayedModulators() {}
    virtual void updateLockedParameterDisplay() {}
    // A drag was taken away while the control lives on: by default it shows the parameter's value.
    virtual void dragTakenAway();

    int mParameterIndex = -1;
    bool mIsConnected = false;
    bool mShowLockOption = false;
    QXVParameter* mParameter = nullptr;
    QXVProcessorInterface* const mProcessorInterface;

private:
    std::unique_ptr<QXVParameterGesture> mGesture;

    bool _isBoundID (const juce::String& parameterID) const;
    void _disconnect();

    JUCE_DECLARE_NON_COPYABLE (QXVParameterControlBase)
};
