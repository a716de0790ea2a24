// The panel font of the control: a 5 x 7 dot glyph set of our own, scaled to any
// cell, so that the pictures never depend on the fonts of the machine. It stands
// in for both panel faces ("Courier New" on the small panels, "Adore64" on
// types 5 and 9): the panels show the same dot glyphs either way.
#pragma once

#include <vector>

class CLcdFont {
public:
    CLcdFont() = default;
    CLcdFont(int width, int height, bool adore) : m_nWidth(width), m_nHeight(height), m_bAdore(adore) {}

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool IsAdore() const { return m_bAdore; }

    // The ink of one character in a Width() x Height() box, row by row;
    // characters outside the set draw as an outlined box.
    // Each glyph is scaled once and kept, so painting only copies dots.
    const std::vector<bool>& Glyph(unsigned char ch) const;

private:
    std::vector<bool> Scale(unsigned char ch) const;

    mutable std::vector<std::vector<bool>> m_cache;
    mutable std::vector<bool> m_cached;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bAdore = false;
};
