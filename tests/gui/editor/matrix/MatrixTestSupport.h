/*
 * Sets up the fixture for tests of the matrix panel: each test gets a fresh processor with a panel
 * opened on it, and acts on the panel through its rows, tags and buttons. The helpers find a row
 * or tag by its text, press it with a built mouse event and read back what is listed. Panel and
 * tests share the one processor, so a click can be checked on either side.
 */
#pragma once

#include "gui/editor/displays/DisplayTestSupport.h"
#include "gui/editor/matrix/ModMatrixComponent.h"
#include "processor/Consts.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"
#include "support/gui/RepaintCounter.h"

#include <gtest/gtest.h>
#include <memory>

// A real processor and its matrix panel at the size it has in a 1033 x 654
// editor (collapsed), the pointer and the modifier keys in the test's hand.
class MatrixTest : public ::testing::Test
{
protected:
    void SetUp() override { openPanel(); }

    // Assigning builds the new panel before an old one is destroyed, so a test that reopens the
    // panel resets it first.
    void openPanel()
    {
        panel = std::make_unique<ModMatrixComponent> (processor);
        panel->setBounds (0, 0, 251, 295);
        panel->setVisible (true);
    }

    MultiSelectDropdown& sources() { return panel->getSourcesDropdown(); }
    MultiSelectDropdown& targets() { return panel->getTargetsDropdown(); }

    juce::String header() { return sources().getHeader().getButtonText(); }

    // Keys in the order of the rows now listed; a search text narrows them.
    juce::StringArray rowKeys (MultiSelectDropdown& dropdown)
    {
        juce::StringArray keys;
        for (int i = 0; i < dropdown.getNumRows(); ++i)
            keys.add (dropdown.getRow (i).key);
        return keys;
    }

    // Null when no listed row has the key, which includes a row the search filters out.
    MultiSelectDropdown::Row* rowOf (MultiSelectDropdown& dropdown, const juce::String& key)
    {
        for (int i = 0; i < dropdown.getNumRows(); ++i)
            if (dropdown.getRow (i).key == key)
                return &dropdown.getRow (i);
        return nullptr;
    }

    // A left press on a row, as the framework delivers it.
    void clickRow (MultiSelectDropdown& dropdown, const juce::String& key)
    {
        auto* row = rowOf (dropdown, key);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE (row, nullptr) << key;
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at (8.0f, (float)row->getHeight() / 2.0f);
        const auto now = juce::Time::getCurrentTime();
        row->mouseDown (juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, row, row, now, at, now, 1, false));
    }

    juce::StringArray names (const std::vector<std::unique_ptr<MToggleButton>>& buttons)
    {
        juce::StringArray n;
        for (const auto& b : buttons)
            n.add (b->getButtonText());
        return n;
    }

    MToggleButton* tagOf (const juce::String& target)
    {
        for (const auto& tag : panel->getTargetTags())
            if (tag->getButtonText() == target)
                return tag.get();
        return nullptr;
    }

    ScopedEditorFont font;
    FakeInputState input;
    PluginProcessor processor;
    // Declared after the processor it refers to, so it is destroyed first.
    std::unique_ptr<ModMatrixComponent> panel;
};
