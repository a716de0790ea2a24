// What the point store and the sheet's document need of the sheet's frame and of
// its progress bar, without naming a window class.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"

class CKSPointRec;

// The sheet's frame as the model sees it: the host's record, the new-point defaults,
// the global-view flag and the way to the host callback.
class CSheetOwner {
public:
    virtual ~CSheetOwner() = default;

    virtual CZELSimple* GetRecord() const = 0;
    // 1 when the sheet shows the points of every panel (empty pointFilter).
    virtual BOOL IsGlobalView() const = 0;
    // Panel and device that a row made without a point record gives its new point.
    virtual CString GetNewPointPanel() const = 0;
    virtual CString GetNewPointDevice() const = 0;
    // The host callback with this sheet's frame and user data; 0 without a callback.
    virtual int NotifyHost(int code, void* payload) = 0;
    // What the next row made without a point record gives its new point.
    virtual void SetNewPointDefaults(const CString& panel, const CString& device) {}
    // The sheet model's defaults for a new point with this tag; nothing until a
    // sheet model is attached.
    virtual void ResetRecord(const CString& tag, CKSPointRec* point) {}
};

// A progress bar control as the load, the save and the import drive it.
class CSheetProgress {
public:
    virtual ~CSheetProgress() = default;
    virtual void SetRange32(int low, int high) = 0;
    virtual void SetStep(int step) = 0;
    virtual void StepIt() = 0;
    virtual void SetPos(int pos) = 0;
    // Whether the next step would be drawn. A bar that is drawn only now and then
    // (once a frame) lets a load leave its range open, and the count of the
    // points that the range costs undone, until a step of it is seen.
    virtual bool ShowsNextStep() const { return true; }
};
