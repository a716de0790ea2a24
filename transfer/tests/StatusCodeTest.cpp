// Status texts of the transfer library, and the base link that implements nothing.
#include "PanelSimSupport.h"

#include "comms/ComBlock.h"
#include "transfer/HostTransferProtocol.h"

#include <gtest/gtest.h>

namespace {

// The expected texts are compared character for character, spelling included, so a change of
// wording in the library has to be made here as well.
TEST(HostTransferStatusCodeTest, TextsAreFoundByTheirOwnCode)
{
    // Declared before the link, so it is destroyed after it and is in place for the link's whole
    // life.
    ScopedRegistry registry;
    CHostTransferProtocol link(1);
    const std::vector<std::pair<UINT, const char*>> cases{
        {0, "The operation has completed successfully"},
        {1107, "The configured com port is not open"},
        {1302, "Attempting to communicate with an unrecognised panel device"},
        {1306, "The current operation has been cancelled by the user"},
        {1308, "The connected panel has a different revsion hardware to the configured panel. "
               "Please change in the panel properties."},
        {2001, "The panel has failed to respond within the allowed timeout period"},
        {2014, "Unknown error occured downloading to the panel"},
    };
    for (const auto& [code, text] : cases) {
        // A fresh marker for each code: a match below can only come from text this call wrote, not
        // from an earlier round.
        CString found("untouched");
        EXPECT_NE(link.GetErrorString(code, found), 0) << code;
        EXPECT_STREQ(found, text);
    }
    // Codes without a text return 0 and leave the caller's string as it was. 1307 lies between
    // 1306 and 1308, which do have texts, so a lookup that settled for a neighbouring code would
    // fail here.
    for (UINT code : {1307u, 1400u, 9999u}) {
        CString found("untouched");
        EXPECT_EQ(link.GetErrorString(code, found), 0) << code;
        EXPECT_STREQ(found, "untouched");
    }
}

// Only what a derived link must supply.
class BareLink : public CHostTransferInterface {
public:
    // Not among the operations below, so its 0 is never checked.
    UINT GetPanelFirmVersion(BYTE, UINT&, UINT&) override { return 0; }
};

TEST(HostTransferStatusCodeTest, BaseLinkImplementsNothing)
{
    BareLink link;
    CString text("untouched"), path;
    int port = 0;
    BYTE id = 0;
    char revision = 0;
    // The lambdas capture by reference and share these locals. Two of them pass `text` to the
    // link, so the last check of the test also shows that neither wrote to it.
    const std::vector<std::function<UINT()>> operations{
        [&] { return link.GetActivePorts(nullptr); },
        [&] { return link.SetPortSelection(1); },
        [&] { return link.SetPortSelection("COM1"); },
        [&] { return link.GetPortSelection(port); },
        [&] { return link.GetPortSelection(text); },
        [&] { return link.ClosePortSelection(); },
        [&] { return link.SendModeExit(1); },
        [&] { return link.SendClockPacket(1); },
        [&] { return link.SendEraseRequest(1); },
        [&] { return link.DownloadSoftware(1, &path, nullptr, nullptr); },
        [&] { return link.DownloadProtocol(1, &path, nullptr, nullptr); },
        [&] { return link.DownloadDatabase(1, &path, nullptr, nullptr); },
        [&] { return link.DownloadProtocolFile(1, &path, nullptr, nullptr); },
        [&] { return link.DownloadDatabaseFile(1, &path, nullptr, nullptr); },
        [&] { return link.UploadSoftware(1, &path, nullptr, nullptr); },
        [&] { return link.UploadProtocol(1, &path, nullptr, nullptr); },
        [&] { return link.UploadDatabase(1, &path, nullptr, nullptr); },
        [&] { return link.CancelOperation(1); },
        [&] { return link.ChangeSystemId(1, 2); },
        [&] { return link.IsConnected(1); },
        [&] { return link.GetVersionInfo(1, text); },
        [&] { return link.ShowStatsDialog(1, nullptr); },
        [&] { return link.AskPanelId(id); },
        [&] { return link.GetPanelRevision(1, revision); },
    };
    // A failure prints the zero-based position in the list: 9, for example, is DownloadSoftware.
    for (size_t i = 0; i < operations.size(); ++i)
        EXPECT_EQ(operations[i](), PROTOCOL_NOT_IMPLEMENTED) << i;
    // Kept out of the list because it answers 0, not PROTOCOL_NOT_IMPLEMENTED.
    EXPECT_EQ(link.IsPortOpen(), 0);
    // No text is promised where there is none.
    EXPECT_EQ(link.GetErrorString(0, text), 0);
    EXPECT_STREQ(text, "untouched");
}

TEST(HostTransferStatusCodeTest, SerialLinkHasNoSingleDatabaseFileDownload)
{
    ScopedRegistry registry;
    // The test owns the link the factory returns; the null check must come before the call through
    // it.
    std::unique_ptr<CHostTransferInterface> link(HostTransferClassFactory(1));
    ASSERT_NE(link, nullptr);
    CString path("DB0001.zdb");
    EXPECT_EQ(link->DownloadDatabaseFile(0, &path, nullptr, nullptr), PROTOCOL_NOT_IMPLEMENTED);
}

}  // namespace
