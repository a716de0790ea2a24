// The pages of the PLC protocols' own settings: the FX programming port's station
// and PC numbers, the PPI panel address, the MPI data blocks and addresses, and the
// KF3 node number and data files.
#pragma once

#include "SettingsPages.h"

class CMitsubishiProperties;
class CHollinProperties;
class CNorrickProperties;
class CKF3Properties;

enum : UINT {
    IDD_MITSUBISHI_PAGE = 31030,
    IDD_HOLLIN_PAGE = 31031,
    IDD_NORRICK_PAGE = 31032,
    IDD_KF3_PAGE = 31033,
};

class CMitsubishiPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CMitsubishiPage(CMitsubishiProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pStation = nullptr;
    QLineEdit* m_pPcNumber = nullptr;
};

class CHollinPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CHollinPage(CHollinProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pPanelAddress = nullptr;
};

// The data blocks are typed as numbers separated by commas ("1, 10, 200").
class CNorrickPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CNorrickPage(CNorrickProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pDataBlocks = nullptr;
    QLineEdit* m_pPanelAddress = nullptr;
    QLineEdit* m_pRack = nullptr;
    QLineEdit* m_pSlot = nullptr;
};

// The data files are typed as the controller names them, separated by commas
// ("O0, I1, S2, B3, T4, C5, N7, N10").
class CKF3Page : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CKF3Page(CKF3Properties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pNodeNumber = nullptr;
    QLineEdit* m_pDataFiles = nullptr;
};
