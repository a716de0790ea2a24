// What the picture, log display and runtime tests share: a temporary folder with
// a project database and a registry of its own, pictures made in memory, and a
// prepared panel folder written through the records' Pack, as preparation would.
#pragma once

#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "database/KSScreenRec.h"
#include "database/PackedFile.h"
#include "database/image/ImageQt.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <map>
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

// Writes records into the packed file `DB%04d.zdb` of `folder`.
inline void PackInto(const std::string& folder, int database, std::initializer_list<CKSRecord*> records,
                     CPanelNumbers& numbers, EScreenType type = EScreenType::eGraphic320)
{
    CString name;
    name.Format("DB%04d.zdb", database);
    CPackedFile file(type);
    ASSERT_EQ(file.Open(folder.c_str(), name, CPackedFile::openCreate | CPackedFile::openWithIndex), 0u);
    for (CKSRecord* record : records)
        ASSERT_EQ(file.AddRec(record, &CPanelNumbers::Resolve, &numbers), 0u);
    ASSERT_EQ(file.CloseFile(), 0u);
}

// A fresh folder with a project database and a registry of its own.
class CTempProject {
public:
    CTempProject()
    {
        char pattern[] = "/tmp/pictorum-runtime-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        std::filesystem::create_directories(m_Dir + "/registry");
        if (const char* old = std::getenv("KS_REGISTRY_DIR"))
            m_OldRegistry = old;
        setenv("KS_REGISTRY_DIR", (m_Dir + "/registry").c_str(), 1);
        EXPECT_EQ(KSDBInit(), KSDB_OK);
        EXPECT_EQ(KSDBCreateDatabase(m_Db, (m_Dir + "/project.mdb").c_str()), KSDB_OK);
    }
    ~CTempProject()
    {
        if (m_Db)
            KSDBDisconnectFromDatabase(m_Db);
        if (m_OldRegistry.empty())
            unsetenv("KS_REGISTRY_DIR");
        else
            setenv("KS_REGISTRY_DIR", m_OldRegistry.c_str(), 1);
        std::filesystem::remove_all(m_Dir);
    }
    void Store(CKSRecord* record) { ASSERT_EQ(KSDBWriteRecord(m_Db, record), KSDB_OK); }
    std::string Folder(const char* sub) const
    {
        const std::string path = m_Dir + "/" + sub;
        std::filesystem::create_directories(path);
        return path;
    }

    std::string m_Dir;
    std::string m_OldRegistry;
    CDaoDatabase* m_Db = nullptr;
};

}  // namespace ks_render_test
