// CZELScreenPanelView: the view of one text-screen editor window. It hosts the
// LCD layout control and turns the control's events into changes of the
// screen: the prepared item at the picked place, moves, nudges and deletes,
// the context menus and the one modeless property sheet.
#pragma once

#include "EditorSheets.h"

#include "propertyeditors/KeyActions.h"
#include "propertyeditors/ScreenObjectProps.h"
#include "propertyeditors/ScreenSettingsProps.h"
#include "propertyeditors/TextScreenProps.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CLcdCtrl;
class CZELScreenDoc;
class CZELScreenFrame;
#include <QMenu>

class CZELScreenPanelView : public QWidget {
    Q_OBJECT
public:
    enum EContext : int { ContextNone = 0, ContextItem = 1, ContextKey = 2 };
    // What the next pick creates.
    enum EPendingKind : int { PendingText = 0, PendingValue, PendingMessage, PendingTagName, PendingImage, PendingDynamic };
    // The Windows virtual keys the control reports.
    static constexpr short kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28, kKeyDelete = 0x2E;

    explicit CZELScreenPanelView(CZELScreenFrame* frame);
    ~CZELScreenPanelView() override;

    void SetDocument(CZELScreenDoc* doc);
    CLcdCtrl* Lcd() const { return m_pLcd; }
    void OnInitialUpdate();

    // Control events.
    void OnEnteredCell(short x, short y);
    void OnButtonPressed(short key, short kind, int mx, int my);
    void OnPositionMoved(short item, short x, short y);
    void OnPositionMovedEx(short item, short x, short y, short right, short bottom);
    void OnItemSelected(short item, short button);
    void OnKeyUp(short code, short shift);
    void OnOverFunctionKey(short key);
    void OnAreaSelected(short x1, short y1, short x2, short y2);
    void OnBoxSelected(short x1, short y1, short x2, short y2, short penWidth, short lineStyle);
    void OnGraphSelected(short x1, short y1, short x2, short y2, short border, short barStyle);
    void OnGroupCount(short items);
    // The moves the control reported while it was being refilled.
    void ApplyDeferredMoves();

    // Commands of the view.
    void OnDeleteItem();
    void OnUnassignKey();
    void OnProperties();
    // The item or key context menu, shown once the control's event is over.
    void PostContextMenu();
    QMenu* ContextMenu() const { return m_pMenu; }
    void ShowContextMenuFor(EContext context, int itemOrKey);

    void SetAccess(DWORD flags);
    void CloseModelessSheet();
    // APPN_SHEETCLOSED, once for each sheet shown.
    void SheetClosed();
    bool IsSheetOpen() const;
    static void OnPropertiesApplied(void* context, bool applied, bool closed);

    // The status text of a mouse point in the control's coordinates.
    CString PositionText(QPoint point) const;
    // The pages' way to a device's protocol driver (the property editors'
    // ProtocolInfoCreator): the host answers through the frame of the view given
    // as context; null without a context.
    static CProtocolInfo* GetProtocolInfo(const char* panel, const char* device, void* context, SProtocolInfo* info,
                                          int* flags);
    // The point data of a property object, with no items: the host fills the
    // device names, which the view keeps for as long as it lives.
    SAttribData PointData();
    // The action object of a key or touch region over that point data.
    static void SetKeyPointData(CFKeyProp1& action, const SCEPointData& data);
    // The operation an action page built, taken over from the object (null: none).
    static std::unique_ptr<CFunctionKey> TakeKeyResult(CFKeyProp1& action);

    // The view's own action and border objects, which the Touch command also uses.
    CFKeyProp1& KeyProp() { return m_KeyProp; }
    CTouchBorderProp& BorderProp() { return m_BorderProp; }
    // An object makes one page at a time: the modeless sheet showing the action or
    // border object closes before another sheet takes them.
    void ReleaseKeyObjects();

    int m_nPendingKind = PendingText;
    int m_nSnap = 0;
    EContext m_eContext = ContextNone;
    int m_nKey = 0;
    int m_nButton = 0;
    int m_nItem = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Writable() const;
    bool ConfirmDelete();
    // The Delete key and Delete Item: asked first, then the item, the sheet and the selection go.
    void DeleteItemAsked(int item);
    void AfterChange(bool refresh = true);
    void SendStatus(UINT text);
    void BuildItemPages(COperationObj* object, CString& caption);
    void ApplyItemPages();
    void ApplyKeyPage(bool applied);
    // What pages made for the caller and nobody took (the action's operation, the
    // dynamic image's list) goes.
    void DiscardOutputs();

    CZELScreenFrame* m_pFrame;
    CZELScreenDoc* m_pDoc = nullptr;
    CLcdCtrl* m_pLcd = nullptr;
    QPointer<QMenu> m_pMenu;
    std::unique_ptr<CEditorModelessSheet> m_pAssociation;
    bool m_bSheetShown = false;
    CEditorPropertyArray m_Pages;
    CString m_strCaption;
    CStringList m_Devices{10};
    struct SMove {
        int item, x, y, right, bottom;
    };
    std::vector<SMove> m_DeferredMoves;

    // The view's own property objects, made once with the view (the text and
    // size objects over the frame's panel model).
    CFKeyProp1 m_KeyProp;
    CTouchBorderProp m_BorderProp;
    CZELTextProp m_TextProp;
    CAttribProp m_AttribProp;
    CDriveoutOptionsProp m_DriveoutProp;
    CFontSizeProperties m_TextSizeProp;
    CFontSizeProperties m_TagSizeProp;
    CStaticTBitmapProp m_StaticProp;
    CDynamicTBitmapProp m_DynamicProp;
    CPropBasicPen m_PenProp;
    CTouchBargraphProp m_BargraphProp;
};
