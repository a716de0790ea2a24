// CExternalFormatProp: the "External Address" page: pick a table of the driver,
// move through its offsets with a scroll bar, type an address and validate it, and
// read the table's description.
#pragma once

#include "protocolinfo/ExternalFormatProperties.h"
#include "sheetwork/gui/KSQtPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

class CExternalFormatProp : public CKSQtPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 22000,
        IDC_TABLE_SELECT = 22000,
        IDC_EXT_ADDRESS = 22006,
        IDC_TABLE_DESCRIPTION = 22008,
        IDC_OFFSET_SCROLL = 22014,
        IDC_EXT_ADD_ENTER = 22015,
        IDC_OFFSET_TEXT = 22016,
        IDC_ADDRESS_SHOWN = 22022,
    };

    explicit CExternalFormatProp(CExternalFormatProperties& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    bool GetHelpInfo(CString& file, DWORD& context) override;
    void ProcessAccess(DWORD dwAccess) override;

    // The handlers, as the controls call them.
    void OnSelchangeTableSelect();
    void OnExtAddEnter();
    void OnHScroll(int action);

    const CKSLocation& GetWorkingOffset() const { return m_Working; }
    int GetShift() const { return m_nShift; }
    // The scroll information as it was set: maximum and page size.
    int GetScrollMaximum() const { return m_nScrollMax; }
    int GetScrollPage() const { return m_nScrollPage; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    bool DoDataExchange(bool save);
    CString SelectedTable() const;
    void FocusAddress();
    void Warn(const CString& text);
    void UpdateTableOffset();
    void SetScrollPosition();
    bool LocToExt();
    bool ExtToLoc();

    CExternalFormatProperties* m_pProperties = nullptr;
    CKSLocation m_Working;
    int m_nShift = 0;
    int m_nScrollMax = 0;
    int m_nScrollPage = 0;
    int m_nScrollPos = 0;
    CString m_strAddress;
    CString m_strDescription;
    CString m_strOffset;
    CString m_strShownAddress;  // the address the page last showed or converted

    QComboBox* m_pTables = nullptr;
    QLabel* m_pOffsetText = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QPushButton* m_pValidate = nullptr;
    QLabel* m_pAddressShown = nullptr;
    QPlainTextEdit* m_pDescription = nullptr;
};

// Registers the page of CExternalFormatProperties; a GUI program calls it once.
void RegisterDalmirePages();
