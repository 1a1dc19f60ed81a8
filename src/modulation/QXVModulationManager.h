#pragma once

#include "QXVModulationHighlightState.h"
#include "QXVModulationMatrixState.h"
#include "QXVModulationPanelState.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVSafeListenerList.h"

#include <array>
#include <memory>
#include <utility>
#include <juce_graphics/juce_graphics.h>

class QXVParameter;
class QXVProcessorNodeBase;

// Makes and removes modulation connections and reads and writes their settings. A connection has no
// object of its own: its settings are properties of the node state of the parameter's node, and its
// existence is a connection request to the graph manager from the modulator node (-1). This product
// has no modulator node, so the graph never holds such a connection. Message thread.
class QXVModulationManager : public QXVMessageListener,
                             public QXVProcessorAccess
{
public:
    class Listener : public QXVProcessorAccess
    {
    public:
        explicit Listener (QXVProcessorInterface* processorInterface);
        virtual ~Listener();
        virtual void connectionBypassStateChanged (int parameterIndex, int modulatorIndex);

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    // What a removed connection held, so that it can be put back.
    struct RemovedConnection
    {
        bool valid = false;
        int modulatorIndex = -1;
        int parameterIndex = -1;
        float amount = 0.0f;
        bool bypassed = false;
        bool bipolar = false;
        float remapSkew = 0.0f;
        int depthModulatorIndex = -1;
        float depthRange = 0.0f;
        bool depthRemoved = false;
    };

    // Colours of a drawn connection: the amount and the depth range.
    using ColourPair = std::pair<juce::Colour, juce::Colour>;
    enum ModulationColour
    {
        CurrentModulatorColour = 0,
        OtherModulatorColour,
        BypassedModulatorColour
    };

    explicit QXVModulationManager (QXVProcessorInterface* processorInterface);
    ~QXVModulationManager() override;

    void createModulationConnection (int parameterIndex, int modulatorIndex, bool unused);
    RemovedConnection removeModulationConnection (int parameterIndex, int modulatorIndex, bool unused);
    void createDepthModulationConnection (int parameterIndex, int modulatorIndex, int unusedIndex, bool unusedA, bool unusedB);
    // Folds the depth range back into the amount; returns the depth modulator and the range it had.
    std::pair<int, float> removeDepthModulationConnection (int parameterIndex, int depthModulatorIndex, int modulatorIndex, bool unused);
    bool isNewModConnectionAcceptable (int parameterIndex, int modulatorIndex);

    float getModulationAmount (int parameterIndex, int modulatorIndex);
    void setModulationAmount (int parameterIndex, int modulatorIndex, float amount);
    bool isModulationBypassed (int parameterIndex, int modulatorIndex);
    bool isModulationBiPolar (int parameterIndex, int modulatorIndex);
    void setModulationBipolar (int parameterIndex, int modulatorIndex, bool isBipolar);
    float getDepthModulationRange (int parameterIndex, int modulatorIndex);

    void sendConnectionBypassChangedMessage (int parameterIndex, int modulatorIndex);

    // The amount after a depth range is folded back into it: the range alone when there was no
    // amount, the amount alone when their signs differ, their clamped sum otherwise.
    static float _foldDepthIntoAmount (float amount, float range);

    QXVModulationMatrixState* getModulationMatrixState() noexcept { return mMatrixState.get(); }
    QXVModulationHighlightState* getModulationHighlightState() noexcept { return mHighlightState.get(); }
    QXVModulationPanelState* getModulationPanelState() noexcept { return mPanelState.get(); }

    bool isModulationMatrixAvailable() const noexcept { return mModulationMatrixAvailable; }
    const ColourPair& getModulationColours (ModulationColour which) const noexcept { return mModulationColours[(size_t) which]; }

    QXVSafeListenerList<Listener>& getListeners() noexcept { return mListeners; }

    void messageReceived (const QXVMessage* message) override;

private:
    QXVParameter& _parameter (int parameterIndex);
    QXVProcessorNodeBase* _nodeOf (const QXVParameter& parameter);
    int _modulationChannel (const QXVParameter& parameter, int modulatorIndex) const;
    juce::var _getSetting (int parameterIndex, int modulatorIndex, int type, const juce::var& fallback);
    void _setSetting (int parameterIndex, int modulatorIndex, int type, const juce::var& value);

    QXVSafeListenerList<Listener> mListeners;
    std::unique_ptr<QXVModulationMatrixState> mMatrixState;
    std::unique_ptr<QXVModulationHighlightState> mHighlightState;
    std::unique_ptr<QXVModulationPanelState> mPanelState;
    bool mModulationMatrixAvailable = false;
    std::array<ColourPair, 3> mModulationColours;
};
