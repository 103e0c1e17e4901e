// SampleHistory: the recent samples of one value, oldest first, in a ring of floats.
//
// Appending at the back and dropping at the front cost no shifting and, once the ring has
// grown to the longest history it has held, no allocation either: a trend graph trims its
// history on every frame, and a frame must not allocate.
#pragma once

#include <cstddef>
#include <vector>

class SampleHistory {
public:
    size_t size() const { return count; }
    bool empty() const { return count == 0; }

    // i from 0 (the oldest) to size() - 1 (the newest).
    float operator[](size_t i) const { return ring[(head + i) % ring.size()]; }
    float front() const { return (*this)[0]; }
    float back() const { return (*this)[count - 1]; }

    void push_back(float value);
    // Nothing when empty.
    void pop_front();
    void clear();
    // Room for this many samples without growing.
    void reserve(size_t samples);

private:
    void grow(size_t capacity);

    std::vector<float> ring;  // ring.size() is the capacity
    size_t head = 0;          // index of the oldest sample in ring
    size_t count = 0;
};
