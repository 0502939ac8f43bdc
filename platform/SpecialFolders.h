#pragma once

#include <juce_core/juce_core.h>

// Where the product's files live. The product grew up with Windows' shell folders;
// these are the one place that decides what stands for them here.
namespace platform
{
// The folder that holds the maker's shared documents (presets, user guides):
// the common documents folder where the platform has a writable one; on Linux,
// where JUCE maps it to /opt, the user's documents folder (~/Documents).
juce::File commonDocumentsFolder();

// The per-user application-data folder for settings files (~/.config on Linux).
juce::File applicationDataFolder();
} // namespace platform
