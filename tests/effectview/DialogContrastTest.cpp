// The save dialog that the save button opens in the plug-in window (JUCE's own file browser, as on
// a desktop without a native one): the file name typed through the dialog's peer is readable on
// its field, the caret shows, and every text of the dialog keeps at least 4.5:1 against what lies
// behind it, in the editor's palette.

#include "EffectViewEditor.h"
#include "support/ScreenCapture.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVTopBarSaveButton.h"

using namespace orbitone::test;

namespace
{
double luminance (juce::Colour colour)
{
    const auto channel = [] (juce::uint8 value) {
        const auto v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) + 0.0722 * channel (colour.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The colour a translucent colour shows over an opaque one.
juce::Colour over (juce::Colour top, juce::Colour below) { return below.overlaidWith (top); }

juce::FileChooserDialogBox* findOpenSaveDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); dialog != nullptr && dialog->isShowing())
            return dialog;
    return nullptr;
}

template <typename Type>
void collect (juce::Component& parent, std::vector<Type*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && typed->isShowing())
            found.push_back (typed);
        collect (*child, found);
    }
}

template <typename Type>
std::vector<Type*> all (juce::Component& parent)
{
    std::vector<Type*> found;
    collect (parent, found);
    return found;
}
} // namespace

TEST (SaveDialog, FileNameCaretAndEveryTextAreReadableInThePalette)
{
    EffectViewEditor plugin;
    auto& bar = dynamic_cast<QXVEffectPanelPresetBar&> (*plugin.view().getPresetBar());
    plugin.click (*bar.mSaveButton);
    ASSERT_TRUE (waitUntil ([] { return findOpenSaveDialog() != nullptr; }, 3000)) << "the save button opens the dialog";
    auto& dialog = *findOpenSaveDialog();
    pumpMessages (200);

    // The file name field: click into it and type through the dialog's peer.
    auto* browser = all<juce::FileBrowserComponent> (dialog).front();
    juce::TextEditor* field = nullptr;
    for (auto* editor : all<juce::TextEditor> (*browser))
        if (editor->getParentComponent() == browser)
            field = editor;
    ASSERT_NE (field, nullptr);
    MouseDriver dialogMouse (dialog);
    dialogMouse.click (*field, field->getLocalBounds().toFloat().getCentre());
    // The display's own focus events can arrive after the click on a slow build and move the focus
    // elsewhere; the typing starts once the field holds it, with no event handled in between.
    ASSERT_TRUE (waitUntil ([field]
                            {
                                pumpMessages (20);
                                if (! field->hasKeyboardFocus (false))
                                    field->grabKeyboardFocus();
                                return field->hasKeyboardFocus (false);
                            },
                            3000));
    field->selectAll();
    for (auto character : juce::String ("Warm Pad"))
        dialog.getPeer()->handleKeyPress (juce::KeyPress ((int) character, {}, character));
    pumpMessages (100);
    ASSERT_EQ (field->getText(), "Warm Pad");

    const auto screen = captureOnScreen (dialog);
    ASSERT_TRUE (screen.isValid());
    writeSnapshot (screen, "save-dialog");

    // The field as shown: its background right of the text, and the strongest text pixel.
    const auto fieldArea = dialog.getLocalArea (field, field->getLocalBounds());
    const auto fieldImage = screen.getClippedImage (fieldArea);
    const auto fieldBackground = fieldImage.getPixelAt (fieldImage.getWidth() - fieldImage.getHeight(), fieldImage.getHeight() / 2);
    // The text alone, short of the caret after it.
    double strongest = 1.0;
    const int textStart = field->getLeftIndent(), textEnd = textStart + field->getTextWidth() - 4;
    ASSERT_GT (textEnd - textStart, 20);
    for (int y = 2; y < fieldImage.getHeight() - 2; ++y)
        for (int x = textStart; x < textEnd; ++x)
            strongest = std::max (strongest, contrast (fieldImage.getPixelAt (x, y), fieldBackground));
    EXPECT_GE (strongest, 4.5) << "the typed file name on its field";

    // The caret shows on the field (it may be in the off phase of its blink now).
    juce::CaretComponent* caret = nullptr;
    std::function<void (juce::Component&)> findCaret = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<juce::CaretComponent*> (child))
                caret = c;
            findCaret (*child);
        }
    };
    findCaret (*field);
    ASSERT_NE (caret, nullptr);
    EXPECT_GE (contrast (caret->findColour (juce::CaretComponent::caretColourId), fieldBackground), 3.0) << "a visible caret";

    // Every other text of the dialog against its own background.
    const auto window = dialog.findColour (juce::ResizableWindow::backgroundColourId);
    struct Pair
    {
        juce::String what;
        juce::Colour text, background;
    };
    std::vector<Pair> pairs {
        { "file name", browser->findColour (juce::FileBrowserComponent::filenameBoxTextColourId), fieldBackground },
        { "title", dialog.findColour (juce::FileChooserDialogBox::titleTextColourId), window },
        { "selected text in the field", field->findColour (juce::TextEditor::highlightedTextColourId),
          over (field->findColour (juce::TextEditor::highlightColourId), fieldBackground) },
    };
    for (auto* label : all<juce::Label> (dialog))
        if (label->getText().isNotEmpty() && dynamic_cast<juce::ComboBox*> (label->getParentComponent()) == nullptr)
            pairs.push_back ({ "label " + label->getText(), label->findColour (juce::Label::textColourId),
                               over (label->findColour (juce::Label::backgroundColourId), window) });
    for (auto* button : all<juce::TextButton> (dialog))
        pairs.push_back ({ "button " + button->getButtonText(), button->findColour (juce::TextButton::textColourOffId),
                           over (button->findColour (juce::TextButton::buttonColourId), window) });
    for (auto* box : all<juce::ComboBox> (dialog))
        pairs.push_back ({ "path box", box->findColour (juce::ComboBox::textColourId), over (box->findColour (juce::ComboBox::backgroundColourId), window) });
    for (auto* list : all<juce::FileListComponent> (dialog))
    {
        const auto listBackground = over (list->findColour (juce::ListBox::backgroundColourId), window);
        pairs.push_back ({ "file list", list->findColour (juce::DirectoryContentsDisplayComponent::textColourId), listBackground });
        pairs.push_back ({ "chosen file", list->findColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId),
                           over (list->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId), listBackground) });
    }
    EXPECT_GE (pairs.size(), 6u);
    for (const auto& pair : pairs)
        EXPECT_GE (contrast (pair.text, pair.background), 4.5) << pair.what;

    // The dialog is in the editor's palette: its window and its field.
    EXPECT_EQ (window, QXVInterfaceDefines::Colors::MONO_900);
    EXPECT_LE (colourDistance (fieldBackground, QXVInterfaceDefines::Colors::MONO_000), 4);

    dialog.exitModalState (0);
    pumpMessages (50);
}
