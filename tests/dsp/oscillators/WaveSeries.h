#pragma once

// The waves of the bank as Fourier series in double precision, written
// independently of the table builder so that tests can check its tables and
// the levels the oscillators must reach.
namespace WaveSeries
{
enum class Wave
{
    sawtooth,
    square,
    triangle,
    sine
};

// Coefficient of harmonic k in the builder's spectrum (re[k]).
double coefficient (Wave wave, int k);

// The table value at sample n of a table of length n with the given number of
// harmonics, before scaling: -sum c_k sin(2 pi k n / length).
double value (Wave wave, int harmonics, int n, int length);

// Largest |value| over the table with the given harmonics: the full-band
// table is scaled so that this becomes 0.999.
double peak (Wave wave, int harmonics, int length);

// Amplitude of the fundamental in every sub-table of a wave, after scaling:
// 0.999 * c_1 / peak of the full-band table.
double fundamentalAmplitude (Wave wave, int fullBandHarmonics, int length);

// Fundamental amplitude of tanh(drive * sin x).
double tanhSineFundamental (double drive);
} // namespace WaveSeries
