// CObjectEdit: the nine common property objects of a graphic object.
#include "ObjectEdit.h"

namespace {

// Runs `copy` on each common property of the object with its property object,
// in member order.
template <class F>
void ForEachCommon(CObjectEdit& edit, CWinObjData& object, F copy)
{
    // Both copy directions run through this one list, so a common property added to the objects
    // has to be paired here, and also in the page table of AddOtherPages, which is kept apart. The
    // two arguments differ in type from pair to pair, which is why `copy` must be a generic
    // callable.
    copy(object.m_PropFont, edit.m_Font);
    copy(object.m_PropFill, edit.m_Fill);
    copy(object.m_PropTouch, edit.m_Touch);
    copy(object.m_PropPen, edit.m_Pen);
    copy(object.m_PropVisible, edit.m_Visible);
    copy(object.m_PropBlink, edit.m_Blink);
    copy(object.m_PropMove_X, edit.m_MoveX);
    copy(object.m_PropMove_Y, edit.m_MoveY);
    copy(object.m_PropRotate, edit.m_Rotate);
}

}  // namespace

CObjectEdit::CObjectEdit(const SPanelInfo* panelInfo, SCEPointData* pointData)
    : m_Font(panelInfo, pointData),
      m_Fill(panelInfo, pointData),
      m_Touch(panelInfo, pointData),
      m_Pen(panelInfo, pointData, false, false),
      m_Visible(panelInfo, pointData),
      m_Blink(panelInfo, pointData),
      m_MoveX(panelInfo, pointData),
      m_MoveY(panelInfo, pointData),
      m_Rotate(panelInfo, pointData)
{
}

CObjectEdit::~CObjectEdit() = default;

void CObjectEdit::AddPage(CKSPropertiesArray* array, CWinElementProperty* property, CKSProperties* object)
{
    // Only the used flag is tested here; whether the object enables the property is not asked,
    // unlike in AddOtherPages. A null array or property adds nothing.
    if (array && property && property->m_bUsed)
        array->Add(object);
}

void CObjectEdit::AddOtherPages(CKSPropertiesArray* array, CWinObjData* object)
{
    if (!array || !object)
        return;
    // The row order is the page order and differs from ForEachCommon: with pen and touch both
    // used, the pen page comes first.
    const std::pair<CWinElementProperty*, CKSProperties*> pages[] = {
        {&object->m_PropFont, &m_Font},       {&object->m_PropFill, &m_Fill},     {&object->m_PropPen, &m_Pen},
        {&object->m_PropTouch, &m_Touch},     {&object->m_PropVisible, &m_Visible}, {&object->m_PropBlink, &m_Blink},
        {&object->m_PropMove_X, &m_MoveX},    {&object->m_PropMove_Y, &m_MoveY},  {&object->m_PropRotate, &m_Rotate},
    };
    for (const auto& [property, page] : pages) {
        if (object->IsUsedProp(property))
            array->Add(page);
    }
}

void CObjectEdit::CopyFromProps(CWinObjData* object)
{
    if (!object)
        return;
    // A property that is enabled but not used is copied too, so its cleared used flag reaches the
    // property object.
    ForEachCommon(*this, *object, [object](auto& property, auto& edited) {
        if (object->IsEnabledProp(&property))
            CopyPropValue(edited.m_Value, property);
    });
}

void CObjectEdit::CopyToProps(CWinObjData* object)
{
    if (!object)
        return;
    // Taking the property by reference matters here: by value, the edited fields would go into a
    // temporary and the object would stay as it was.
    ForEachCommon(*this, *object, [object](auto& property, auto& edited) {
        if (object->IsEnabledProp(&property))
            CopyPropValue(property, edited.m_Value);
    });
}
