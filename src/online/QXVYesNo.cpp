/*
 * Holds a question card with two answers for the issue list. The constructor keeps the texts,
 * labels, icon and both callbacks, and the getters return them unchanged. getButtonDescriptions
 * builds the two buttons from these, each wrapping its own copy of a callback.
 */
#include "QXVYesNo.h"

namespace QXVIssues
{
YesNo::YesNo (QXVProcessorInterface* processorInterface, juce::String message, juce::String subMessage, juce::String prompt,
              std::function<void()> firstCallback, std::function<void()> secondCallback, juce::String firstLabel, juce::String secondLabel,
              IconData iconData)
    : IssueBase (processorInterface),
      mMessage (std::move (message)),
      mSubMessage (std::move (subMessage)),
      mPrompt (std::move (prompt)),
      mFirstCallback (std::move (firstCallback)),
      mSecondCallback (std::move (secondCallback)),
      mFirstLabel (std::move (firstLabel)),
      mSecondLabel (std::move (secondLabel)),
      mIconData (iconData)
{
}

std::vector<IssueBase::ButtonDescription> YesNo::getButtonDescriptions() const
{
    // The buttons share the callbacks by copy, so a card outliving the question still works.
    const auto answer = [] (std::function<void()> callback) {
        return [callback = std::move (callback)] {
            // An empty std::function is skipped rather than called, because calling it would throw
            // std::bad_function_call.
            if (callback)
                callback();
            return true;
        };
    };
    // The first label goes with the first callback and the second with the second, and the vector
    // keeps that order.
    return { { mFirstLabel, answer (mFirstCallback) }, { mSecondLabel, answer (mSecondCallback) } };
}

juce::String YesNo::getMessageToUser() const { return mMessage; }

juce::String YesNo::getSubMessageToUser() const { return mSubMessage; }

juce::String YesNo::getPromptToUser() const { return mPrompt; }

IconData YesNo::getPanelIconData() const { return mIconData; }

bool YesNo::isUnskippable() const { return true; }
} // namespace QXVIssues
