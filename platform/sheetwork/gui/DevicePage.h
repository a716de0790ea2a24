// CDevicePage: the device settings page: the driver's models in a list, with the
// driver's warning when the engineer picks another model.
#pragma once

#include "SettingsPages.h"

class CDeviceProperties;

class CDevicePage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CDevicePage(CDeviceProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    // The text and box type of a model-change warning; empty text for none.
    static CString WarningText(WORD warning, UINT& type);

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void OnModelChosen(int index);
    QComboBox* m_pModel = nullptr;
    int m_nShownIndex = -1;  // 0-based index of the model the list showed last
};
