// CPointTagPicker: the point-tag edit of a page with its "..." (browse the
// panel's points) and "<" (create or edit the point with the point wizard)
// buttons. The page tells it what to do when the tag changes and when a point was
// chosen (to refresh the controls that depend on the point with their defaults).
#pragma once

#include "records/KSPointRec.h"
#include "propertyeditors/AttrimonProperties.h"

#include <QString>

#include <functional>

class CAttrimonPage;
class QLineEdit;
class QPushButton;
class QWidget;

enum : UINT {
    IDC_POINT_BROWSE = 1101,
    IDC_POINT_NEW = 1102,
    IDC_POINT_TAG = 1124,
};

// Browses the records of one class on the page's panel, preselecting `selection`;
// a pinned sheet is kept open while the browser runs. True, with the choice in
// `selection`, when a record was chosen; otherwise `selection` is unchanged.
bool BrowsePanelRecords(CAttrimonPage& page, UINT captionId, CRuntimeClass* recordClass, CString& selection,
                        DWORD flags = 0);

class CPointTagPicker {
public:
    // The ids are the controls' names: the text screens' pages number them their own way.
    CPointTagPicker(CAttrimonPage& page, UINT editId = IDC_POINT_TAG, UINT browseId = IDC_POINT_BROWSE,
                    UINT newId = IDC_POINT_NEW);

    // The three controls, parented to `parent`; the page lays them out.
    void Build(QWidget* parent);
    QLineEdit* Edit() const { return m_pEdit; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QPushButton* NewPointButton() const { return m_pNew; }

    CString GetTag() const;
    // Shows a tag without running the tag-changed step.
    void SetTag(const CString& tag);

    // The point of that tag on the property object's panel; false when there is
    // none (or no database, or an empty tag).
    bool LookUpPoint(CKSPointRec& point) const;

    void OnBrowse();
    void OnNewPoint();

    // Runs on every change of the tag: typed, browsed or made by the wizard. In
    // a wizard sheet Finish is allowed while `finishAllowed` answers true (by
    // default while the tag is not empty) before the page's own step runs.
    std::function<void()> onTagChanged;
    std::function<bool()> finishAllowed;
    // Runs after the browser or the wizard gave a point.
    std::function<void()> onPointChosen;

private:
    void TagChanged();

    CAttrimonPage& m_page;
    UINT m_nEditId;
    UINT m_nBrowseId;
    UINT m_nNewId;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pNew = nullptr;
};
