// The system points every new panel gets.
#include "SystemPoints.h"

#include <iterator>

std::vector<std::unique_ptr<CKSPointRec>> KSMakeSystemPoints(const char* panel, EScreenType type)
{
    // The clock comes first: the graphic trend's time tag names the seconds.
    static const char* const clock[][2] = {
        {"SYS__CK_SECONDS", "Clock seconds"}, {"SYS__CK_MINUTES", "Clock minutes"}, {"SYS__CK_HOURS", "Clock hours"}};
    SPanelInfo model;
    model.SetPanelType(type);
    std::vector<std::unique_ptr<CKSPointRec>> points;
    for (int i = 0; i < model.m_nLimit4; ++i) {
        CString name;
        CString description;
        if (i < static_cast<int>(std::size(clock))) {
            name = clock[i][0];
            description = clock[i][1];
        } else {
            name.Format("SYS__%02d", i);
            description.Format("System value %d", i);
        }
        auto point = std::make_unique<CKSPointRec>();
        point->m_TagName = name;
        point->m_PanelName = panel;
        point->m_DeviceName = KS_SYSTEM_DEVICE;
        // The panel type first, as the point's rules want.
        point->SetPanelType(type);
        point->SetDataType(CKSPointRec::e16Unsigned);
        point->SetAddress("");
        point->m_Description = description;
        points.push_back(std::move(point));
    }
    return points;
}
