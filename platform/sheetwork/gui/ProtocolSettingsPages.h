// The pages of two protocols' own settings: the text-file data source's data file
// and the message-text slave's text length and characters.
#pragma once

#include "SettingsPages.h"

class CScrivelProperties;
class CMessageProperties;

enum : UINT {
    IDD_SCRIVEL_PAGE = 31020,
    IDD_MESSAGE_PAGE = 31021,
};

class CScrivelPage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CScrivelPage(CScrivelProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pFileName = nullptr;
};

class CMessagePage : public CKSSettingsPage {
    Q_OBJECT
public:
    explicit CMessagePage(CMessageProperties& owner);
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    QLineEdit* m_pTextLength = nullptr;
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QLineEdit* m_pPad = nullptr;
};
