// The sample project: a complete small project made through the records' own API
// (a text panel, a graphic panel and a language panel with ports and devices on the
// ZEL drivers, points of every data type with events and messages, text and
// graphic screens, function keys, scripts, recipes, images and two languages), and
// a generator of one large panel for measuring the download preparation. Tests,
// benchmarks and `vantrel sample` build their projects here.
#pragma once

#include "database/KSDB.h"

#include <span>
#include <string>
#include <vector>

// The panels of the sample project.
inline constexpr const char* kSampleTextPanel = "TextPanel";          // type 4, 40 x 8 characters
inline constexpr const char* kSampleGraphicPanel = "GraphicPanel";    // type 8, 640 x 480
inline constexpr const char* kSampleLanguagePanel = "LanguagePanel";  // type 9, two languages
// The one panel of a large project (type 8).
inline constexpr const char* kLargePanel = "LargePanel";

// A protocol of the sample's ports: its registry entry, display name, protocol
// number and the driver file that checks and packs its addresses.
struct SSampleProtocol {
    const char* entry;
    const char* name;
    DWORD number;
    const char* dllName;
};
// The ZEL protocols the sample's ports speak, one port each.
std::span<const SSampleProtocol> SampleProtocols();
// The protocol of a registry entry; null for one the sample does not use.
const SSampleProtocol* FindSampleProtocol(const char* entry);

// What a generator wrote: records per record class, in writing order, and the
// folder of the language files (empty when it wrote none).
struct SSampleCount {
    std::string recordClass;
    unsigned count = 0;
};
struct SSampleReport {
    std::vector<SSampleCount> counts;
    std::string languageFolder;
    unsigned Total() const;
};

// The folder beside a project that holds its language and font files:
// "<project>.languages".
std::string SampleLanguageFolder(const char* projectPath);

// Creates the project database `path` (which must not exist: 3204) and writes the
// sample project into it, and its language files into SampleLanguageFolder(path).
// Returns a project-database status code, 0 on success; on failure the file may
// hold part of the project. KSDBInit must have run.
UINT CreateSampleProject(const char* path, SSampleReport* report = nullptr);
// The same into a database the caller has open (the language files beside `path`).
UINT WriteSampleProject(CDaoDatabase* database, const char* path, SSampleReport* report = nullptr);

// Creates `path` with one graphic panel (kLargePanel) holding `points` points on
// its devices, `screens` screens of graphic objects showing them and `scripts`
// scripts reading them; every reference resolves within the panel.
UINT CreateLargeProject(const char* path, unsigned points, unsigned screens, unsigned scripts,
                        SSampleReport* report = nullptr);
UINT WriteLargeProject(CDaoDatabase* database, unsigned points, unsigned screens, unsigned scripts,
                       SSampleReport* report = nullptr);
