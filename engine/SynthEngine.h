#pragma once

#include "dsp/modules/OutputPort.h"
#include "engine/keyboard/NoteEvent.h"

#include <cstdint>
#include <memory>

// The engine body that Synth owns and drives: the shared lookup tables, the
// control section with the keyboard controller, the noise section and the
// sixteen engine voices. One façade for set-up, the per-chunk steps, notes
// and controllers, the parameter setters and the routes by id. A handle: every
// operation forwards to the Impl it owns. Audio thread once constructed
// (getArpStep excepted); construction and destruction may run on any thread.
class SynthEngine
{
public:
    class Impl;

    static constexpr int numVoices = 16;
    static constexpr int numOutputPorts = 169;
    static constexpr int blockSize = 44;

    SynthEngine();
    ~SynthEngine();
    SynthEngine (const SynthEngine&) = delete;
    SynthEngine& operator= (const SynthEngine&) = delete;

    // Set-up and lifetime
    void prepare (double sampleRate, int externalFilters, int externalOscillators);
    void setSampleRate (double sampleRate);
    // Preparing thread: makes every later setSampleRate up to this rate (Hz)
    // allocation-free. prepare covers four times its own rate.
    void reserveRate (double largestRate);
    int getNumOutputPorts() const noexcept { return numOutputPorts; }
    int getMaxBlockSize() const noexcept;
    void resetAll();
    void resetVoices();
    void setExternalUnits (int externalFilters, int externalOscillators);

    // One chunk, in this order: tick; per voice processVoiceModulation and
    // setNoiseVoiceActive; processNoise; per voice processVoiceOutput; endBlock.
    void tick();
    void processVoiceModulation (int voice);
    void setNoiseVoiceActive (int voice, bool on);
    void processNoise();
    void processVoiceOutput (int voice);
    bool isVoiceSounding (int voice) const noexcept;
    bool isVoiceActive (int voice) const noexcept;
    void endBlock();

    // Notes and controllers
    void handleNoteEvent (NoteEvent ev);
    void setSustain (bool on);
    void setArpHoldMode (bool on);
    void setPitchBend (float value, int channel);
    void setModWheel (float value, int channel);
    void setExpression (float value, int channel);
    void setChannelPressure (float value, int channel);
    void setPolyPressure (float pressure, int note, int channel);
    // Any thread: the 0-based arpeggiator step the audio thread started last
    // (0 while the arpeggiator is off), for the editor's step display.
    int getArpStep() const noexcept;

    // Routes by id (EngineSourceId, EngineTargetId). The source buffer of a
    // route is taken by the caller; the key offset only keeps routes between
    // the same two ports apart. connectMapped returns whether a route was
    // made (false for an id that maps to nothing or a route that exists),
    // disconnectMapped whether one was removed.
    const OutputPort* acquireSourceBuffer (int sourceId, int voice);
    void releaseSourceBuffer (int sourceId, int voice);
    bool connectMapped (int targetId, int sourceId, int keyOffset, const OutputPort* buffer, int voice, int kind);
    bool disconnectMapped (int targetId, int sourceId, int keyOffset, int voice);
    void setRouteAmount (int targetId, int sourceId, int keyOffset, float amount, int voice);

    // Parameter setters (every voice unless a voice is named)
    void setArpeggiator (int on, int mode, int octaves, double rate, int sync, double syncValue);
    void setArpSteps (int lastStep, int step1, int step2, int step3, int step4, int step5);
    void setEnvelope (int envelope, int voice, float attack, float decay, float sustain, float release, int mode);
    void configureEnvelope (int envelope, int voice, int a, int b, int c, float d, float e, float f, float g);
    void setFilterFollow (bool on);
    void setFilter (int filter, int type, float frequency, float resonance, float keyTracking, float envelopeAmount,
                    float pan);
    // glideType is "Glide Type" (0 off, 1 legato, 2 always), glideCurve is
    // "Glide Curve" (0 rate, 1 time; other values keep the curve).
    void setGlide (float time, int glideType, int glideCurve);
    void setLfo (int lfo, int wave, float rate, float fade, int sync, double rateValue, int trigger, int mono);
    void setLfoDepth (int lfo, float value);
    void setMasterTune (float semitones);
    void setNoise (int type, float lowpassHz, float lowpassRes, float highpassHz, float highpassRes, float levelDb,
                   float pan);
    void setFrequencyModulation (int mode, float amount);
    void setRoutingSwitch (int routingSwitch, bool on);
    void setOscillatorLevel (int oscillator, float dB);
    void setOscillatorWave (int oscillator, float value);
    void setOscillatorRange (int oscillator, int range);
    void setOscillatorTune (int oscillator, float value);
    void setOscillatorWidth (int oscillator, float value);
    void setVoiceDetune (int voice, float ratio);
    void setOscillatorKeyboardOff (int oscillator, bool off);
    void setPan (int channel, float pan);
    void setPlayingMode (int mode, int voicesPerNote);
    void setTempo (double bpm);

    // The body, for Synth's own checks and for tests.
    Impl& getImpl() noexcept { return *impl; }
    const Impl& getImpl() const noexcept { return *impl; }

private:
    std::unique_ptr<Impl> impl;
};
