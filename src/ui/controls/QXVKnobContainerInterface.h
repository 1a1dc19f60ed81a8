#pragma once

// What a knob's layers ask of the container that holds the knob: which modulator its
// modulation-depth slider shows. The knob container implements it and hands itself to its knob.
class QXVKnobContainerInterface
{
public:
    virtual ~QXVKnobContainerInterface() = default;

    // The modulator whose connection the depth slider shows; -1 for none.
    virtual int getShownModulatorIndex() const = 0;
};
