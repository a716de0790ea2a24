// CImageCache: image records from the project database, or from the prepared
// panel's image file in the runtime viewer, converted once and kept.
#include "ImageCache.h"

#include "DrawScreen.h"
#include "RuntimeReader.h"
#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "database/KSScreenRec.h"
#include "database/image/ImageQt.h"

#include <cctype>

CImageCacheEntry::CImageCacheEntry()
    : m_Picture(kDefaultSize, kDefaultSize, QImage::Format_RGB32)
{
    m_Picture.fill(Qt::white);
}

DWORD PackedImageId(const CString& name)
{
    // Ten digits of the id, then five of the record type.
    constexpr int kIdDigits = 10;
    constexpr int kTypeDigits = 5;
    if (name.GetLength() != kIdDigits + kTypeDigits)
        return 0;
    for (int i = 0; i < name.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    const unsigned long type = std::strtoul(name.Mid(kIdDigits).GetString(), nullptr, 10);
    if (type != SRecID::eImage)
        return 0;
    const unsigned long long id = std::strtoull(name.Left(kIdDigits).GetString(), nullptr, 10);
    return id > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(id);
}

bool CImageCache::GetImage(const CString& name, CImageCacheEntry** picture)
{
    const std::string key(name.GetString());
    auto found = m_Entries.find(key);
    if (found == m_Entries.end()) {
        LoadImageRecord(name);
        found = m_Entries.find(key);
    }
    if (picture)
        *picture = found == m_Entries.end() ? nullptr : found->second.get();
    return found != m_Entries.end();
}

bool CImageCache::ReadImageRecord(const CString& name, CKSImageRec& image)
{
    if (const DWORD id = PackedImageId(name); id && m_pRuntime)
        return m_pRuntime->ReadRecord(&image, kImageDatabase, id) == 0;
    if (!m_pHost || !m_pHost->m_pDatabase || name.IsEmpty())
        return false;
    image.m_TagName = name;
    if (m_pHost->m_pScreen)
        image.m_PanelName = m_pHost->m_pScreen->m_PanelName;
    return KSDBReadRecord(m_pHost->m_pDatabase, &image) == 0;
}

void CImageCache::LoadImageRecord(const CString& name)
{
    CKSImageRec image;
    if (!ReadImageRecord(name, image))
        return;  // nothing kept: the next drawing reads again
    auto entry = std::make_unique<CImageCacheEntry>();
    QImage picture = KSImageToQImage(image);
    if (picture.isNull())
        entry->m_bDamaged = true;
    else
        entry->m_Picture = std::move(picture);
    m_Entries[std::string(name.GetString())] = std::move(entry);
}
