#pragma once

#include "QXVTopBarAnimatedButton.h"
#include "frame/QXVMessageListener.h"

// The bell: opens the notification popup, carries a red dot while notifications wait, and turns
// into a spinner while an installer download runs.
class QXVTopBarNotificationButton : public QXVTopBarAnimatedButton,
                                    public QXVMessageListener
{
public:
    explicit QXVTopBarNotificationButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarNotificationButton() override;

    bool hasActiveJobs() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    void messageReceived (const QXVMessage* message) override;

    // Where the dot sits: its top-left corner 4 right of and 10 above the centre.
    juce::Rectangle<float> getBadgeBounds() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarNotificationButton)
};
