// CDeviceProperties: the device settings that every protocol driver keeps: the
// chosen model and the warnings shown when the engineer changes it.
#pragma once

#include "KSProperties.h"

class CDeviceProperties : public CKSProperties {
    DECLARE_SERIAL(CDeviceProperties)
public:
    // Warning codes of the model-change matrix.
    static constexpr WORD WARN_NONE = 0;

    CDeviceProperties();

    // The driver's model names, in model-index order, for the page to offer; not stored.
    virtual void SetModelList(const CStringArray& models) { m_Models.Copy(models); }
    const CStringArray& GetModelList() const { return m_Models; }

    // The warning for a change from model `from` to model `to` (both 1-based);
    // WARN_NONE when the matrix has no such entry.
    WORD GetModelChangeWarning(int from, int to) const;
    // The side of the square matrix (N for N models); 0 when it is not square.
    int GetModelWarningSide() const;

    CString m_strModelName;
    LONG m_nModelIndex = 0;      // 1-based; 0 when the driver lists no models
    CWordArray m_ModelWarnings;  // N x N, row after row: entry (r, c) at r * N + c

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;

private:
    CStringArray m_Models;
};
