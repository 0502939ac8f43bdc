/*
 * Builds the sine and curve tables once for the process and lends them to each LookupTables
 * instance. The registry holds a mutex, a count and the built tables; the first constructor fills
 * them, later ones only raise the count, and the destructor that brings it to zero frees them. An
 * instance keeps a bare pointer into the shared set, which stays valid because its own count holds
 * the tables alive.
 */
#include "engine/LookupTables.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double semitone = 1.059463094;

constexpr int sineSmallPoints = 8192;
constexpr int sineLargePoints = 65536;
// The curve tables run over x = i / 8192 for i = -8192..8192.
constexpr int curveHalf = 8192;
// The odd count puts x = 0 exactly on index 8192, with -1 at index 0 and 1 at index 16384.
constexpr int curvePoints = 2 * curveHalf + 1;
} // namespace

struct LookupTables::Shared
{
    std::vector<double> values[numTables];
    TableSet set;

    Shared()
    {
        buildSine (sine8192, sineSmallPoints);
        buildSine (sine65536, sineLargePoints);
        buildCurve (atanSteep, 14.0, [] (double x) { return std::atan (14.0 * x); });
        buildCurve (atanOffset, 0.5, [] (double x) { return std::atan (0.5 * x + 0.2); });
        buildCurve (semitones96, 96.0, [] (double x) { return std::pow (semitone, 96.0 * x); });
        buildCurve (semitones192, 192.0, [] (double x) { return std::pow (semitone, 192.0 * x); });
        buildCurve (semitones8, 8.0, [] (double x) { return std::pow (semitone, 8.0 * x); });
    }

    void buildSine (int index, int points)
    {
        auto& v = values[index];
        v.resize (static_cast<size_t> (points) + 1);
        for (int i = 0; i < points; ++i)
            v[static_cast<size_t> (i)] = std::sin (twoPi * i / points);
        v[static_cast<size_t> (points)] = v[0]; // guard point for interpolation past the end
        // Both sine sizes are powers of two, so points - 1 works as a wrap mask. The pointer is
        // taken after the resize, and the vector must not grow afterwards.
        set.entries[static_cast<size_t> (index)] = {points, points - 1, v.data(), 1.0, 0.5, -1.0, 1.0};
    }

    template <typename Fn> void buildCurve (int index, double scale, Fn&& fn)
    {
        auto& v = values[index];
        v.resize (curvePoints);
        for (int i = -curveHalf; i <= curveHalf; ++i)
            v[static_cast<size_t> (i + curveHalf)] = fn (static_cast<double> (i) / curveHalf);
        // The endpoints give the range only because each of these functions rises over -1..1.
        // Scale 14 gives an inverse half of 1/28.
        set.entries[static_cast<size_t> (index)] = {curvePoints,       curvePoints - 1, v.data(), scale,
                                                    1.0 / (2 * scale), fn (-1.0),       fn (1.0)};
    }
};

namespace
{
struct Registry
{
    std::mutex lock;
    int count = 0;
    std::unique_ptr<LookupTables::Shared> shared;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

LookupTables::LookupTables()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    // Building comes before the count is raised, so a failed allocation leaves the count at zero
    // and the next instance tries again.
    if (r.count == 0)
        r.shared = std::make_unique<Shared>();
    ++r.count;
    tables = &r.shared->set;
}

LookupTables::~LookupTables()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    tables = nullptr;
    if (--r.count == 0)
        r.shared.reset();
}

int LookupTables::referenceCount()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    return r.count;
}

const double* LookupTables::sharedSineValues()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    return r.shared != nullptr ? r.shared->set.at (sine8192).values : nullptr;
}
