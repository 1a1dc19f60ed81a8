#pragma once

#include "ui/toolkit/QXVComponent.h"

// What changed in an offered version: the changelog the update check saved for it, version
// lines as headings and the rest in the small font, scrolling vertically. Read and laid out at
// the first paint that finds the file, then kept.
class QXVChangelogViewport : public QXVComponent
{
public:
    QXVChangelogViewport (QXVProcessorInterface* processorInterface, juce::String version);
    ~QXVChangelogViewport() override;

    // The scrolled content: the laid-out text, 14 pixels from its left edge.
    class ChangelogComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        juce::TextLayout mTextLayout;
    };

    // At most this much of the file is read: the update check never writes more.
    static constexpr size_t maximumChangelogBytes = 256 * 1024;
    static constexpr int scrollBarThickness = 4;

    // The file's text, read up to the limit (never splitting a character); empty when there is no
    // such file.
    static juce::String readChangelog (const juce::File& file);
    // The text in its fonts: version lines ("1.2.0") as headings, an empty line before each later
    // one; carriage returns count as line breaks.
    static juce::AttributedString buildChangelogText (const juce::String& text);

    const juce::String& getVersion() const noexcept { return mChangelogVersion; }
    juce::Viewport& getViewport() noexcept { return mViewport; }
    ChangelogComponent& getContent() noexcept { return mChangelogComponent; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String mChangelogVersion;
    juce::Viewport mViewport;
    ChangelogComponent mChangelogComponent;

    void _layOutChangelog();

    JUCE_DECLARE_NON_COPYABLE (QXVChangelogViewport)
};
