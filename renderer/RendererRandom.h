// The renderer's own random numbers, 0 to 32767, from the classic linear
// congruential generator: the same seed gives the same series on every machine,
// whatever the C library's rand() does.
#pragma once

#include <cstdint>

class CRendererRandom {
public:
    static constexpr int kMax = 32767;

    explicit CRendererRandom(uint32_t seed = 1) : m_State(seed) {}
    void Seed(uint32_t seed) { m_State = seed; }
    int Next()
    {
        m_State = m_State * 214013u + 2531011u;
        return static_cast<int>((m_State >> 16) & 0x7FFF);
    }

private:
    uint32_t m_State;
};
