// The insert commands of the panel view: each shows the new object's pages in a
// wizard sheet, keeps the answers in the template of its kind and starts placing.
#include "VistrelPanelView.h"

#include "VistrelEditing.h"
#include "VistrelFrame.h"
#include "VistrelStrings.h"

#include "DrawScreen.h"
#include "propertyeditors/ScreenObjectProps.h"
#include "qtui/Wnd.h"
#include "screenobjects/WinObjData.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using EOp = COperationObj::EOpCode;
using PropsPtr = std::unique_ptr<CAttrimonProperties>;

// The common pages an insert wizard may show after the kind's own page; they
// always come in this order.
enum ECommonPage : unsigned { PageFont = 1, PageFill = 2, PagePen = 4, PageTouch = 8 };
constexpr ECommonPage kCommonOrder[] = {PageFont, PageFill, PagePen, PageTouch};

// Values written over whatever the template remembered, before the sheet shows.
enum EForced : unsigned {
    ForcePen3D = 1,        // the pen's allow-3D flag on
    ForceLogDefaults = 2,  // font height 8, fill colour A red
};
constexpr LONG kLogFontHeight = 8;
constexpr COLORREF kLogFillColour = 0x0000FF;

// How the template's properties end after Finish, beyond what a shown page gives.
enum EAfterFinish : unsigned {
    FillOptional = 1,  // fill: not required, enabled
    FillUnused = 2,    // fill: not required, not used, enabled
    PenOptional = 4,   // pen: not required, enabled; not used when "No Line" was ticked
    NodesOrDraw = 8,   // placed whole when the page delivered nodes, else drawn node by node
};

// The kind's own page: builds its property object and stores the edited value
// into the template's own property.
struct SOwnPage {
    PropsPtr (*make)(const SPanelInfo* info, SCEPointData* data);
    void (*store)(CAttrimonProperties& props, CWinObjData& model);
};

template <class TProps, class TObject, auto Member>
constexpr SOwnPage OwnPage()
{
    return {[](const SPanelInfo* info, SCEPointData* data) -> PropsPtr { return std::make_unique<TProps>(info, data); },
            [](CAttrimonProperties& props, CWinObjData& model) {
                CopyPropValue(static_cast<TObject&>(model).*Member, static_cast<TProps&>(props).m_Value);
            }};
}

struct SInsertKind {
    UINT command;
    EOp kind;
    UINT caption;
    SOwnPage own;
    unsigned pages;  // ECommonPage bits
    bool offerNoLine;
    bool offer3D;
    unsigned forced;  // EForced bits
    unsigned after;   // EAfterFinish bits
    // The template remembers the common pages' values for the next insert.
    bool remembers;
};

