/*
 * Keeps the samples in ring from head onward, wrapping past the end. push_back doubles the ring
 * when it is full, starting at 16, and grow copies the samples out in order so the oldest sits at
 * index 0 again.
 */
#include "SampleHistory.h"

#include <algorithm>

void SampleHistory::push_back(float value) {
    if (count == ring.size()) grow(std::max<size_t>(16, ring.size() * 2));
    // The slot after the newest sample, e.g. head 14, count 3 and size 16 write at index 1.
    ring[(head + count) % ring.size()] = value;
    ++count;
}

void SampleHistory::pop_front() {
    if (count == 0) return;
    head = (head + 1) % ring.size();
    --count;
}

void SampleHistory::clear() {
    head = 0;
    count = 0;
}

void SampleHistory::reserve(size_t samples) {
    if (samples > ring.size()) grow(samples);
}

// Lays the samples out again from index 0 in a larger ring.
void SampleHistory::grow(size_t capacity) {
    std::vector<float> larger(capacity);
    for (size_t i = 0; i < count; ++i) larger[i] = (*this)[i];
    ring.swap(larger);
    head = 0;
}
