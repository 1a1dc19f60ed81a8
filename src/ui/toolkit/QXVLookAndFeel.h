#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QXVProcessorInterface;

// The program-wide look-and-feel, shared by every open editor and installed as JUCE's default:
// scroll bars, popup menus, tooltips, text editors, combo-box popups, the lasso and the corner
// resizer in the program's style, and the "Inter" family mapped to the embedded typeface.
class QXVLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QXVLookAndFeel();
    ~QXVLookAndFeel() override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Path getTickShape (float height) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawLasso (juce::Graphics& g, juce::Component& lassoComponent) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox& comboBox) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& comboBox, juce::Label& label) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    static juce::TextLayout layoutTooltipText (const juce::String& text);
    // The title a section-header name shows: what follows its first "HEADER_" (any case).
    static juce::String getSectionHeaderTitle (const juce::String& sectionName);

    QXVProcessorInterface* mProcessorInterface = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QXVLookAndFeel)
};