const SInsertKind kInsertKinds[] = {
    {32801, EOp::eWinStaticText, 6, OwnPage<CPropStaticText, CWinObjStaticText, &CWinObjStaticText::m_PropStaticText>(),
     PageFont | PageFill, false, false, 0, 0, true},
    {32802, EOp::eWinPointInfo, 7, OwnPage<CPropPointInfo, CWinObjPointInfo, &CWinObjPointInfo::m_PropPointInfo>(),
     PageFont | PageFill, false, false, 0, 0, true},
    {32811, EOp::eWinRect, 15, OwnPage<CPropRect, CWinObjRect, &CWinObjRect::m_PropRect>(), PageFill | PagePen, true,
     true, ForcePen3D, FillOptional | PenOptional, true},
    {32904, EOp::eWinRect, 15, OwnPage<CPropRect, CWinObjRect, &CWinObjRect::m_PropRect>(), PagePen, false, true,
     ForcePen3D, FillUnused, true},
    {32812, EOp::eWinEllipse, 16, OwnPage<CPropEllipse, CWinObjEllipse, &CWinObjEllipse::m_PropEllipse>(),
     PageFill | PagePen, true, false, 0, FillOptional | PenOptional, true},
    {32905, EOp::eWinEllipse, 16, OwnPage<CPropEllipse, CWinObjEllipse, &CWinObjEllipse::m_PropEllipse>(), PagePen,
     false, false, 0, FillUnused, true},
    {32809, EOp::eWinShape, 13, OwnPage<CPropShape, CWinObjShape, &CWinObjShape::m_PropShape>(), PageFill | PagePen,
     true, false, 0, PenOptional | NodesOrDraw, true},
    {32906, EOp::eWinArc, 34, OwnPage<CPropArc, CWinObjArc, &CWinObjArc::m_PropArc>(), PagePen, false, false, 0, 0,
     true},
    {32810, EOp::eWinLine, 14, OwnPage<CPropLine, CWinObjLine, &CWinObjLine::m_PropLine>(), PagePen, false, false, 0,
     NodesOrDraw, true},
    {32808, EOp::eWinBarGraph, 12, OwnPage<CPropBarGraph, CWinObjBarGraph, &CWinObjBarGraph::m_PropBarGraph>(),
     PageFill, false, false, 0, 0, true},
    {32806, EOp::eWinButton, 17, OwnPage<CPropButton, CWinObjButton, &CWinObjButton::m_PropButton>(), PageTouch, false,
     false, 0, 0, true},
    {32803, EOp::eWinBitmap, 8, OwnPage<CPropBitmap, CWinObjBitmap, &CWinObjBitmap::m_PropBitmap>(), 0, false, false, 0,
     0, false},
    // The width and height the page reports are part of the value.
    {32901, EOp::eWinDyn2Bitmap, 21,
     OwnPage<CPropDyn2Bitmap, CWinObjDyn2Bitmap, &CWinObjDyn2Bitmap::m_PropDyn2Bitmap>(), 0, false, false, 0, 0, false},
    {32900, EOp::eWinDyn16Bitmap, 27,
     OwnPage<CPropDyn16Bitmap, CWinObjDyn16Bitmap, &CWinObjDyn16Bitmap::m_PropDyn16Bitmap>(), 0, false, false, 0, 0,
     false},
    {32804, EOp::eWinTrend, 10, OwnPage<CPropTrend, CWinObjTrend, &CWinObjTrend::m_PropTrend>(), PagePen, false, false,
     0, 0, true},
    {32807, EOp::eWinAlarm, 11, OwnPage<CPropAlarm, CWinObjAlarm, &CWinObjAlarm::m_PropAlarm>(),
     PageFont | PageFill | PagePen, false, false, ForceLogDefaults, 0, true},
};

const SInsertKind* FindInsertKind(UINT command)
{
    for (const SInsertKind& k : kInsertKinds)
        if (k.command == command)
            return &k;
    return nullptr;
}

PropsPtr MakeCommonPage(ECommonPage page, const SInsertKind& k, const SPanelInfo* info, SCEPointData* data)
{
    switch (page) {
    case PageFont: return std::make_unique<CPropFont>(info, data);
    case PageFill: return std::make_unique<CPropFill>(info, data);
    case PagePen: return std::make_unique<CPropPen>(info, data, k.offerNoLine, k.offer3D);
    case PageTouch: return std::make_unique<CPropTouch>(info, data);
    }
    return nullptr;
}

template <class TValue>
void Exchange(TValue& pageValue, TValue& modelValue, bool intoModel)
{
    if (intoModel)
        CopyPropValue(modelValue, pageValue);
    else
        CopyPropValue(pageValue, modelValue);
}

// A common page's value and the template's property of the same name, either way.
void ExchangeCommon(ECommonPage page, CAttrimonProperties& props, CWinObjData& model, bool intoModel)
{
    switch (page) {
    case PageFont: Exchange(static_cast<CPropFont&>(props).m_Value, model.m_PropFont, intoModel); break;
    case PageFill: Exchange(static_cast<CPropFill&>(props).m_Value, model.m_PropFill, intoModel); break;
    case PagePen: Exchange(static_cast<CPropPen&>(props).m_Value, model.m_PropPen, intoModel); break;
    case PageTouch: Exchange(static_cast<CPropTouch&>(props).m_Value, model.m_PropTouch, intoModel); break;
    }
}

}  // namespace

