#pragma once

#include "e2e/Subprocess.h"

#include <functional>
#include <juce_graphics/juce_graphics.h>
#include <vector>

// One "tavro-host editor" run on the built bundle: the editor in a real
// window on an Xvfb of the host's own (DISPLAY is taken away from it), so
// that input sent to that display reaches nothing but this editor, whatever
// else the test run shows at the same time. Commands go to its stdin, the
// answers come back as "key: value" lines up to "done: COMMAND".
class HostSession
{
public:
    // The answer to one command.
    struct Answer
    {
        std::vector<std::pair<juce::String, juce::String>> lines;
        // "done" arrived.
        bool complete = false;

        juce::String get (const juce::String& key) const;
        juce::StringArray getAll (const juce::String& key) const;
        bool failed() const { return !complete || !getAll ("fail").isEmpty(); }
        juce::String text() const;
    };

    // Opening a window and answering take well under a second; these only
    // bound a hang on a slow, loaded machine.
    static constexpr int startTimeoutMs = 60000;
    static constexpr int answerTimeoutMs = 30000;

    // Starts "tavro-host editor BUNDLE ARGUMENTS..." and waits for "ready".
    explicit HostSession (const juce::StringArray& arguments = {});
    ~HostSession();

    bool isReady() const { return ready; }
    const Answer& getStartup() const { return startup; }
    // The display the host opened its window on, as xdotool wants it.
    const juce::String& getDisplay() const { return display; }
    // The window's place on the screen, from the last answer that gave it.
    juce::Rectangle<int> getWindowBounds() const { return windowBounds; }

    Answer ask (const juce::String& command, int timeoutMs = answerTimeoutMs);

    // The normalised value of one parameter (by any key the host knows: an
    // id, a name, the plug-in's own id); NaN when it cannot tell.
    double parameter (const juce::String& key);
    // Asks for the parameter until the condition holds or the time is up;
    // returns the last value read.
    double waitForParameter (const juce::String& key, const std::function<bool (double)>& condition,
                             int timeoutMs = 10000);
    // The presets folder's files and folders, paths inside it.
    juce::StringArray presets();
    juce::StringArray waitForPresets (const std::function<bool (const juce::StringArray&)>& condition,
                                      int timeoutMs = 10000);

    // Sends quit and waits for the end; the exit status (minus the signal
    // for a crash).
    int quit();
    bool isRunning() { return process.isRunning(); }

    // What the host said and wrote to stderr, for a failure message.
    juce::String transcript() const;

private:
    void takeWindow (const Answer& answer);

    Subprocess process;
    juce::File stderrFile;
    juce::String log;
    Answer startup;
    bool ready = false;
    juce::String display;
    juce::Rectangle<int> windowBounds;
};
