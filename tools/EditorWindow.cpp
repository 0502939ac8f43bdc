/*
 * Puts a plug-in's editor on the desktop and keeps the X id of its window. Opening shows the
 * editor, then runs the message loop until the windows inside it are viewable; a failure there
 * closes it again and sets the id back to 0. Resizing and the size and position queries work on
 * that same editor and give false or zeros when there is none.
 */
#include "tools/EditorWindow.h"

#include "tools/MessageLoop.h"
#include "tools/XWindowCapture.h"

EditorWindow::EditorWindow (juce::AudioPluginInstance& instanceToShow) : instance (instanceToShow) {}

EditorWindow::~EditorWindow()
{
    close();
}

bool EditorWindow::open (juce::String& error)
{
    close();
    editor.reset (instance.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in made no editor";
        return false;
    }

    // The host side attaches the plug-in's view when the window becomes
    // visible, so it is hidden while it goes on the desktop.
    editor->setVisible (false);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    window = peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;

    // A local copy, so that the lambda captures the id by value and not this object.
    const auto id = window;
    if (id == 0 ||
        !MessageLoop::runUntil ([id] { return XWindowCapture::countViewableDescendants (id) >= 2; }, timeoutMs))
    {
        error = "the plug-in's window did not appear";
        close();
        return false;
    }
    return true;
}

void EditorWindow::close()
{
    editor.reset();
    window = 0;
}

bool EditorWindow::resize (WindowSize asked)
{
    if (editor == nullptr)
        return false;
    const auto before = getSize();
    editor->setSize (asked.width, asked.height);
    MessageLoop::runFor (settleMs);
    // Asked for 800x600 while the view stays at 640x480, the editor goes back to 640x480; if it
    // started at that size, the result is false.
    if (auto* view = editor->getChildComponent (0))
        if (view->getWidth() != editor->getWidth() || view->getHeight() != editor->getHeight())
            editor->setSize (view->getWidth(), view->getHeight());
    return getSize() != before;
}

WindowSize EditorWindow::getSize() const
{
    return editor != nullptr ? WindowSize{editor->getWidth(), editor->getHeight()} : WindowSize{};
}

juce::Point<int> EditorWindow::getScreenPosition() const
{
    return editor != nullptr ? editor->getScreenPosition() : juce::Point<int>();
}
