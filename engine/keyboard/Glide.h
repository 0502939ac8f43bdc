#pragma once

#include <array>
#include <optional>

// "Glide Type": whether and when a voice glides to its note.
enum class GlideMode : int
{
    off = 0,    // pitch jumps to every note
    legato = 1, // mono: notes played legato glide without a new attack, a first note does not glide
    always = 2  // every note glides from wherever the voice's pitch stands
};

// "Glide Curve": what the glide time measures.
enum class GlideCurve : int
{
    rate = 0, // the time a 12-semitone glide takes; wider intervals take longer
    time = 1  // the time every glide takes, whatever its interval
};

// Per-voice glide settings and the pitch step of one chunk. The controller
// owns the voices' pitches; this class only knows how fast they may move.
// Audio thread only.
class Glide
{
public:
    static constexpr int maxVoices = 16;
    // Glides move once per engine chunk of 44 samples.
    static constexpr int chunkSize = 44;

    // The parameter's choice index as the engine receives it: 0 off, 1 legato,
    // anything else glides always.
    static GlideMode modeFromParameter (int type) noexcept;
    // 0 rate, 1 time; any other value leaves the curve as it is.
    static std::optional<GlideCurve> curveFromParameter (int type) noexcept;

    // Semitones per chunk that make a 12-semitone glide last timeMs at the
    // given rate: 120 / ((samplesPerMs / 44) x (timeMs x 10)). Time 0 gives 1.0.
    static float rateForTime (float timeMs, float samplesPerMs) noexcept;
    // One chunk's move from pitch towards target by at most rate semitones
    // (rate 0 arrives at once).
    static float step (float pitch, float target, float rate) noexcept;

    void prepare (double sampleRate);
    void setSampleRate (double sampleRate);

    // voice -1 sets all voices. Time 0 switches the glide off.
    void setGlide (int voice, float timeMs, bool on);
    void setCurve (int voice, GlideCurve curve);

    bool isEnabled (int voice) const noexcept { return at (voice).enabled; }
    float getRate (int voice) const noexcept { return at (voice).rate; }
    float getTime (int voice) const noexcept { return at (voice).timeMs; }
    GlideCurve getCurve (int voice) const noexcept { return at (voice).curve; }
    // The rate of this chunk's move: in time mode scaled by the whole interval
    // from origin to target, so every glide takes the same number of chunks.
    float rateFor (int voice, float origin, float target) const noexcept;

private:
    struct Settings
    {
        bool enabled = false;
        float timeMs = 0.0f;
        float rate = 1.0f; // semitones per chunk
        GlideCurve curve = GlideCurve::rate;
    };

    const Settings& at (int voice) const noexcept;
    void updateRate (Settings& s) const noexcept;

    std::array<Settings, maxVoices> voices{};
    float samplesPerMs = 44.1f;
};
