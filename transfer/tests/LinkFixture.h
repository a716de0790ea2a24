// A serial link opened on a panelsim process, with the panel's folder, the host's
// folder and the frame capture of the run.
#pragma once

#include "PanelSimSupport.h"
#include "registry/KSRegAccess.h"
#include "transfer/HostTransferProtocol.h"

#include <gtest/gtest.h>

#include <memory>

class LinkFixture : public testing::Test {
protected:
    static constexpr int kCom = 5;

    void SetUp() override
    {
        // Pseudo-terminals have no RS-485 mode for RTS toggle, the link's default.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
    }
    void TearDown() override
    {
        m_link.reset();
        m_sim.reset();
    }

    // Starts the panel with these switches and opens a standard link on it.
    void Start(const std::vector<std::string>& args, DWORD timeoutMs = 300)
    {
        m_sim = std::make_unique<PanelSim>(args, kCom, m_panel.Path(), Capture());
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
        m_link = std::make_unique<CHostTransferProtocol>(1);
        m_link->GetTimingProperties().m_Timeout = timeoutMs;
        ASSERT_EQ(m_link->SetPortSelection(kCom), 0u);
    }

    // Makes the link know the panel (its first ping creates the panel object) and
    // forgets the frames that took.
    void Meet(BYTE id)
    {
        ASSERT_EQ(m_link->IsConnected(id), 0u);
        NewFrames();
    }

    std::string Capture() const { return m_work / "capture.txt"; }
    // The host's frames captured since the last call.
    std::vector<std::string> NewFrames()
    {
        const std::vector<std::string> all = HostFrames(Capture());
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, all.size())),
                                       all.end());
        m_seen = all.size();
        return fresh;
    }

    ScopedRegistry m_registry;
    TempFolder m_work;
    TempFolder m_panel;
    TempFolder m_host;
    std::unique_ptr<PanelSim> m_sim;
    std::unique_ptr<CHostTransferProtocol> m_link;
    size_t m_seen = 0;
};
