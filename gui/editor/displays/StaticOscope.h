#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

// A picture of one period-based wave (an oscillator or an LFO), drawn from a
// few numbers that the main panel hands it; it never looks at the sound. In
// noise mode it draws random steps that scroll left about `rate` steps per
// second. The timer repaints only when the picture would differ from the one
// last drawn, so a display whose inputs stand still costs nothing. Message
// thread only.
class StaticOscope : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 33;
    static constexpr int noiseTableSize = 500;
    // The noise picture shows between this many and noiseTableSize steps.
    static constexpr int minimumNoiseSteps = 20;

    StaticOscope();
    ~StaticOscope() override;

    // rate as given (periods across the picture are max(2 rate, 0.25)),
    // level and morph limited to 0..1, duty cycle to 0.01..0.99. No repaint:
    // the timer repaints when the picture changed.
    void setShape (float rate, float level, float morph, float dutyCycle);
    // 0 triangle, 1 sine, 2 rectangle (each leaving noise mode), 3 noise;
    // entering noise mode draws a fresh random table. Other values do nothing.
    void setMode (int mode);

    // The wave's value at phase t (0..1) for a morph 0..1: saw at 0,
    // rectangle at 0.33, triangle at 0.66, sine at 1, blended in between.
    static float waveValue (float morph, float dutyCycle, float t);
    // The curve as paint strokes it, for a picture of w x h pixels.
    juce::Path createPath (float w, float h) const;

    float getRate() const { return rate; }
    float getLevel() const { return level; }
    float getMorph() const { return morph; }
    float getDutyCycle() const { return dutyCycle; }
    bool isNoiseMode() const { return noiseMode; }
    const std::array<float, noiseTableSize>& getNoiseTable() const { return noiseTable; }
    // Makes the noise values repeatable.
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    void paint (juce::Graphics&) override;
    // Public so that tests can step the display without a message loop.
    void timerCallback() override;

private:
    void fillNoiseTable();

    float rate = 1.0f;
    float level = 1.0f;
    float morph = 1.0f;
    float dutyCycle = 0.5f;
    bool noiseMode = false;
    float scrollPhase = 0.0f;
    std::array<float, noiseTableSize> noiseTable{};
    juce::Random random;

    // The inputs of the last picture asked for; the first tick always asks.
    struct Shown
    {
        float rate, level, morph, dutyCycle;
        bool noiseMode;
        bool operator!= (const Shown& o) const
        {
            return rate != o.rate || level != o.level || morph != o.morph || dutyCycle != o.dutyCycle ||
                   noiseMode != o.noiseMode;
        }
    };
    Shown shown{-1.0f, -1.0f, -1.0f, -1.0f, false};
    bool noiseMoved = false; // the table changed since the last picture
};
