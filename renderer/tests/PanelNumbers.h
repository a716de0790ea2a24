// The numbering of a prepared panel, as the tests and benchmarks of the runtime
// viewer pack their fixtures, and pictures made in memory.
#pragma once

#include "database/KSImageRec.h"
#include "database/KSRecord.h"
#include "database/image/ImageQt.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ks_render_test {

// A picture of one colour (0xAARRGGBB) in the image record's format.
inline std::unique_ptr<CKSImageRec> SolidImage(const char* name, int width, int height, QRgb colour,
                                               const char* panel = "Panel1")
{
    auto image = std::make_unique<CKSImageRec>();
    image->m_TagName = name;
    image->m_PanelName = panel;
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    KSImageFromQImage(picture, *image);
    return image;
}

// Numbers records as a preparation does: each record kind counts from 1 in the
// order its records are first named, and references take the same numbers.
class CPanelNumbers {
public:
    static void Resolve(CKSRecord*, const char*, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<CPanelNumbers*>(context);
        if (keys.IsEmpty())
            return;
        const auto key = std::make_pair(static_cast<int>(id.m_Type), std::string(keys.GetHead().GetString()));
        auto found = self->m_Ids.find(key);
        if (found == self->m_Ids.end())
            found = self->m_Ids.emplace(key, self->m_Next[key.first] += 1).first;
        id.m_Id = found->second;
    }
    // Fixes a record's number before anything refers to it.
    void Assign(SRecID::EType type, const char* name, DWORD id)
    {
        m_Ids[{static_cast<int>(type), name}] = id;
        m_Next[static_cast<int>(type)] = std::max(m_Next[static_cast<int>(type)], id);
    }

private:
    std::map<std::pair<int, std::string>, DWORD> m_Ids;
    std::map<int, DWORD> m_Next;
};

}  // namespace ks_render_test
