// The base of the editors' property objects. A property object holds by value a
// copy of what its page edits, with the caller's context and panel description;
// the caller collects property objects in an array, hands it to a sheet (which
// asks each for its page) and reads the edited copies back once the sheet is
// accepted.
//
// Building a property object for a new kind of value:
//   - derive from CWinValueProperties<Value> (graphic objects) or from
//     CAttribProperties (text-screen items), add DECLARE_DYNAMIC, and set the
//     kind's defaults in the constructor;
//   - give the class a row in PropertyPageTable.cpp (dialog id, title, help id);
//   - register its page in the GUI library (RegisterAttrimonPages).
// CreatePage needs no override: it makes this library's string table current
// while the registered factory builds the page.
#pragma once

#include "PropertyContext.h"
#include "screenobjects/WinElementProperty.h"
#include "sheetwork/KSProperties.h"

using CKSPropertiesArray = CTypedPtrArray<CObArray, CKSProperties*>;

class CAttrimonProperties : public CKSProperties {
    DECLARE_DYNAMIC(CAttrimonProperties)
public:
    // `pointData` is copied (the panel name by value); null leaves the context
    // empty with screen type -1. `panelInfo` is borrowed and may be null.
    CAttrimonProperties(const SPanelInfo* panelInfo, const SCEPointData* pointData);
    ~CAttrimonProperties() override;
    CAttrimonProperties(const CAttrimonProperties&) = delete;
    CAttrimonProperties& operator=(const CAttrimonProperties&) = delete;

    // The page from the factory its GUI library registered, built while this
    // library's texts are the current resource module; null without a display.
    CKSPage* CreatePage() override;

    // Re-copies the context; nothing happens for null.
    void Construct(const SCEPointData* pointData);

    // The edited value when it is a graphic-object property (its flags drive the
    // "DEL" button and the editing aggregates), else null.
    virtual CWinElementProperty* GetEditedValue() { return nullptr; }

    // The caller's context and panel description; pages read them (point look-ups,
    // the browser, the point wizard).
    SCEPointData m_PointData;
    const SPanelInfo* m_pPanelInfo;
};

// A property object of the text-screen editor: the context with the items whose
// pages it pre-fills.
class CAttribProperties : public CAttrimonProperties {
    DECLARE_DYNAMIC(CAttribProperties)
public:
    CAttribProperties(const SPanelInfo* panelInfo, const SAttribData* attribData);

    // Re-copies all nine fields; nothing happens for null.
    void Construct(const SAttribData* attribData);

    CTagObjData* m_pTagItem = nullptr;
    CStaticBitmapObjData* m_pStaticBitmapItem = nullptr;
    CDynamicBitmapObjData* m_pDynamicBitmapItem = nullptr;
};

// A graphic-object property object: the edited value is one Storvik property
// value, in m_Value, where pages write and callers read.
template <class TValue>
class CWinValueProperties : public CAttrimonProperties {
public:
    using ValueType = TValue;

    CWinValueProperties(const SPanelInfo* panelInfo, const SCEPointData* pointData)
        : CAttrimonProperties(panelInfo, pointData)
    {
    }

    CWinElementProperty* GetEditedValue() override { return &m_Value; }

    TValue m_Value;
};

// Copies every field of a property value, the flags included. The values' own
// assignments do that, except where a value keeps something "in memory only"
// that an edit must still not lose.
template <class TValue>
void CopyPropValue(TValue& target, const TValue& source)
{
    target = source;
}
class CWinPropMeter;
void CopyPropValue(CWinPropMeter& target, const CWinPropMeter& source);
