// CImageCache: image records from the project database, or from the prepared
// panel's image file in the runtime viewer, converted once and kept.
#include "ImageCache.h"

#include "DrawScreen.h"
#include "RuntimeReader.h"
#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "records/KSScreenRec.h"
#include "database/image/ImageQt.h"

#include <cctype>

CImageCacheEntry::CImageCacheEntry()
    : m_Picture(kDefaultSize, kDefaultSize, QImage::Format_RGB32)
{
    m_Picture.fill(Qt::white);
}

// Id 0 doubles as the "not packed" answer. "0000000042" followed by the image type's five digits
// gives 42.
DWORD PackedImageId(const CString& name)
{
    // Ten digits of the id, then five of the record type.
    constexpr int kIdDigits = 10;
    constexpr int kTypeDigits = 5;
    if (name.GetLength() != kIdDigits + kTypeDigits)
        return 0;
    // Checked by hand because strtoul and strtoull would also accept leading spaces or a sign.
    for (int i = 0; i < name.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    const unsigned long type = std::strtoul(name.Mid(kIdDigits).GetString(), nullptr, 10);
    if (type != SRecID::eImage)
        return 0;
    const unsigned long long id = std::strtoull(name.Left(kIdDigits).GetString(), nullptr, 10);
    // Ten digits can exceed a DWORD: 4294967297 would wrap to 1 and name another record.
    return id > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(id);
}

bool CImageCache::GetImage(const CString& name, CImageCacheEntry** picture)
{
    const std::string key(name.GetString());
    auto found = m_Entries.find(key);
    if (found == m_Entries.end()) {
        LoadImageRecord(name);
        // LoadImageRecord returns nothing, so a second lookup tells whether it kept an entry.
        found = m_Entries.find(key);
    }
    // The cache keeps ownership of the entry. A damaged one also returns true, so m_bDamaged is
    // the caller's only sign of it.
    if (picture)
        *picture = found == m_Entries.end() ? nullptr : found->second.get();
    return found != m_Entries.end();
}

CImageCache::ERead CImageCache::ReadImageRecord(const CString& name, CKSImageRec& image)
{
    // With a reader set, a packed reference is answered here even on failure and does not fall
    // through to the project database.
    if (const DWORD id = PackedImageId(name); id && m_pRuntime) {
        const int status = m_pRuntime->ReadRecord(&image, kImageDatabase, id);
        if (status == 0)
            return ERead::eRead;
        // An absent record, file or folder leaves nothing cached; any other failure is kept as
        // damaged and not read again by GetImage.
        const bool missing = status == static_cast<int>(KSDB_NO_RECORD) ||
                             status == static_cast<int>(KSDB_FILE_ERROR + CFileException::fileNotFound) ||
                             status == static_cast<int>(KSDB_FILE_ERROR + CFileException::badPath);
        return missing ? ERead::eMissing : ERead::eDamaged;
    }
    if (!m_pHost || !m_pHost->m_pDatabase || name.IsEmpty())
        return ERead::eMissing;
    // The names are the lookup key, so they must be set before the read.
    image.m_TagName = name;
    if (m_pHost->m_pScreen)
        image.m_PanelName = m_pHost->m_pScreen->m_PanelName;
    const UINT status = KSDBReadRecord(m_pHost->m_pDatabase, &image);
    if (status == KSDB_OK)
        return ERead::eRead;
    return status == KSDB_READ_NOT_FOUND ? ERead::eMissing : ERead::eDamaged;
}

void CImageCache::LoadImageRecord(const CString& name)
{
    CKSImageRec image;
    const ERead read = ReadImageRecord(name, image);
    if (read == ERead::eMissing)
        return;  // nothing kept: the next drawing reads again
    auto entry = std::make_unique<CImageCacheEntry>();
    QImage picture = read == ERead::eRead ? KSImageToQImage(image) : QImage();
    // A null picture stands for a failed read or a failed conversion; the entry then keeps its
    // white square.
    if (picture.isNull())
        entry->m_bDamaged = true;
    else
        entry->m_Picture = std::move(picture);
    // Loading a name again destroys its earlier entry, and pointers GetImage gave out for it
    // become invalid.
    m_Entries[std::string(name.GetString())] = std::move(entry);
}
