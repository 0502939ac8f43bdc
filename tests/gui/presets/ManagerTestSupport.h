#pragma once

#include "PresetTestSupport.h"
#include "gui/presets/FavoritesTreeItem.h"
#include "gui/presets/MPresetManager.h"
#include "gui/presets/MTreeViewItem.h"
#include "gui/presets/PresetAlerts.h"
#include "processor/Consts.h"
#include "processor/PluginProcessor.h"
#include "support/gui/MessagePump.h"

#include <memory>
#include <vector>

// A processor and its preset manager on an empty presets root, the alerts
// caught. Presets are made from the processor's own state with the first
// filter's cut-off set, so a load shows in that parameter.
struct ManagerFixture : PresetRootTest
{
    struct Alert
    {
        juce::String title, message;
    };

    static constexpr const char* cutoffId = "ol_tvr_vcf1freq_s";

    void SetUp() override
    {
        PresetRootTest::SetUp();
        PresetSettings::defaultFile().deleteFile();
        home().getChildFile (".local/share/Trash").deleteRecursively (false);
        alerts = std::make_unique<PresetAlerts::Scope> (
            [this] (const juce::String& title, const juce::String& message) {
                shown.push_back ({title, message});
            });
        processor = std::make_unique<PluginProcessor>();
    }

    void TearDown() override
    {
        manager.reset();
        processor.reset();
        alerts.reset();
    }

    MPresetManager& makeManager (int width = 1000, int height = 300)
    {
        manager = std::make_unique<MPresetManager> (*processor);
        manager->setSize (width, height);
        return *manager;
    }

    juce::RangedAudioParameter& cutoffParameter() { return *processor->getValueTreeState().getParameter (cutoffId); }
    float cutoff() { return cutoffParameter().getValue(); }
    void setCutoff (float normalised) { cutoffParameter().setValueNotifyingHost (normalised); }

    // A preset file whose state has the cut-off at `normalised`; the
    // processor's own cut-off is put back afterwards.
    juce::File makePreset (const juce::String& relativePath, float normalised)
    {
        const float before = cutoff();
        setCutoff (normalised);
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        setCutoff (before);
        const auto file = inRoot (relativePath + Consts::presetExtension);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        return file;
    }

    juce::String storedName() const
    {
        return processor->getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString();
    }
    int storedMarker() const
    {
        return (int)processor->getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType);
    }

    // Clicks the button as a user does: through the framework's click path.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        MessagePump::runFor (20);
    }

    // Shows the folder as a click on its tree row would.
    void showFolder (const juce::File& folder)
    {
        auto* root = manager->folderTree.getRootItem();
        ASSERT_NE (root, nullptr);
        auto* item = MTreeViewItem::findByPath (*root, folder.getFullPathName());
        ASSERT_NE (item, nullptr) << folder.getFullPathName();
        if (item->isSelected())
            manager->onFolderSelected (folder);
        else
            item->setSelected (true, true);
    }

    void showFavourites() { manager->favouritesItem->setSelected (true, true); }

    // A click on the row's name (away from its star).
    void clickRow (int row)
    {
        auto& list = manager->presetList;
        list.selectRow (row);
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> at ((float)list.getWidth() - 10.0f, 2.0f);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &list, &list, now, at, now, 1, false);
        manager->listModel.listBoxItemClicked (row, e);
    }

    int rowOf (const juce::File& file) const { return manager->listModel.indexOfFile (file); }

    juce::StringArray alertMessages() const
    {
        juce::StringArray messages;
        for (const auto& a : shown)
            messages.add (a.title + " / " + a.message);
        return messages;
    }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<MPresetManager> manager;
    std::vector<Alert> shown;
    std::unique_ptr<PresetAlerts::Scope> alerts;
};
