// Shared test fixture: a fresh folder and a freshly created project database in it.
#pragma once

#include "TestRecord.h"
#include "database/KSDB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

// Gives each test its own temporary folder holding one new, open project database, and deletes the
// folder afterwards. SetUp initialises the library, creates the file and leaves the connection in
// m_db, which the helpers and the tests share. Tests write and count records through that
// connection, or close it to work on the file at m_path directly.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to
        // a literal.
        char pattern[] = "/tmp/ksdb-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/project.mdb";
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, m_path.c_str()), KSDB_OK);
    }
    void TearDown() override
    {
        // Still null when SetUp stopped before a database was opened; TearDown runs even then.
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    void Reopen()
    {
        ASSERT_EQ(KSDBDisconnectFromDatabase(m_db), KSDB_OK);
        ASSERT_EQ(KSDBConnectToDatabase(m_db, m_path.c_str()), KSDB_OK);
    }
    UINT Count(const char* where = nullptr, CRuntimeClass* cls = RUNTIME_CLASS(CKSTestRec))
    {
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed count is
        // recorded and the test goes on.
        UINT count = 0;
        EXPECT_EQ(KSDBCountRecords(m_db, count, cls, where), KSDB_OK);
        return count;
    }
    UINT Write(const char* name, const char* panel = "Panel1", LONG value = 0, const char* device = "Dev1")
    {
        CKSTestRec rec(name, panel, device);
        rec.m_Value = value;
        return KSDBWriteRecord(m_db, &rec);
    }
    std::set<std::string> FilesInFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string m_dir;
    std::string m_path;
    CDaoDatabase* m_db = nullptr;
};

// Frees the records a list owns when it goes out of scope.
struct OwnedRecords {
    KSDBRecordList list;
    ~OwnedRecords()
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
};
