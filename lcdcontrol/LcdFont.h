// The panel font of the control: a 5 x 7 dot glyph set of our own, scaled to any
// cell, so that the pictures never depend on the fonts of the machine. It stands
// in for both panel faces ("Courier New" on the small panels, "Adore64" on
// types 5 and 9): the panels show the same dot glyphs either way. Like those
// faces it holds the ANSI character set (code page 1252), and beside it the
// panels' own symbols (Greek letters, arrows, card suits, signs of mathematics)
// that the fixed strings' symbol lists offer.
#pragma once

#include "afx/afx.h"

#include <QString>

#include <unordered_map>
#include <vector>

class CLcdFont {
public:
    CLcdFont() = default;
    CLcdFont(int width, int height, bool adore) : m_nWidth(width), m_nHeight(height), m_bAdore(adore) {}

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool IsAdore() const { return m_bAdore; }

    // The ink of one character (a Unicode character) in a Width() x Height() box,
    // row by row; characters outside the set draw as an outlined box.
    // Each glyph is scaled once and kept, so painting only copies dots.
    const std::vector<bool>& Glyph(char16_t ch) const;
    // Whether the set holds a glyph of its own for the character.
    static bool HasGlyph(char16_t ch);

private:
    std::vector<bool> Scale(char16_t ch) const;

    mutable std::unordered_map<char16_t, std::vector<bool>> m_cache;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bAdore = false;
};

// The characters a byte text shows, one for each byte: code page 1252 (a byte
// the code page leaves undefined, and a control character, stays as it is and
// draws as the outlined box).
QString LcdCharacters(const CString& text);
