#pragma once

#include "ui/toolkit/QXVComponent.h"

#include <functional>

// The small down arrow beside a knob whose menu offers the modulation matrix for the knob's
// parameter; empty while the product offers no matrix.
class QXVModulationAssignmentDropdown : public QXVComponent,
                                        public juce::SettableTooltipClient
{
public:
    static constexpr int viewInModMatrixItem = -1;

    explicit QXVModulationAssignmentDropdown (QXVProcessorInterface* processorInterface);
    ~QXVModulationAssignmentDropdown() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::PopupMenu buildMenu() const;
    // Carries out a menu result (0: dismissed); repaints in every case.
    void applyMenuResult (int result);

    std::function<void()> mOnViewInModMatrix;
    juce::Path mArrowPath;
    int mParameterIndex = -1;

private:
    bool _isEnabledWithParents() const;

    JUCE_DECLARE_NON_COPYABLE (QXVModulationAssignmentDropdown)
};
