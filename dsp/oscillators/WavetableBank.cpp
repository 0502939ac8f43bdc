#include "dsp/oscillators/WavetableBank.h"

#include <vector>

namespace
{
enum class Spectrum
{
    sawtooth,
    square,
    triangle,
    sine
};

// Odd-symmetric spectra, so that the imaginary part of the transform is the
// wave: re[k] = c, re[n - k] = -c.
std::unique_ptr<Wavetable> makeWave (Spectrum spectrum, int n, float factor)
{
    std::vector<float> re (static_cast<size_t> (n), 0.0f);
    std::vector<float> im (static_cast<size_t> (n), 0.0f);
    float triangleSign = -1.0f;

    for (int k = 1; k < n / 2; ++k)
    {
        const bool odd = (k % 2) == 1;
        float c = 0.0f;
        switch (spectrum)
        {
            case Spectrum::sawtooth:
                c = 1.0f / static_cast<float> (k);
                break;
            case Spectrum::square:
                c = odd ? 1.0f / static_cast<float> (k) : 0.0f;
                break;
            case Spectrum::triangle:
                if (odd)
                {
                    c = triangleSign / static_cast<float> (k * k);
                    triangleSign = -triangleSign;
                }
                break;
            case Spectrum::sine:
                c = k == 1 ? 1.0f : 0.0f;
                break;
        }
        re[static_cast<size_t> (k)] = c;
        re[static_cast<size_t> (n - k)] = -c;
    }

    auto wave = std::make_unique<Wavetable>();
    wave->buildFromSpectrum (re.data(), im.data(), n, factor);
    return wave;
}
} // namespace

void WavetableBank::build()
{
    if (find (sawtoothName) != nullptr)
        return;

    // 2048 points give 1023 harmonics, a full band down to about 21 Hz at
    // 44.1 kHz; each sub-table keeps 0.9 of the harmonics of the one before.
    // The sine has one harmonic, so a short table is enough.
    waves.emplace (sawtoothName, makeWave (Spectrum::sawtooth, 2048, 0.9f));
    waves.emplace (squareName, makeWave (Spectrum::square, 2048, 0.9f));
    waves.emplace (triangleName, makeWave (Spectrum::triangle, 2048, 0.9f));
    waves.emplace (sineName, makeWave (Spectrum::sine, 256, 0.5f));
}

const Wavetable* WavetableBank::find (std::string_view name) const noexcept
{
    const auto it = waves.find (name);
    return it == waves.end() ? nullptr : it->second.get();
}

const WavetableBank& WavetableBank::getShared()
{
    // A function-local static is initialised exactly once, thread-safely.
    static const WavetableBank shared = []
    {
        WavetableBank bank;
        bank.build();
        return bank;
    }();
    return shared;
}
