// CDevicePage.
#include "DevicePage.h"

#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "sheetwork/DeviceProperties.h"

#include <QComboBox>
#include <QFormLayout>

namespace {
// The drivers grade a model change 0 (nothing to say), 4, 6 or 8 (most severe).
constexpr WORD kWarnNotice = 4;
constexpr WORD kWarnCheck = 6;
constexpr WORD kWarnReaddress = 8;
}  // namespace

CDevicePage::CDevicePage(CDeviceProperties& owner) : CKSSettingsPage(&owner, IDD_DEVICE_PAGE, tr("Device")) {}

CString CDevicePage::WarningText(WORD warning, UINT& type)
{
    if (warning == CDeviceProperties::WARN_NONE)
        return CString();
    // Grades between the named ones fall into a band: 1 to 4 give the notice, 5 to 7 the check, 8
    // and above the question.
    if (warning <= kWarnNotice) {
        type = MB_OK | MB_ICONINFORMATION;
        return "Some addresses of points on this device may not exist on the new model.";
    }
    if (warning < kWarnReaddress) {
        type = MB_OK | MB_ICONWARNING;
        return "Points on this device may have addresses that the new model does not have. Check the points after the change.";
    }
    // Only this box offers a No, so only this grade can stop the change; No is also the default
    // button.
    type = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    return "The new model does not use the same addresses: points on this device will need new addresses. Change the model?";
}

void CDevicePage::BuildControls(QWidget* pPage)
{
    QFormLayout* form = MakeForm(pPage);
    m_pModel = new QComboBox(pPage);
    m_pModel->setObjectName("Model");
    m_pModel->setMinimumContentsLength(24);
    m_pModel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AddLabelledRow(form, "&Model:", m_pModel);
    WatchChanges();
    // activated fires for the user's choice but not for setCurrentIndex, so filling the list or
    // putting the old model back raises no warning.
    connect(m_pModel, &QComboBox::activated, this, [this](int index) { OnModelChosen(index); });
}

void CDevicePage::OnModelChosen(int index)
{
    auto* device = dynamic_cast<CDeviceProperties*>(GetOwner());
    if (!device || index == m_nShownIndex)
        return;
    UINT type = MB_OK;
    // The list counts from 0 and the driver's models from 1: going from the first row to the third
    // asks about models 1 and 3.
    const CString text = WarningText(device->GetModelChangeWarning(m_nShownIndex + 1, index + 1), type);
    if (!text.IsEmpty() && GetUiServices().MessageBox(text, nullptr, type) == IDNO) {
        // m_nShownIndex still holds the model before the choice, so a No puts that row back.
        m_pModel->setCurrentIndex(m_nShownIndex);
        return;
    }
    // The next choice is compared with this one, even though the device itself is not changed
    // until UpdateProperties.
    m_nShownIndex = index;
}

bool CDevicePage::UpdatePage(const CKSProperties* pOwner)
{
    const auto* device = dynamic_cast<const CDeviceProperties*>(pOwner);
    if (!GetSafeHwnd() || !device)
        return false;
    m_pModel->clear();
    const CStringArray& models = device->GetModelList();
    for (INT_PTR i = 0; i < models.GetSize(); ++i)
        m_pModel->addItem(ToQString(models[i]));
    // The stored index counts from 1. With five models, 3 selects row 2, while 0 or 9 falls
    // outside and selects row 0; without models the row is -1, which is no selection.
    m_nShownIndex = device->m_nModelIndex >= 1 && device->m_nModelIndex <= models.GetSize() ? device->m_nModelIndex - 1 : (models.IsEmpty() ? -1 : 0);
    m_pModel->setCurrentIndex(m_nShownIndex);
    m_pModel->setEnabled(!models.IsEmpty() && (device->GetAccess() & 1) == 0);
    return true;
}

bool CDevicePage::UpdateProperties(CKSProperties* pOwner)
{
    auto* device = dynamic_cast<CDeviceProperties*>(pOwner);
    if (!GetSafeHwnd() || !device)
        return false;
    const int index = m_pModel->currentIndex();
    if (index < 0)
        return true;  // a driver without models has nothing to choose
    // Index and name are written together so that they describe the same model.
    device->m_nModelIndex = index + 1;
    device->m_strModelName = FromQString(m_pModel->currentText());
    return true;
}
