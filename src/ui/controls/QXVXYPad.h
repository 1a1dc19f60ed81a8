#pragma once

#include "parameters/QXVParameter.h"
#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVParameterGesture.h"

#include <utility>

// Edits two parameters by dragging a round handle over a rectangle (X horizontally, Y vertically),
// and a third one by dragging vertically with Ctrl held or with the wheel over the handle. In
// circular mode the two values lie on a disc. The axis laws are virtual so that a subclass can give
// an axis another law. Message thread only.
class QXVXYPad : public QXVComponent,
                 public QXVParameter::Listener
{
public:
    // Mapped values at the two edges of an axis: left and right, or bottom and top.
    struct AxisRange
    {
        float start;
        float end;
    };

    explicit QXVXYPad (QXVProcessorInterface* processorInterface);
    ~QXVXYPad() override;

    // Any of the three may be null; the pad listens to each one set.
    void setParameters (QXVParameter* xParameter, QXVParameter* yParameter, QXVParameter* zParameter);

    // Axis laws, in mapped values and pixels of the pad.
    virtual float getXFromMappedValue (float value) const;
    virtual float getYFromMappedValue (float value) const;
    virtual float getMappedValueFromX (float x) const;
    virtual float getMappedValueFromY (float y) const;
    virtual juce::Point<float> getXYFromMappedValuesCircular (float xValue, float yValue) const;
    virtual std::pair<float, float> getMappedValuesFromXYCircular (float x, float y) const;

    void parameterChanged (const juce::String& parameterID) override;

    virtual void _paintLabel (juce::Graphics& g);
    virtual void _paintHandle (juce::Graphics& g, bool hovered, bool active);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Moves the handle onto the parameters' current values and repaints.
    void _placeHandle();
    // Whether a point lies on the handle grown by one pixel.
    bool _isOnHandle (juce::Point<float> position) const;

    AxisRange mXRange { -0.05f, 1.05f };
    AxisRange mYRange { -0.05f, 1.05f };
    QXVParameter* mXParameter = nullptr;
    QXVParameter* mYParameter = nullptr;
    QXVParameter* mZParameter = nullptr;
    bool mIsCircular = false;
    juce::Point<float> mCentre;
    float mRadius = 0.0f;
    float mXAtMouseDown = 0.0f;
    float mYAtMouseDown = 0.0f;
    float mZAtMouseDown = 0.0f;
    bool mIsDragging = false;
    bool mIsZDrag = false;
    bool mWheelWasUsed = false;
    bool mHandleOnlyOnHover = false;
    bool mWheelEnabled = true;
    bool mClickMovesHandle = true;
    juce::Rectangle<float> mHandleBounds { 0.0f, 0.0f, 22.0f, 22.0f };
    juce::Point<float> mMouseDownPosition;
    int mHandleStyle = 1;
    float mLabelWidth = 58.0f;
    juce::Path mClipPath;
    juce::MouseCursor mHandleCursor;

protected:
    // A value snapped and limited by a parameter's current mapping; unchanged without one.
    static float _snap (const QXVParameter* parameter, float mappedValue);

private:
    // The press's drag: one host gesture on each parameter it moves, from its first change to the
    // release; it stops writing once something takes the pad away.
    QXVParameterGesture mDrag;

    void _anchorDrag (juce::Point<float> position, bool zDrag);
    // Circular mode: both values from a point of the pad.
    void _writeCircular (juce::Point<float> position);
    void _stopListening();

    JUCE_DECLARE_NON_COPYABLE (QXVXYPad)
};
