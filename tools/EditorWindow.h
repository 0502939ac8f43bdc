#pragma once

#include "tools/WindowSize.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The plug-in's editor in a plain top-level window in the screen's corner
// (so that all of it is on the screen), as a host shows it. Message thread;
// open and resize run the message loop while they wait, so call them from
// the top of a command.
class EditorWindow
{
public:
    // Opening the window, attaching the plug-in's view and mapping it take
    // well under a second on Xvfb; this only bounds a hang.
    static constexpr int timeoutMs = 10000;
    // How long a resize gets to reach the plug-in's view: several of JUCE's
    // repaint intervals (it repaints at 60 Hz).
    static constexpr int settleMs = 100;

    explicit EditorWindow (juce::AudioPluginInstance& instance);
    // Closes the editor; the instance must still be there.
    ~EditorWindow();
    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    // Makes the editor and waits until the host's embedding window and the
    // plug-in's own one are mapped. False with a message when the plug-in
    // makes no editor or its window does not appear.
    bool open (juce::String& error);
    bool isOpen() const { return editor != nullptr; }
    // Deletes the editor, as a host does when the user closes its window.
    void close();

    // Asks the editor for the size. The host side sizes its embedding child
    // to what the plug-in accepts; a plug-in that does not resize leaves it
    // at its own size, and the window follows it. True when the size changed.
    bool resize (WindowSize asked);

    // The X id of the top-level window (0 while closed).
    unsigned long getWindowId() const { return window; }
    WindowSize getSize() const;
    // The window's top-left corner on the screen.
    juce::Point<int> getScreenPosition() const;

private:
    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    unsigned long window = 0;
};
