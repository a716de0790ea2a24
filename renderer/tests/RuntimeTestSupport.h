// What the picture, log display and runtime tests share: a temporary folder with
// a project database and a registry of its own, pictures made in memory, and a
// prepared panel folder written through the records' Pack, as preparation would.
#pragma once

#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "records/KSScreenRec.h"
#include "records/PackedFile.h"
#include "PanelNumbers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace ks_render_test {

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
