// CScrivelProperties: the settings of the text-file data source protocol: the data
// file the panel reads. The driver copies the text into the byte form of every
// address, so at most the first 255 characters reach the panel.
#pragma once

#include "KSProperties.h"

class CScrivelProperties : public CKSProperties {
    DECLARE_SERIAL(CScrivelProperties)
public:
    static constexpr int kMaxFileName = 255;

    CScrivelProperties();

    CString m_strFileName;

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};
