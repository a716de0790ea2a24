// CImageCache: every picture a screen shows, read once from its image record and
// kept converted for drawing while the renderer lives.
#pragma once

#include "afx/afx.h"

#include <QImage>

#include <map>
#include <memory>
#include <string>

class CKSImageRec;
class CRuntimeDatabase;
struct SDrawScreenHost;

// One picture. It starts as a plain 16 x 16 picture; a record whose bytes do not
// make a picture of its size and depth leaves it so and is marked damaged.
class CImageCacheEntry : public CObject {
public:
    static constexpr int kDefaultSize = 16;

    CImageCacheEntry();

    // ARGB32 for a picture with an alpha channel, RGB32 otherwise.
    QImage m_Picture;
    bool m_bDamaged = false;

    bool HasAlpha() const { return m_Picture.hasAlphaChannel(); }
};

class CImageCache : public CObject {
public:
    CImageCache() = default;
    ~CImageCache() override = default;
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The project database and the screen whose panel names the image records.
    void SetHost(const SDrawScreenHost* host) { m_pHost = host; }
    // Pictures named by a packed reference (read without names) come from the
    // prepared panel's image file through it.
    void SetRuntimeDatabase(CRuntimeDatabase* reader) { m_pRuntime = reader; }

    // The picture of `name`, loaded on first use; false with a null picture when
    // there is no image record of that name (tried again next time). A record
    // that is there but cannot be read gives a damaged entry.
    bool GetImage(const CString& name, CImageCacheEntry** picture);
    // Reads and converts one image record and keeps it under its name.
    void LoadImageRecord(const CString& name);
    int GetCount() const { return static_cast<int>(m_Entries.size()); }

    // The packed database number of the panel's image file.
    static constexpr int kImageDatabase = 10;

private:
    enum class ERead { eRead, eMissing, eDamaged };
    ERead ReadImageRecord(const CString& name, CKSImageRec& image);

    const SDrawScreenHost* m_pHost = nullptr;
    CRuntimeDatabase* m_pRuntime = nullptr;
    std::map<std::string, std::unique_ptr<CImageCacheEntry>> m_Entries;
};

// The record number of an image reference read from a packed screen without
// names ("%010u%05u" of id and type); 0 when `name` is not one.
DWORD PackedImageId(const CString& name);
