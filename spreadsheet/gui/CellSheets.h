// The cell objects that open property sheets (one modeless, pinnable sheet per cell,
// through a CAssociation) and CCellSheets, the grid view's entry to them: it makes the
// rows' cells and opens, moves and greys the sheet of a cell.
#pragma once

#include "PointProperties.h"
#include "SheetCell.h"
#include "propertyeditors/PointProps.h"
#include "sheetwork/gui/KSPinableSheet.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class CExternalFormatProperties;
class CFWGridDoc;
class CPointSheet;
class CSheetOwner;
class QWidget;
struct SCellSheetContext;

// The base of every cell kind: the property objects the sheet shows and the
// association that shows them. The plain columns (Tag, Panel, Device, Description,
// Data Type, Bit/Len, Read Only) show the "General" page with the cell's text.
class CPropertyCell : public CSheetCell {
public:
    CPropertyCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context);
    ~CPropertyCell() override;

    void Setup() override;
    void Show(const CString& caption) override;
    void SetAccess(DWORD access) override;

    CKSPointRec* Point() const;
    CAssociation& GetAssociation() { return *m_pAssociation; }
    const CKSPropertiesArray& GetObjects() const { return m_objects; }

    // Held by pointer so that a cell can close its sheet before the objects the sheet
    // shows go (each kind does so first in its destructor).
    std::unique_ptr<CAssociation> m_pAssociation = std::make_unique<CAssociation>();
    CKSPropertiesArray m_objects;
    BOOL m_bUsesRowText = FALSE;
    // The row's cell text object ("General" page).
    CCellTextProperties m_rowText;

protected:
    // The association's call: closed first (the host hears APPN_SHEETCLOSED), else
    // the kind's share; the view's sheet-open flag is cleared in every case.
    static void SheetCallback(void* context, bool applied, bool closed);
    virtual void OnSheet(bool applied) {}
    void ConstructAssociation();
    // Closes the cell's sheet without a call back; the association is a new one.
    void DropSheet();
    bool IsReadOnly() const;
    // Rewrites the cell's grid row from its point, when the row still shows it.
    void ShowRow();
    // APPN_MODIFIED to the host, the document modified.
    void Report();

    // Shared with the other cells of the sheet; its pointers are cleared when the
    // view's CCellSheets goes before the rows do.
    std::shared_ptr<SCellSheetContext> m_pContext;
};

class CAddressCell : public CPropertyCell {
public:
    using CPropertyCell::CPropertyCell;
    ~CAddressCell() override;
    void Setup() override;
    void Show(const CString& caption) override;
    void Rebind() override;
    BOOL IsDisabled() const override;

    std::unique_ptr<CExternalFormatProperties> m_pAddress;
    CPointPollRateProperties m_pollRate;
    CString m_strLastProtocol;
    CString m_strLastDriver;
    int m_nLastModel = 0;

protected:
    void OnSheet(bool applied) override;
};

// A kind whose sheet shows one property object bound to the row's point.
template <class P>
class CPointObjectCell : public CPropertyCell {
public:
    template <class... A>
    CPointObjectCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context,
                     A&&... objectArguments)
        : CPropertyCell(row, owner, std::move(context)), m_object(std::forward<A>(objectArguments)...)
    {
    }
    ~CPointObjectCell() override { DropSheet(); }
    void Setup() override
    {
        if (!m_bReady) {
            m_object.m_pPoint = Point();
            m_objects.Add(&m_object);
            ConstructAssociation();
        }
        m_bReady = TRUE;
    }
    void Rebind() override
    {
        if (m_bReady)
            m_object.m_pPoint = Point();
    }
    P m_object;
};

class CScaleCell : public CPointObjectCell<CScaleProperties> {
public:
    using CPointObjectCell::CPointObjectCell;

protected:
    void OnSheet(bool applied) override;
};

class COrderingCell : public CPointObjectCell<CDataOrderProp> {
public:
    using CPointObjectCell::CPointObjectCell;

protected:
    void OnSheet(bool applied) override;
};

// The messages object is made with no point, help context 1503 and no caption.
class CMessageCell : public CPointObjectCell<CPropTxtMsg> {
public:
    CMessageCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context)
        : CPointObjectCell(row, owner, std::move(context), nullptr, 1503, nullptr)
    {
    }

protected:
    void OnSheet(bool applied) override;
};

class CActionCell : public CPropertyCell {
public:
    CActionCell(CAnPointContainer* row, CSheetOwner* owner, std::shared_ptr<SCellSheetContext> context);
    ~CActionCell() override { DropSheet(); }
    void Setup() override;
    void Show(const CString& caption) override;
    void Rebind() override;
    CEventActionProp m_events;
    CDriveOutTriggerProperties m_driveOut;

protected:
    void OnSheet(bool applied) override;
};

// What the cells need of the view, shared by all cells of one sheet.
struct SCellSheetContext {
    CPointSheet* sheet = nullptr;
    CFWGridDoc* document = nullptr;
    CSheetOwner* frame = nullptr;
    std::function<DWORD()> access;
    std::function<void()> sheetCallbackDone;
    // The cell whose sheet was opened last; cleared when that cell goes.
    CPropertyCell* shown = nullptr;
    // Set while an open sheet moves to another cell: its closing is no close.
    bool moving = false;
};

// The grid view's entry to the cell property sheets. Made with the sheet model
// before the sheet's columns are set up: it gives the model the cell kinds.
class CCellSheets {
public:
    CCellSheets(CPointSheet* sheet, CFWGridDoc* document, CSheetOwner* frame);
    ~CCellSheets();
    CCellSheets(const CCellSheets&) = delete;
    CCellSheets& operator=(const CCellSheets&) = delete;

    // The frame's access flags (APPA_READONLY greys the pages).
    void SetAccessSource(std::function<DWORD()> access) { m_pContext->access = std::move(access); }
    // Called at the end of every sheet callback: the view clears its sheet-open flag.
    void SetCallbackDone(std::function<void()> done) { m_pContext->sheetCallbackDone = std::move(done); }

    // The properties operation of a grid cell (F2 or double click outside the text
    // columns, Alt+Enter, menu 32774, a click or a cell entered while a sheet is
    // open): opens the cell's sheet, captioned "'tag'  Title Properties", in place of
    // an open sheet of another cell (the sheet follows the cell). False when the row
    // has no point, the cell is disabled or the cell has no sheet to show.
    bool ShowCellProperties(long row, long column);
    // Some cell's sheet is open (CAssociation::IsActive).
    static bool IsSheetOpen();
    // The read-only switch: the open sheet's pages follow.
    void SetAccess(DWORD access);
    // The cell whose sheet was shown last (null when its row is gone).
    CPropertyCell* GetShownCell() const { return m_pContext->shown; }
    // The cell kinds by column title (what the model's m_cellFactory calls).
    std::unique_ptr<CSheetCell> MakeCell(UINT titleId, CAnPointContainer* row);

private:
    std::shared_ptr<SCellSheetContext> m_pContext = std::make_shared<SCellSheetContext>();
};