bool CVistrelPanelView::OnInsertCommand(UINT command)
{
    const SInsertKind* k = FindInsertKind(command);
    if (!k)
        return false;
    if (!Editable() || AnyDisplayMode())
        return true;

    // A line or shape still being drawn ends here, as its double click would end
    // it: with the selection gone its next node had nowhere to go, and the view
    // would have stayed in node drawing after a cancelled wizard.
    if (m_EditMode == EditMoreNodes)
        EndGesture();
    // The selection goes first: the new object is not the selected one.
    if (m_pFrame)
        m_pFrame->UpdateAttributeBar(nullptr);
    if (m_pSelected)
        if (CDrawScreen* draw = Renderer()) {
            draw->SetSelected(nullptr);
            draw->Redraw(Screen());
        }
    m_pSelected = nullptr;
    m_pBanding = nullptr;
    InvalidateDisplay();
    PaintNow();

    const CString caption = VistrelString(k->caption);
    SCEPointData data;
    FillPointData(data);
    CWinObjData* model = Template(k->kind);
    if (!model)
        return true;

    // The own page, then the common pages in their order.
    PropsPtr own = k->own.make(m_pInfo, &data);
    std::vector<std::pair<ECommonPage, PropsPtr>> common;
    for (ECommonPage page : kCommonOrder)
        if (k->pages & page)
            common.emplace_back(page, MakeCommonPage(page, *k, m_pInfo, &data));

    // The own page always starts from its property object's defaults.
    if (k->remembers && IsTemplateUsed(k->kind))
        for (auto& [page, props] : common)
            ExchangeCommon(page, *props, *model, false);
    own->GetEditedValue()->MakeRequired();
    for (auto& [page, props] : common)
        props->GetEditedValue()->MakeRequired();
    for (auto& [page, props] : common) {
        if (page == PagePen && (k->forced & ForcePen3D))
            static_cast<CPropPen&>(*props).m_Value.m_bAllow3D = true;
        if (page == PageFont && (k->forced & ForceLogDefaults))
            static_cast<CPropFont&>(*props).m_Value.m_nHeight = kLogFontHeight;
        if (page == PageFill && (k->forced & ForceLogDefaults))
            static_cast<CPropFill&>(*props).m_Value.m_ColourA = kLogFillColour;
    }

    CEditorPropertyArray pageList;
    pageList.Add(own.get());
    for (auto& [page, props] : common)
        pageList.Add(props.get());
    if (EditorSheets().RunWizard(caption, pageList, CWnd::FromHandle(this)) != ESheetResult::Finish)
        return true;

    model->RemoveAllProps();
    k->own.store(*own, *model);
    bool noLine = false;
    for (auto& [page, props] : common) {
        ExchangeCommon(page, *props, *model, true);
        if (page == PagePen)
            noLine = static_cast<CPropPen&>(*props).m_bNoLine;
    }
    if (k->after & (FillOptional | FillUnused)) {
        model->m_PropFill.m_bRequired = false;
        model->m_PropFill.m_bEnabled = true;
        if (k->after & FillUnused)
            model->m_PropFill.m_bUsed = false;
    }
    if (k->after & PenOptional) {
        model->m_PropPen.m_bRequired = false;
        model->m_PropPen.m_bEnabled = true;
        if (noLine)
            model->m_PropPen.m_bUsed = false;
    }
    if (k->remembers)
        SetTemplateUsed(k->kind);
    const CWinPropNodes* nodes = NodesOf(model);
    if ((k->after & NodesOrDraw) && nodes && nodes->m_wNumNodes == 0)
        BeginPlaceNodes(k->kind);
    else
        BeginPlace(k->kind);
    return true;
}

void CVistrelPanelView::OnInsertStaticText() { OnInsertCommand(32801); }
void CVistrelPanelView::OnInsertPointInfo() { OnInsertCommand(32802); }
void CVistrelPanelView::OnInsertRect() { OnInsertCommand(32811); }
void CVistrelPanelView::OnInsertEmptyRect() { OnInsertCommand(32904); }
void CVistrelPanelView::OnInsertEllipse() { OnInsertCommand(32812); }
void CVistrelPanelView::OnInsertEmptyEllipse() { OnInsertCommand(32905); }
void CVistrelPanelView::OnInsertShape() { OnInsertCommand(32809); }
void CVistrelPanelView::OnInsertArc() { OnInsertCommand(32906); }
void CVistrelPanelView::OnInsertLine() { OnInsertCommand(32810); }
void CVistrelPanelView::OnInsertBarGraph() { OnInsertCommand(32808); }
void CVistrelPanelView::OnInsertButton() { OnInsertCommand(32806); }
void CVistrelPanelView::OnInsertBitmap() { OnInsertCommand(32803); }
void CVistrelPanelView::OnInsertDyn2Bitmap() { OnInsertCommand(32901); }
void CVistrelPanelView::OnInsertDyn16Bitmap() { OnInsertCommand(32900); }
void CVistrelPanelView::OnInsertTrend() { OnInsertCommand(32804); }
void CVistrelPanelView::OnInsertLogObject() { OnInsertCommand(32807); }
