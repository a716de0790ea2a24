// The editing aggregates of graphic screen objects: one property object per
// common property (CObjectEdit) plus the kind's own one (one class per object
// kind). An aggregate is filled from an object, offers the property objects the
// object uses to a sheet, and writes the edited values back with CopyToProps.
#pragma once

#include "ScreenObjectProps.h"
#include "screenobjects/WinObjData.h"

class CObjectEdit : public CObject {
public:
    // The pen's property object offers neither "No Line" nor 3D.
    CObjectEdit(const SPanelInfo* panelInfo, SCEPointData* pointData);
    ~CObjectEdit() override;
    CObjectEdit(const CObjectEdit&) = delete;
    CObjectEdit& operator=(const CObjectEdit&) = delete;

    // Appends `object` when `property` is used.
    void AddPage(CKSPropertiesArray* array, CWinElementProperty* property, CKSProperties* object);
    // The common property objects whose property the object uses (enabled and
    // used), in the order the sheet shows them: font, fill, pen, touch, visible,
    // blink, move X, move Y, rotate.
    void AddOtherPages(CKSPropertiesArray* array, CWinObjData* object);
    // The object's enabled common properties, every field and flag, into the
    // property objects; the others keep the property objects' defaults.
    void CopyFromProps(CWinObjData* object);
    // The same copies back into the object, only for enabled properties: a
    // property whose "DEL" cleared its used flag leaves the object so.
    void CopyToProps(CWinObjData* object);

    // The aggregate's pages: the kind's own property object first when its
    // property is used, then AddOtherPages. The property objects stay the
    // aggregate's; the array is the caller's.
    virtual void AddPinable(CKSPropertiesArray* array) {}

    CPropFont m_Font;
    CPropFill m_Fill;
    CPropTouch m_Touch;
    CPropPen m_Pen;
    CPropVisible m_Visible;
    CPropBlink m_Blink;
    CPropMoveX m_MoveX;
    CPropMoveY m_MoveY;
    CPropRotate m_Rotate;
};

// The part every kind shares: the edited object (borrowed, kept alive by the
// caller while the aggregate lives) and the property object of its own property,
// which the caller reads back after the sheet was accepted.
template <class TObject, class TProp, auto Member>
class CObjEditKind : public CObjectEdit {
public:
    using ObjectType = TObject;
    // The object's member that holds the kind's own property.
    static constexpr auto OwnMember = Member;

    // Copies the object's own property and its common ones; `object` must not be null.
    CObjEditKind(TObject* object, const SPanelInfo* panelInfo, SCEPointData* pointData)
        : CObjectEdit(panelInfo, pointData), m_pObject(object), m_KindProp(panelInfo, pointData)
    {
        CopyPropValue(m_KindProp.m_Value, object->*Member);
        CopyFromProps(object);
    }

    void AddPinable(CKSPropertiesArray* array) override
    {
        if ((m_pObject->*Member).m_bUsed)
            array->Add(&m_KindProp);
        AddOtherPages(array, m_pObject);
    }

    TObject* m_pObject;
    TProp m_KindProp;
};

#define ATTRIMON_OBJECT_EDIT(Name, Object, Prop)                                       \
    class Name : public CObjEditKind<Object, C##Prop, &Object::m_##Prop> {             \
    public:                                                                            \
        using CObjEditKind::CObjEditKind;                                              \
    };

ATTRIMON_OBJECT_EDIT(CObjEditPointInfo, CWinObjPointInfo, PropPointInfo)
ATTRIMON_OBJECT_EDIT(CObjEditBitmap, CWinObjBitmap, PropBitmap)
ATTRIMON_OBJECT_EDIT(CObjEditDyn2Bitmap, CWinObjDyn2Bitmap, PropDyn2Bitmap)
ATTRIMON_OBJECT_EDIT(CObjEditDyn16Bitmap, CWinObjDyn16Bitmap, PropDyn16Bitmap)
ATTRIMON_OBJECT_EDIT(CObjEditThumbnail, CWinObjThumbnail, PropThumbnail)
ATTRIMON_OBJECT_EDIT(CObjEditWebBrowser, CWinObjWebBrowser, PropWebBrowser)
ATTRIMON_OBJECT_EDIT(CObjEditTrend, CWinObjTrend, PropTrend)
ATTRIMON_OBJECT_EDIT(CObjEditMeter, CWinObjMeter, PropMeter)
ATTRIMON_OBJECT_EDIT(CObjEditButton, CWinObjButton, PropButton)
ATTRIMON_OBJECT_EDIT(CObjEditAlarm, CWinObjAlarm, PropAlarm)
ATTRIMON_OBJECT_EDIT(CObjEditBarGraph, CWinObjBarGraph, PropBarGraph)
ATTRIMON_OBJECT_EDIT(CObjEditShape, CWinObjShape, PropShape)
ATTRIMON_OBJECT_EDIT(CObjEditLine, CWinObjLine, PropLine)
ATTRIMON_OBJECT_EDIT(CObjEditRect, CWinObjRect, PropRect)
ATTRIMON_OBJECT_EDIT(CObjEditArc, CWinObjArc, PropArc)
ATTRIMON_OBJECT_EDIT(CObjEditEllipse, CWinObjEllipse, PropEllipse)

#undef ATTRIMON_OBJECT_EDIT

class CObjEditStaticText : public CObjEditKind<CWinObjStaticText, CPropStaticText, &CWinObjStaticText::m_PropStaticText> {
public:
    using CObjEditKind::CObjEditKind;

    // Points the aggregate at another object; nothing is copied.
    void PutProperties(CWinObjStaticText* object) { m_pObject = object; }
};

// An empty member of the same family that the graphic screen editor makes and
// destroys; none of its operations does anything.
class CScreenObject : public CObject {
public:
    explicit CScreenObject(const SPanelInfo*) {}
    int Init(unsigned short) { return 0; }
    void AddProp(unsigned short) {}
    void AddPinable(CKSPropertiesArray*) {}
    void AddPage(CKSPropertiesArray*, bool, CKSProperties*) {}
};
