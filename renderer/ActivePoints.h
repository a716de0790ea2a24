// The point values a graphic screen shows: one value per point the screen
// names, simulated in test mode (each point ramps between its limits, one step
// per redraw), resting at zero or the nearer raw limit otherwise, or set live by
// a runtime.
#pragma once

#include "afx/afx.h"
#include "records/KSPointRec.h"
#include "screenobjects/WinElementProperty.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>

class CDaoDatabase;
class CKSScreenRec;
class CRuntimeDatabase;

// One point value of any data type; a simulated value is a float in the first
// four bytes until it is read and converted to the point's type.
struct UValue {
    std::array<BYTE, 132> bytes{};

    template <typename T>
    T As() const
    {
        T value;
        std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }
    template <typename T>
    void Set(T value)
    {
        std::memcpy(bytes.data(), &value, sizeof(T));
    }
};

class CRuntimePoint : public CObject {
public:
    CRuntimePoint();
    ~CRuntimePoint() override = default;

    // Gives the point its record (the limits follow from it) and a first step
    // that climbs.
    bool TakeRecord(CKSPointRec& record);
    // One step of the ramp between the limits.
    bool SimulatePointChange();
    // Rests the value at zero, or at the nearer limit when zero is outside them.
    bool ResetValue();
    // Copies the value and counts one read; the change flag drops after as many
    // reads as the screen has uses of the tag.
    bool GetCurrentValue(UValue* out, bool simulate);
    bool GetPreviousValue(UValue* out);
    void SetChanged(UValue value, RuntimeQuality quality, COleDateTime time, float scaled);
    RuntimeQuality GetQuality() const { return m_Quality; }
    float GetScaledValue() const { return m_Scaled; }

    // Raw limits: the scaling's internal range when used, else -100..100.
    void Limits(double& high, double& low) const;

    CKSPointRec m_Record;
    WORD m_UseCount = 0;
    bool m_bChanged = false;
    WORD m_PendingReads = 0;
    RuntimeQuality m_Quality = RuntimeQuality::Bad;
    COleDateTime m_Time;
    UValue m_Value;
    UValue m_Previous;
    float m_Scaled = 0.0f;
    float m_Step = 0.0f;

private:
    void MarkChanged();
};

class CActivePoints : public CObject {
public:
    explicit CActivePoints(int panelType);
    ~CActivePoints() override;

    void SetDatabase(CDaoDatabase* database) { m_pDatabase = database; }
    // Points of a prepared panel folder, in place of the project's.
    void SetRuntimeDatabase(CRuntimeDatabase* runtime) { m_pRuntime = runtime; }
    // Adds every tag the screen's graphic objects use (for the screen's panel).
    void BuildList(CKSScreenRec* screen);
    // Adds a tag that has a point record for the panel, or counts one more use.
    void AddPoint(CString* tag);
    void ClearList();
    void SimulateValueChange();
    void ResetValues();

    bool GetPointValue(CString* tag, UValue* value, unsigned short* dataType, RuntimeQuality* quality,
                       double* high, double* low, bool simulate, unsigned short* precision, float* scaled);
    void GetPointMessage(CString* tag, CString* text, bool simulate);
    void SetPointValue(CString* tag, UValue value, RuntimeQuality quality, COleDateTime time, float scaled);
    bool GetPointName(int index, CString* name);
    // The value mapped linearly from the point's raw range onto (low, high).
    bool RangedValue(CString* tag, float low, float high, float* result, bool simulate);

    int GetPanelType() const { return m_PanelType; }
    int GetCount() const { return static_cast<int>(m_Points.size()); }
    CRuntimePoint* Find(const CString& tag);
    void SetPanelName(const CString& panel) { m_PanelName = panel; }

private:
    int m_PanelType;
    CString m_PanelName;
    CDaoDatabase* m_pDatabase = nullptr;
    CRuntimeDatabase* m_pRuntime = nullptr;
    std::map<std::string, std::unique_ptr<CRuntimePoint>> m_Points;
};

// The simulated float converted to a data type as the panel would hold it; the
// number is truncated towards zero first.
UValue ConvertSimulated(UValue value, int dataType);
// The converted value of a data type as a number (text types give 0).
double ValueAsNumber(const UValue& value, int dataType);
