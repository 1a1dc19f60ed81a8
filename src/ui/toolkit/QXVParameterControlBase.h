#pragma once

#include "parameters/QXVParameter.h"

class QXVProcessorInterface;

// Binds a widget to one host parameter by index and forwards the parameter's notifications to a
// few hooks. The widget writes the parameter itself; this base only listens. Message thread only.
class QXVParameterControlBase : public QXVParameter::Listener
{
public:
    explicit QXVParameterControlBase (QXVProcessorInterface* processorInterface);
    ~QXVParameterControlBase() override;

    // Binds to parameter 0..18 and shows its value at once. An index without a parameter leaves
    // the control unbound (and logs it) instead of listening to nothing.
    void connectToParameter (int parameterIndex);

    void parameterChanged (const juce::String& parameterID) override;
    void parameterMappingChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void lockStateChanged (const juce::String& parameterID) override;

    virtual void updateFromParameter (float normalisedValue, float mappedValue) = 0;
    virtual void connectedParameterChanged() {}
    virtual void updateParameterMapping() {}
    virtual void updateDisplayedModulators() {}
    virtual void updateLockedParameterDisplay() {}

    int mParameterIndex = -1;
    bool mIsConnected = false;
    bool mShowLockOption = false;
    QXVParameter* mParameter = nullptr;
    QXVProcessorInterface* const mProcessorInterface;

private:
    bool _isBoundID (const juce::String& parameterID) const;
    void _disconnect();

    JUCE_DECLARE_NON_COPYABLE (QXVParameterControlBase)
};
