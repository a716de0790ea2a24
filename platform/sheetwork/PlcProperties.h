// The settings of four PLC protocols, each held by its driver: the ones that enter
// the packed form of every address, and the lists of data blocks and data files
// from which the MPI and KF3 drivers make their tables.
#pragma once

#include "KSProperties.h"

// FX programming port: the station and PC numbers the panel puts in each request.
class CMitsubishiProperties : public CKSProperties {
    DECLARE_SERIAL(CMitsubishiProperties)
public:
    CMitsubishiProperties();

    DWORD m_dwStationNumber = 0;  // first setting
    DWORD m_dwPcNumber = 0xFF;    // second setting (0xFF: the PLC on the port)

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

// PPI: the panel's own address on the PPI network.
class CHollinProperties : public CKSProperties {
    DECLARE_SERIAL(CHollinProperties)
public:
    CHollinProperties();

    DWORD m_dwPanelAddress = 0;

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

// MPI: the data blocks the engineer uses, in the order they were listed, and the
// panel's MPI address with the rack and slot of the CPU.
class CNorrickProperties : public CKSProperties {
    DECLARE_SERIAL(CNorrickProperties)
public:
    // An address names its data block with three digits: a block above this gets
    // a table that no address can name.
    static constexpr WORD kLastDataBlock = 999;

    CNorrickProperties();

    // Loading refuses (an archive exception, nothing changed) a list holding a
    // block above kLastDataBlock.
    void Serialize(CArchive& ar) override;
    // Also refuses, changing nothing, such a list.
    bool UpdateFromStringList(CStringList* pList) override;
    // Every listed block is one an address can name.
    bool DataBlocksNameable() const;

    CWordArray m_DataBlocks;
    DWORD m_dwPanelAddress = 0;  // first setting
    DWORD m_dwRack = 0;          // second setting
    DWORD m_dwSlot = 2;          // third setting

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

// KF3: the KF3 node number and the controller's data files, each a type code
// (0 outputs, 1 inputs, 2 status, 3 bits, 4 timers, 5 counters, 6 integers) and a
// file number. A new object lists the files every such controller starts with.
class CKF3Properties : public CKSProperties {
    DECLARE_SERIAL(CKF3Properties)
public:
    static constexpr DWORD kLastFileType = 6;

    struct SDataFile {
        DWORD type;
        DWORD number;
    };

    CKF3Properties();

    int GetDataFileCount() const { return static_cast<int>(m_DataFiles.GetSize() / 2); }
    SDataFile GetDataFile(int index) const { return {m_DataFiles[2 * index], m_DataFiles[2 * index + 1]}; }
    void AddDataFile(DWORD type, DWORD number);
    void RemoveAllDataFiles() { m_DataFiles.RemoveAll(); }

    // Also refuses, changing nothing, a file list of an odd count or an unknown type.
    bool UpdateFromStringList(CStringList* pList) override;

    DWORD m_dwNodeNumber = 1;  // first setting; its low byte is sent

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;

private:
    CDWordArray m_DataFiles;  // type, number, type, number, ...
};
