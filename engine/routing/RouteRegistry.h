#pragma once

#include <array>
#include <cstdint>

// The routes the engine has made into one voice's inputs, each named by its
// input port and its key. It lets a repeated connect change nothing and a
// disconnect of a route that was never made leave the source's user count
// alone. Fixed capacity, no allocation; audio thread only.
class RouteRegistry
{
public:
    // Built-in patch, Synth's fixed routes and every matrix route of a voice
    // come to about 250; the rest is headroom.
    static constexpr int capacity = 512;

    void clear() noexcept { count = 0; }
    bool contains (int32_t inputPort, int32_t key) const noexcept { return find (inputPort, key) >= 0; }

    // Returns false when the route is already there or the registry is full.
    bool add (int32_t inputPort, int32_t key) noexcept
    {
        if (count >= capacity || contains (inputPort, key))
            return false;
        entries[static_cast<size_t> (count++)] = {inputPort, key};
        return true;
    }

    // Returns false when there was no such route.
    bool remove (int32_t inputPort, int32_t key) noexcept
    {
        const int i = find (inputPort, key);
        if (i < 0)
            return false;
        entries[static_cast<size_t> (i)] = entries[static_cast<size_t> (--count)];
        return true;
    }

    int size() const noexcept { return count; }

private:
    struct Entry
    {
        int32_t inputPort = -1;
        int32_t key = -1;
    };

    int find (int32_t inputPort, int32_t key) const noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& e = entries[static_cast<size_t> (i)];
            if (e.inputPort == inputPort && e.key == key)
                return i;
        }
        return -1;
    }

    std::array<Entry, capacity> entries{};
    int count = 0;
};
