// The sample's pictures (drawn here, so the project needs no files to come from)
// and the language and font files of its language panel.
#include "SampleRecords.h"

#include "database/KSImageRec.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

struct SColour {
    BYTE r, g, b;
};

// A picture whose pixel at (x, y) is `pixel(x, y)`; 1-bit pictures take black
// where the colour is darker than mid-grey.
void AddImage(CSampleRecords& records, const char* name, const char* panel, EScreenType type, DWORD cx, DWORD cy,
              BYTE bitsPerPixel, const std::function<SColour(DWORD, DWORD)>& pixel)
{
    auto& image = records.Add(PanelRecord<CKSImageRec>(name, panel, type));
    image.m_dwCx = cx;
    image.m_dwCy = cy;
    image.m_BitsPerPixel = bitsPerPixel;
    // Rows are located by this length and not by the width, so any padding RowBytes includes is
    // respected.
    const DWORD row = CKSImageRec::RowBytes(cx, bitsPerPixel);
    image.m_ImageBytes.SetSize(static_cast<INT_PTR>(row * cy));
    BYTE* bytes = image.m_ImageBytes.GetData();
    for (DWORD y = 0; y < cy; ++y) {
        for (DWORD x = 0; x < cx; ++x) {
            const SColour c = pixel(x, y);
            BYTE* at = bytes + y * row;
            if (bitsPerPixel == 1) {
                // Mid-grey is a sum of 384: the logo's dark blue adds up to 128 and sets its bit,
                // white at 765 doesn't. The leftmost pixel is the highest bit, so x = 10 is byte
                // 1, mask 0x20. Bits are only ever set here, which relies on the buffer starting
                // out as zeros.
                if (c.r + c.g + c.b < 3 * 128)
                    at[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                continue;
            }
            // A pixel takes 3 bytes at 24 bits and 4 at 32, so x = 5 starts at byte 15 or 20 of
            // its row. The bytes go in as blue, green, red.
            at += x * (bitsPerPixel / 8);
            at[0] = c.b;
            at[1] = c.g;
            at[2] = c.r;
            // Only 32-bit pixels have a fourth byte; at 24 bits this would overwrite the next
            // pixel's blue, or run past the last row's end.
            if (bitsPerPixel == 32)
                at[3] = 255;
        }
    }
}

// A frame with a diagonal: the logo.
SColour Logo(DWORD x, DWORD y, DWORD cx, DWORD cy)
{
    // Multiplying before dividing keeps the slope in whole numbers: at 64 by 32, x = 10 gives 320
    // / 64, so row 5, and each row gets two diagonal pixels.
    const bool ink = x == 0 || y == 0 || x == cx - 1 || y == cy - 1 || x * cy / cx == y;
    return ink ? SColour{0, 0, 128} : SColour{255, 255, 255};
}

// A disc, green when running, grey when stopped.
SColour Pump(DWORD x, DWORD y, DWORD size, bool running)
{
    // Coordinates are doubled so the centre needs no halves: at size 32, x = 16 gives 0 and x = 0
    // gives -32, compared against 32 squared. The casts come before the subtraction because DWORD
    // is unsigned and would wrap below zero.
    const long dx = static_cast<long>(2 * x) - static_cast<long>(size);
    const long dy = static_cast<long>(2 * y) - static_cast<long>(size);
    if (dx * dx + dy * dy > static_cast<long>(size * size))
        return {255, 255, 255};
    return running ? SColour{0, 176, 0} : SColour{96, 96, 96};
}

// The three names are the same for every panel, so objects on either panel can refer to Logo,
// PumpOff and PumpOn whatever the size and depth.
void AddPanelImages(CSampleRecords& records, const char* panel, EScreenType type, BYTE logoBits, BYTE pumpBits,
                    DWORD logoCx, DWORD logoCy, DWORD pumpSize)
{
    AddImage(records, "Logo", panel, type, logoCx, logoCy, logoBits,
             [=](DWORD x, DWORD y) { return Logo(x, y, logoCx, logoCy); });
    AddImage(records, "PumpOff", panel, type, pumpSize, pumpSize, pumpBits,
             [=](DWORD x, DWORD y) { return Pump(x, y, pumpSize, false); });
    AddImage(records, "PumpOn", panel, type, pumpSize, pumpSize, pumpBits,
             [=](DWORD x, DWORD y) { return Pump(x, y, pumpSize, true); });
}

// ---- language files ----------------------------------------------------------------

struct SLanguage {
    const char* file;
    const char* fontFile;
    int country;
    // A text's position becomes its number in the file, so all languages must list the same texts
    // in the same order.
    const char* texts[6];
};

constexpr SLanguage kLanguages[] = {
    {"English.lng", "English.fnt", 44, {"Welcome", "Oven", "Temperature", "Relay", "On", "Off"}},
    {"Deutsch.lng", "Deutsch.fnt", 49, {"Willkommen", "Ofen", "Temperatur", "Relais", "Ein", "Aus"}},
};

constexpr int kFontChars = 256;
// WriteFont puts out one byte per row, which holds only while the width is 8. A glyph is then 16
// bytes and the whole font 4096.
constexpr int kFontWidth = 8;
constexpr int kFontHeight = 16;

bool WriteLanguage(const std::filesystem::path& folder, const SLanguage& language)
{
    std::ofstream out(folder / language.file, std::ios::binary | std::ios::trunc);
    out << "[Font]\n"
        << "Fontname=" << language.fontFile << "\n"
        << "Bpp=1\n"
        << "Chars=" << kFontChars << "\n"
        << "Width=" << kFontWidth << "\n"
        << "Height=" << kFontHeight << "\n"
        << "Country=" << language.country << "\n\n"
        << "[" << kSampleLanguagePanel << "]\n";
    // Numbering starts at 1, so the second text is T2: Oven in one file, Ofen in the other.
    int number = 1;
    for (const char* text : language.texts)
        out << "T" << number++ << "=" << text << "\n";
    // Flushing first brings out errors in data still buffered. A failed open is caught here too,
    // as the stream stays in its failed state.
    return static_cast<bool>(out.flush());
}

// One bit per pixel, a glyph's rows top to bottom: each character a frame with
// its code's bits along the middle row, so every glyph differs.
bool WriteFont(const std::filesystem::path& folder, const SLanguage& language)
{
    std::ofstream out(folder / language.fontFile, std::ios::binary | std::ios::trunc);
    for (int c = 0; c < kFontChars; ++c) {
        for (int row = 0; row < kFontHeight; ++row) {
            // Full rows at top and bottom and the two outer bits between them make the frame. For
            // character 65, row 8 is 0x41 instead of 0x81.
            BYTE bits = row == 0 || row == kFontHeight - 1 ? 0xFF : 0x81;
            if (row == kFontHeight / 2)
                bits = static_cast<BYTE>(c);
            out.put(static_cast<char>(bits));
        }
    }
    return static_cast<bool>(out.flush());
}

}  // namespace

void AddSampleImages(CSampleRecords& records)
{
    AddPanelImages(records, kSampleTextPanel, kText, 1, 1, 32, 16, 16);
    AddPanelImages(records, kSampleGraphicPanel, kGraphic, 32, 24, 64, 32, 32);
}

UINT WriteSampleLanguageFiles(const std::string& folder)
{
    std::error_code error;
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    std::filesystem::create_directories(folder, error);
    if (error)
        return KSDB_PATH_CREATE_FAILED;
    for (const SLanguage& language : kLanguages) {
        // Stops at the first failure; files written before it stay in the folder.
        if (!WriteLanguage(folder, language) || !WriteFont(folder, language))
            return KSDB_FILE_ERROR;
    }
    return KSDB_OK;
}
