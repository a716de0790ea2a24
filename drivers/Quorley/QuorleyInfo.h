// CQuorleyInfo: the protocol information of a slave protocol whose only table holds
// 16 message texts ("M00" to "M15"), and the six-byte form of an address that
// carries the settings of CMessageProperties.
#pragma once

#include "drivers/common/TableDriverInfo.h"
#include "sheetwork/MessageProperties.h"

class CQuorleyInfo : public CTableDriverInfo {
public:
    static constexpr int kFormLength = 6;

    CQuorleyInfo();

    // The sheet has no model to choose: the base sheet is shown as it is.
    DWORD DisplayModalPropertySheet(int access) override;
    // The message number (0 for an address that is not a message), the text length
    // low byte first, then the start, end and pad characters; not checked.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    CMessageProperties* GetMessageProperties() { return &m_MessageProperties; }

private:
    CMessageProperties m_MessageProperties;
};
