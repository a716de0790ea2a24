// CDeviceProperties.
#include "DeviceProperties.h"

#include <cmath>

// Holds the chosen model and a flattened square matrix of change warnings, and finds a warning by
// deriving the matrix side from the array's length.
IMPLEMENT_SERIAL(CDeviceProperties, CKSProperties, 1)

CDeviceProperties::CDeviceProperties() : CKSProperties(nullptr) {}

void CDeviceProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("ModelName", m_strModelName);
    fields.Field("ModelIndex", m_nModelIndex);
    fields.Field("ModelWarnings", m_ModelWarnings);
}

int CDeviceProperties::GetModelWarningSide() const
{
    auto size = static_cast<long>(m_ModelWarnings.GetSize());
    // Rounding and squaring back detects a non-square size: 9 entries give side 3, while 8 also
    // round to 3 but 9 != 8, so the answer is 0.
    auto side = static_cast<long>(std::lround(std::sqrt(static_cast<double>(size))));
    return side * side == size ? static_cast<int>(side) : 0;
}

WORD CDeviceProperties::GetModelChangeWarning(int from, int to) const
{
    int n = GetModelWarningSide();
    // A side of 0 rejects every pair here, so an empty or non-square matrix is never indexed.
    if (from < 1 || to < 1 || from > n || to > n)
        return WARN_NONE;
    return m_ModelWarnings[static_cast<INT_PTR>(from - 1) * n + (to - 1)];
}
