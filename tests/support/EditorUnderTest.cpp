/*
 * Owns a processor and its editor: construction opens the editor, and open() creates it if needed,
 * puts it on the desktop at the front and waits for a peer. close() drops the mouse driver before
 * the editor it drives.
 */
#include "EditorUnderTest.h"
#include "TestEnvironment.h"

namespace orbitone::test
{
EditorUnderTest::EditorUnderTest() : EditorUnderTest (std::unique_ptr<juce::AudioProcessor> (createPluginFilter())) {}

EditorUnderTest::EditorUnderTest (std::unique_ptr<juce::AudioProcessor> processor) : mProcessor (std::move (processor))
{
    open();
}

EditorUnderTest::~EditorUnderTest()
{
    close();
    // The processor goes only after close has deleted its editor.
    mProcessor.reset();
}

bool EditorUnderTest::open()
{
    if (mEditor == nullptr)
        mEditor.reset (mProcessor->createEditorIfNeeded());
    if (mEditor == nullptr)
        return false;

    mEditor->setTopLeftPosition (40, 40);
    mEditor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    mEditor->setVisible (true);
    mEditor->toFront (true);
    mMouse = std::make_unique<MouseDriver> (*mEditor);
    const bool shown = waitUntil ([this] { return mEditor->getPeer() != nullptr && mEditor->isShowing(); }, 5000);
    // The message loop is pumped whether or not the editor was shown in time.
    pumpMessages (20);
    return shown;
}

void EditorUnderTest::close()
{
    mMouse.reset();
    if (mEditor != nullptr)
        mEditor->removeFromDesktop();
    mEditor.reset(); // the editor tells its processor as it goes
    pumpMessages (5);
}
} // namespace orbitone::test
