#pragma once

#include "dsp/oscillators/Wavetable.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

// The named band-limited waves of the oscillators. Their content never
// depends on the rate or the instance, so every oscillator section reads the
// one process-wide bank from getShared() instead of building its own.
class WavetableBank
{
public:
    static constexpr std::string_view sawtoothName = "Sawtooth";
    static constexpr std::string_view squareName = "Square";
    static constexpr std::string_view triangleName = "Triangle";
    static constexpr std::string_view sineName = "Sine";

    WavetableBank() = default;
    WavetableBank (WavetableBank&&) = default;
    WavetableBank& operator= (WavetableBank&&) = default;

    // Computes the four waves unless they are there already (about 1.2 MB,
    // 151 transforms). Never call on the audio thread.
    void build();

    // Null when the bank has no wave of that name. Does not allocate.
    const Wavetable* find (std::string_view name) const noexcept;
    int getNumWaves() const noexcept { return static_cast<int> (waves.size()); }

    // The bank shared by every oscillator section, built by the first caller
    // (any thread; later and concurrent callers wait for it) and never changed.
    static const WavetableBank& getShared();

private:
    std::map<std::string, std::unique_ptr<Wavetable>, std::less<>> waves;
};
