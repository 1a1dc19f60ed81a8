#include "QXVChangelogViewport.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVRegularFileReader.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <limits>

namespace
{
// Digits and dots with at least one dot: "1.2.0", not "v1.2.0" nor "2024".
bool isVersionHeading (const juce::String& line)
{
    const auto trimmed = line.trim();
    return trimmed.containsChar ('.') && trimmed.containsOnly ("0123456789.");
}

// The content's width beside the scroll bar, and the text's wrapping width inside it.
constexpr int textInset = 14;
constexpr int wrapMargin = 35;
constexpr int contentBottomMargin = 16;
} // namespace

QXVChangelogViewport::QXVChangelogViewport (QXVProcessorInterface* processorInterface, juce::String version)
    : QXVComponent (processorInterface), mChangelogVersion (std::move (version))
{
    mViewport.setViewedComponent (&mChangelogComponent, false);
    mViewport.setScrollBarsShown (true, false, true, false);
    QXVGraphicHelpers::setPresetScrollBarStyle (mViewport);
    addAndMakeVisible (mViewport);
}

QXVChangelogViewport::~QXVChangelogViewport() { mViewport.setViewedComponent (nullptr, false); }

void QXVChangelogViewport::ChangelogComponent::paint (juce::Graphics& g)
{
    mTextLayout.draw (g, juce::Rectangle<int> (textInset, 0, getWidth(), getHeight()).toFloat());
}

juce::String QXVChangelogViewport::readChangelog (const juce::File& file)
{
    // Read on the message thread: a pipe or a device at the file's name is not opened.
    QXVRegularFileReader::Result opened;
    const auto stream = QXVRegularFileReader::openStream (file, std::numeric_limits<juce::int64>::max(), opened);
    if (stream == nullptr)
        return {};

    // Anything may have replaced the file: read no more than the update check ever writes.
    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes, (ssize_t) maximumChangelogBytes);
    if (! stream->isExhausted())
    {
        // Cut before a UTF-8 character the limit split.
        const auto size = bytes.getSize();
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        auto start = size;
        while (start > 0 && (data[start - 1] & 0xc0) == 0x80)
            --start;
        if (start > 0 && data[start - 1] >= 0xc0)
        {
            const auto lead = data[start - 1];
            const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            if (start - 1 + length > size)
                bytes.setSize (start - 1);
        }
    }
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

juce::AttributedString QXVChangelogViewport::buildChangelogText (const juce::String& text)
{
    using namespace QXVInterfaceDefines;
    // A carriage return and line feed make two line breaks, as the saved file is shown.
    const auto normalised = text.trim().replaceCharacters ("\r\n", "\n\n");
    juce::StringArray lines;
    lines.addLines (normalised);

    juce::AttributedString attributed;
    const juce::Font heading = Fonts::INTERTEXT_LG, body = Fonts::INTERTEXT_SM;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (isVersionHeading (line))
        {
            if (i > 0)
                attributed.append ("\n", body);
            attributed.append (line.trim() + "\n", heading);
        }
        else
        {
            attributed.append (line + "\n", body);
        }
    }
    attributed.setColour (Colors::MONO_100);
    attributed.setJustification (juce::Justification::topLeft);
    return attributed;
}

void QXVChangelogViewport::paint (juce::Graphics&)
{
    if (mChangelogComponent.mTextLayout.getNumLines() == 0)
        _layOutChangelog();
}

void QXVChangelogViewport::resized() { mViewport.setBounds (getLocalBounds()); }

void QXVChangelogViewport::_layOutChangelog()
{
    const auto file = QXVFolderManager::getUpdateChangelog (mChangelogVersion);
    if (file == juce::File() || ! file.existsAsFile())
        return;

    const auto contentWidth = getWidth() - scrollBarThickness;
    auto& layout = mChangelogComponent.mTextLayout;
    layout.createLayout (buildChangelogText (readChangelog (file)), (float) (contentWidth - wrapMargin));
    mChangelogComponent.setSize (contentWidth, juce::roundToInt (layout.getHeight()) + contentBottomMargin);
    mChangelogComponent.setVisible (true);
}
