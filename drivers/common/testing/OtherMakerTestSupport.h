// Checks that the tests of the fixed-table drivers share: the registered values of
// one protocol entry, and addresses no engineer should be able to crash a driver with.
#pragma once

#include "DriverTestSupport.h"
#include "sheetwork/KSPage.h"

#include <string>

namespace driver_test {

// A test of one driver, loaded afresh by its registered file name for each test.
class LoadedDriverTest : public ::testing::Test {
protected:
    explicit LoadedDriverTest(const char* dllName) : m_dllName(dllName) {}
    void SetUp() override
    {
        driver = LoadDriver(m_dllName);
        ASSERT_NE(driver, nullptr) << m_dllName;
    }
    DriverPtr driver;

private:
    const char* m_dllName;
};

// One registration row: both keys hold exactly these values, in order.
struct RegistrationRow {
    const char* dllName;  // "Marlock.dll"
    const char* entry;
    const char* dll;
    const char* name;
    const char* opcName;
    DWORD number;
    const char* type;
    const char* style;
    int firstModel;  // the model index a freshly loaded driver is on
};

class OtherMakerRegistration : public RegistryTest {
protected:
    static void ExpectRegistered(const RegistrationRow& r)
    {
        SCOPED_TRACE(r.dllName);
        const std::string vantrelKey = "Software\\Kestrine Solutions\\Vantrel\\Protocols";
        const std::string opcKey = "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(RunRegdriver(r.dllName), 0);
            ExpectSubKeys(vantrelKey.c_str(), {r.entry});
            ExpectSubKeys(opcKey.c_str(), {r.entry});
            ExpectValues((vantrelKey + "\\" + r.entry).c_str(),
                         {{"DLL", r.dll, 0}, {"DLLName", r.dllName, 0}, {"Name", r.name, 0}, {"Enum", nullptr, r.number},
                          {"Type", r.type, 0}, {"Style", r.style, 0}});
            ExpectValues((opcKey + "\\" + r.entry).c_str(),
                         {{"DLL", r.dll, 0}, {"DLLName", r.dllName, 0}, {"Help", "", 0}, {"Name", r.opcName, 0},
                          {"Test", "", 0}, {"Wrapped", nullptr, 1}, {"Enum", nullptr, r.number}, {"Type", r.type, 0},
                          {"Style", r.style, 0}});
        }
        SProtocolInfo info;
        ASSERT_TRUE(CKSRegAccess::ReadProtocolInfo(r.entry, info, 0));
        EXPECT_EQ(info.m_dwProtocol, r.number);
        DriverPtr driver(CProtocolInfo::CreateProtocolInfo(info));
        ASSERT_NE(driver, nullptr) << "the registered record loads the driver";
        EXPECT_EQ(driver->GetPLCModelIndex(), r.firstModel);
    }
};

// Addresses typed by mistake or pasted from elsewhere: one character short of the
// prefix, empty, 10,000 characters, bytes above 127. Each is refused with a text,
// packs without harm, and the same holds for device addresses.
inline void ExpectHostileAddressesRefused(CProtocolInfo& driver, const std::string& prefix)
{
    const std::string cases[] = {
        prefix.substr(0, prefix.size() - 1),
        "",
        prefix + std::string(10000, '9'),
        std::string(10000, prefix[0]),
        prefix + "\xC3\xA9",
        "\xFF\xFE" + prefix,
        prefix + "1\x80",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 12) + " (" + std::to_string(text.size()) + " characters)");
        CKSLocation offset;
        CString table;
        CString address(text.c_str());
        CString error;
        EXPECT_FALSE(driver.GetOffsetFromRemoteAddress(offset, table, &address, error));
        EXPECT_FALSE(error.IsEmpty());
        CByteArray bytes;
        driver.CompressAddress(text.c_str(), bytes, driver.GetPLCModelIndex());
        CKSLocation device;
        CString deviceText(text.c_str());
        CString deviceError;
        EXPECT_FALSE(driver.GetOffsetFromDeviceAddress(device, &deviceText, deviceError));
        EXPECT_FALSE(deviceError.IsEmpty());
    }
}

// The driver's own settings object (the second of AddProperties), reached the way
// the editors reach it; null when the driver has none of that class.
template <class TSettings>
TSettings* ProtocolSettingsOf(CProtocolInfo& driver)
{
    CPropertiesArray properties;
    driver.AddProperties(properties);
    return properties.GetSize() == 2 ? dynamic_cast<TSettings*>(properties[1]) : nullptr;
}

// A driver whose tables do not depend on the model keeps them at any model index
// a device's settings may hold, inside the 32-bit model mask or not.
inline void ExpectTablesAtAnyModelIndex(CProtocolInfo& driver)
{
    const std::vector<std::string> tables = DescribeTables(driver);
    EXPECT_FALSE(tables.empty());
    for (int model : {31, 32, 40, 1000, -1, 0}) {
        driver.SetPLCModelIndex(model);
        EXPECT_EQ(DescribeTables(driver), tables) << "model index " << model;
    }
}

// A page without a window, for the sheets of a program without a display.
class PlainPage : public CKSPage {
public:
    explicit PlainPage(CKSProperties* owner) : CKSPage(owner, 1) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties*) override { return true; }
};

// With pages registered, a fresh driver's sheet shows the device page, then the
// page of its own settings (`settingsClass`, the run-time class of TSettings).
template <class TSettings>
DriverPtr ExpectSettingsPageFollowsDevicePage(const char* dllName, const CRuntimeClass* settingsClass)
{
    auto factory = [](CKSProperties& owner) { return std::make_unique<PlainPage>(&owner); };
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties), factory);
    CKSProperties::RegisterPageFactory(settingsClass, factory);
    DriverPtr driver = LoadDriver(dllName);
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties), nullptr);
    CKSProperties::RegisterPageFactory(settingsClass, nullptr);
    EXPECT_NE(driver, nullptr);
    if (!driver)
        return driver;
    CKSSheet* sheet = driver->GetDevicePropertySheet();
    EXPECT_EQ(sheet->GetPageCount(), 2);
    if (sheet->GetPageCount() == 2) {
        EXPECT_EQ(sheet->GetPage(0)->GetOwner(), driver->GetDeviceProperties());
        EXPECT_EQ(sheet->GetPage(1)->GetOwner(), ProtocolSettingsOf<TSettings>(*driver));
    }
    return driver;
}

}  // namespace driver_test
