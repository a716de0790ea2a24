// Creating drivers by library name: only bare names, only from the driver folder,
// and the library freed when nothing came of it or its object is gone.
#include "protocolinfo/DriverLibrary.h"
#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

class Factory : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("KS_DRIVER_DIR");
        m_saved = old ? old : "";
        m_hadValue = old != nullptr;
        setenv("KS_DRIVER_DIR", KS_TEST_DRIVER_DIR, 1);
    }
    void TearDown() override
    {
        if (m_hadValue)
            setenv("KS_DRIVER_DIR", m_saved.c_str(), 1);
        else
            unsetenv("KS_DRIVER_DIR");
    }
    // Whether the library is in the process right now (without loading it).
    static bool IsLoaded(const char* file)
    {
        std::string path = std::string(KS_TEST_DRIVER_DIR) + "/" + file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }

private:
    std::string m_saved;
    bool m_hadValue = false;
};

TEST_F(Factory, LoadsByRegisteredNameAndFreesAfterDelete)
{
    CString name("TestDriver.dll");
    CProtocolInfo* info = CProtocolInfo::CreateProtocolInfo(&name);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->GetModule(), nullptr);
    CString dll;
    info->GetDLLName(dll);
    EXPECT_EQ(dll, "TestDriver.dll");
    EXPECT_EQ(info->GetPLCModelIndex(), 1);
    EXPECT_TRUE(IsLoaded("libTestDriver.so"));
    DeleteProtocolInfo(info);
    EXPECT_FALSE(IsLoaded("libTestDriver.so"));
}

TEST_F(Factory, RegisteredProtocolRecordNamesTheLibrary)
{
    SProtocolInfo protocol;
    protocol.m_strDLLName = "TestDriver.dll";
    CProtocolInfo* info = CProtocolInfo::CreateProtocolInfo(protocol);
    ASSERT_NE(info, nullptr);
    DeleteProtocolInfo(info);
}

TEST_F(Factory, RefusedNamesLoadNothing)
{
    const char* names[] = {
        "Missing.dll",                         // no such library
        "NoFactory.dll",                       // loads, but has no factory export
        "../testdrivers/TestDriver.dll",       // a relative path
        KS_TEST_DRIVER_DIR "/TestDriver.dll",  // an absolute path
        "sub\\TestDriver.dll",                 // a Windows path
        ".dll",
        "",
    };
    for (const char* n : names) {
        SCOPED_TRACE(n);
        CString name(n);
        EXPECT_EQ(CProtocolInfo::CreateProtocolInfo(&name), nullptr);
        EXPECT_FALSE(IsLoaded("libTestDriver.so"));
        EXPECT_FALSE(IsLoaded("libNoFactory.so"));
    }
    EXPECT_EQ(CProtocolInfo::CreateProtocolInfo(static_cast<CString*>(nullptr)), nullptr);
}

TEST_F(Factory, FactoryErrorPassesOnAndFreesTheLibrary)
{
    CString name("ThrowingFactory.dll");
    EXPECT_THROW(CProtocolInfo::CreateProtocolInfo(&name), std::runtime_error);
    EXPECT_FALSE(IsLoaded("libThrowingFactory.so"));
}

TEST_F(Factory, DriverFolderComesFromTheEnvironment)
{
    CString path;
    CString error;
    ASSERT_TRUE(GetDriverLibraryPath("Ossaret.dll", path, error));
    EXPECT_EQ(path, CString(KS_TEST_DRIVER_DIR) + "/libOssaret.so");
    EXPECT_FALSE(GetDriverLibraryPath("a/b.dll", path, error));
    EXPECT_EQ(error, "The driver name 'a/b.dll' is not a bare library name");

    // Without the variable, the installation's folder beside the program's own.
    unsetenv("KS_DRIVER_DIR");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string program(self);
    EXPECT_EQ(std::string(GetDriverFolder().GetString()), program.substr(0, program.rfind('/')) + "/../drivers");
}

}  // namespace
