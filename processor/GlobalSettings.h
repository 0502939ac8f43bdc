#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// The per-user settings file that every instance shares: the oversampling
// factor and the force mode of the editor's menu. Not part of any saved state.
namespace GlobalSettings
{
static constexpr const char* osFactorKey = "os_factor";
static constexpr const char* forceOsModeKey = "force_os_mode";
static constexpr float defaultOsFactor = 2.0f;
static constexpr int defaultForceOsMode = 0;

// Process-wide values. Writers (the editor's menu, the first read) store with
// an exchange; readers (processor timers, the rate update on the audio
// thread, the editor) load atomically.
std::atomic<float>& globalOsFactor() noexcept;
std::atomic<int32_t>& globalForceOsMode() noexcept;

// Options of the global file ("TAVRO_Globals.settings").
juce::PropertiesFile::Options makeGlobalSettingsOptions();

// The product's folder for settings: <application data>/Orvane Labs/TAVRO.
// JUCE's own choice on Linux would be ~/Orvane Labs, so every properties file
// of ours is opened on an explicit file inside this folder.
juce::File settingsFolder();
juce::File globalSettingsFile();

// Moves "TAVRO_*.settings" files that older versions left directly in
// <application data>/Orvane Labs into the product's folder; a file already
// present there wins and both stay where they are.
void migrateSettingsFiles();

// Open the file afresh, read one key by its rule, store it into the atomic.
// "os_factor": exactly 4 reads as 4, anything else as 2. "force_os_mode": the
// integer as written (the rate update treats anything but 1 and 2 as 0).
void readOsFactorSetting();
void readForceOsModeSetting();

// The three steps above, each at most once per process, thread-safe: several
// processors may be constructed at the same time on different threads.
void readOncePerProcess();

// How many times the once-per-process read actually ran (for tests: 1).
int firstReadCount() noexcept;

// The menu's writes: store the atomic and write the file at once.
void writeOsFactorSetting (float factor);
void writeForceOsModeSetting (int32_t mode);
} // namespace GlobalSettings
