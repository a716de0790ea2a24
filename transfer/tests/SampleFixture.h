// The sample project in a folder of its own, with the registry entries its panels'
// protocols need and the installed protocol files the text panels take.
#pragma once

#include "PanelSimSupport.h"
#include "database/KSDB.h"
#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Gives each test its own freshly created sample project, open through m_db. SetUp writes the
// protocol entries and files, then creates the project, records its language folder in the
// registry and connects last. The database and protocol files sit under m_work, so TearDown
// disconnects before the members are destroyed. The registration is static and public, so code
// outside the fixture can use it with a folder of its own.
class SampleFixture : public testing::Test {
public:
    // The registry entries of the sample's protocols and their installed files,
    // in `folder`/protocols.
    static void RegisterSampleProtocols(const std::filesystem::path& folder)
    {
        for (const SSampleProtocol& p : SampleProtocols()) {
            const CString key = CString("Software\\Kestrine Solutions\\Vantrel\\Protocols\\") + p.entry;
            CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", p.number);
            CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", p.dllName);
            CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, key, "Name", p.name);
        }
        const std::string protocols = folder / "protocols";
        std::filesystem::create_directories(protocols);
        for (const SSampleProtocol& p : SampleProtocols())
            for (int port = 0; port <= 8; ++port) {
                char name[32];
                // Port 0 stands for the name without a suffix: number 7 gives "/0007.pro", then
                // "/0007_01.pro" up to "/0007_08.pro". The shorter format simply ignores the extra
                // port argument.
                std::snprintf(name, sizeof name, port ? "/%04u_%02d.pro" : "/%04u.pro", p.number, port);
                WriteWhole(protocols + name, p.name);
            }
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location",
                                   "Location", protocols.c_str());
    }

protected:
    void SetUp() override
    {
        RegisterSampleProtocols(m_work.Path());
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        const std::string path = m_work / "sample.mdb";
        ASSERT_EQ(CreateSampleProject(path.c_str()), KSDB_OK);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Translation Location",
                                   "Location", SampleLanguageFolder(path.c_str()).c_str());
        ASSERT_EQ(KSDBConnectToDatabase(m_db, path.c_str()), KSDB_OK);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so m_db may still be null
        // here.
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
    }

    ScopedRegistry m_registry;
    TempFolder m_work;
    CDaoDatabase* m_db = nullptr;
};
