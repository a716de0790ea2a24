// The pages whose controls come later: each shows its dialog id, title and help
// context and, where its property may go, the "DEL" button.
#pragma once

#include "AttrimonPage.h"
#include "propertyeditors/ScreenObjectProps.h"

class CPendingPage : public CAttrimonPage {
    Q_OBJECT
public:
    // `deleteWord` names the property in the DEL question; null for no button.
    CPendingPage(CAttrimonProperties& owner, const char* deleteWord);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties* pOwner) override { return pOwner != nullptr; }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    const char* m_pszDeleteWord;
};
