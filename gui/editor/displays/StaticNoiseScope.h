#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

// A simulated, gently moving spectrum of the noise source: each bin follows
// the noise type's tilt through the two filters of the noise section, with a
// little random jitter, and the type's name shows behind it as a caption.
// Nothing here listens to the sound. The main panel writes the public fields
// from the parameter mirrors; the 50 ms timer moves the bins and repaints
// when the picture changed. Message thread only.
class StaticNoiseScope : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 50;
    static constexpr int numBins = 180;
    static constexpr float floorDb = -60.0f, ceilingDb = 12.0f;
    // Below this level the spectrum is not drawn.
    static constexpr float silentLevel = 0.005f;

    // What distinguishes the four noise types on the display.
    struct Style
    {
        const char* caption;
        juce::Colour colour;
        float jitterDb;  // peak-to-peak of the random movement
        float smoothing; // share of the new value per tick
    };
    // noiseType must lie in 0..3 (the main panel limits it).
    static const Style& styleFor (int noiseType);
    // The bin's frequency in Hz: 20 Hz at bin 0 to 20 kHz at the last bin,
    // crowding towards the top.
    static float binFrequency (int bin);
    // The type's spectral tilt at f Hz (1 for white).
    static float tilt (int noiseType, float f);

    StaticNoiseScope();
    ~StaticNoiseScope() override;

    int noiseType = 0;              // 0 white, 1 pink, 2 ether, 3 fray
    float lowPassCutoff = 20000.0f; // Hz
    float highPassCutoff = 20.0f;   // Hz
    float lowPassQ = 0.707f;
    float highPassQ = 0.707f;
    float level = 0.8f; // linear 0..1
    std::array<float, numBins> bins;
    juce::Random random; // seed it for repeatable pictures

    // One step of the bins towards the current settings (the timer's work).
    void updateBins();
    // The level the bin is heading for before jitter, in dB.
    float targetDb (int bin) const;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    // What the last picture showed, to tell whether another one is needed.
    int paintedType = -1;
    bool paintedSpectrum = false;
    bool binsMoved = true;
};
