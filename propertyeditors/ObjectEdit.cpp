// CObjectEdit: the nine common property objects of a graphic object.
#include "ObjectEdit.h"

namespace {

// One common property: the object's member and the aggregate's property object.
template <class TValue>
void CopyIn(CWinObjData* object, TValue& property, CWinValueProperties<TValue>& edited)
{
    if (object->IsEnabledProp(&property))
        CopyPropValue(edited.m_Value, property);
}

template <class TValue>
void CopyOut(CWinObjData* object, TValue& property, const CWinValueProperties<TValue>& edited)
{
    if (object->IsEnabledProp(&property))
        CopyPropValue(property, edited.m_Value);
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
    if (array && property && property->m_bUsed)
        array->Add(object);
}

void CObjectEdit::AddOtherPages(CKSPropertiesArray* array, CWinObjData* object)
{
    if (!array || !object)
        return;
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
    CopyIn(object, object->m_PropFont, m_Font);
    CopyIn(object, object->m_PropFill, m_Fill);
    CopyIn(object, object->m_PropTouch, m_Touch);
    CopyIn(object, object->m_PropPen, m_Pen);
    CopyIn(object, object->m_PropVisible, m_Visible);
    CopyIn(object, object->m_PropBlink, m_Blink);
    CopyIn(object, object->m_PropMove_X, m_MoveX);
    CopyIn(object, object->m_PropMove_Y, m_MoveY);
    CopyIn(object, object->m_PropRotate, m_Rotate);
}

void CObjectEdit::CopyToProps(CWinObjData* object)
{
    if (!object)
        return;
    CopyOut(object, object->m_PropFont, m_Font);
    CopyOut(object, object->m_PropFill, m_Fill);
    CopyOut(object, object->m_PropTouch, m_Touch);
    CopyOut(object, object->m_PropPen, m_Pen);
    CopyOut(object, object->m_PropVisible, m_Visible);
    CopyOut(object, object->m_PropBlink, m_Blink);
    CopyOut(object, object->m_PropMove_X, m_MoveX);
    CopyOut(object, object->m_PropMove_Y, m_MoveY);
    CopyOut(object, object->m_PropRotate, m_Rotate);
}
