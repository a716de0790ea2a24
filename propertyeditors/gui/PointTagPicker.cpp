// CPointTagPicker: browsing the panel's points and starting the point wizard.
#include "PointTagPicker.h"

#include "AttrimonPage.h"
#include "database/KSDB.h"
#include "propertyeditors/AttrimonStrings.h"
#include "propertyeditors/PointWizard.h"
#include "qtui/QtText.h"

#include <QLineEdit>
#include <QPushButton>

// Ties a page's tag edit and its two buttons to the record browser and the point wizard. Build
// makes the controls and must come first, as GetTag answers an empty tag without them. The panel
// and database are read from the page's property object at each use. Typed, browsed and
// wizard-made tags all end in TagChanged, which sets the wizard sheet's Finish button and then
// runs the page's own step.
bool BrowsePanelRecords(CAttrimonPage& page, UINT captionId, CRuntimeClass* recordClass, CString& selection, DWORD flags)
{
    const SCEPointData& context = page.GetProperties().m_PointData;
    const CString title = AttrimonString(captionId);
    // The modal browser must not close a pinned sheet behind it.
    CKSQtSheet* sheet = page.GetSheet();
    const bool pinned = sheet && sheet->IsPinnable();
    const bool previousKeep = pinned ? sheet->SetKeepState(true) : false;
    // The panel name goes in as a quoted literal: a quote in it stays text.
    const CString filter = CString("PanelName=") + KSDBQuoteLiteral(context.panelName);
    // The browser works on a copy, so a cancelled or failed run leaves the caller's text alone.
    CString choice = selection;
    const UINT result = KSDBBrowse(context.database, title, choice, recordClass, filter, "TagName ASC", nullptr, flags);
    // Restored before the result is looked at, so that leaving without a choice also gives the
    // sheet its earlier state back.
    if (pinned && sheet)
        sheet->SetKeepState(previousKeep);
    if (result != KSDB_OK || choice.IsEmpty())
        return false;
    selection = choice;
    return true;
}

CPointTagPicker::CPointTagPicker(CAttrimonPage& page, UINT editId, UINT browseId, UINT newId)
    : m_page(page), m_nEditId(editId), m_nBrowseId(browseId), m_nNewId(newId)
{
}

void CPointTagPicker::Build(QWidget* parent)
{
    m_pEdit = new QLineEdit(parent);
    // No length limit: a longer stored tag must not be cut short by showing it.
    m_pEdit->setObjectName(QString::number(m_nEditId));
    m_pBrowse = new QPushButton(QStringLiteral("..."), parent);
    m_pBrowse->setObjectName(QString::number(m_nBrowseId));
    m_pBrowse->setToolTip(QObject::tr("Choose a point of the panel"));
    m_pNew = new QPushButton(QStringLiteral("<"), parent);
    m_pNew->setObjectName(QString::number(m_nNewId));
    m_pNew->setToolTip(QObject::tr("Create or edit the point with the point wizard"));
    for (QPushButton* button : {m_pBrowse, m_pNew}) {
        button->setAutoDefault(false);
        button->setFixedWidth(28);
    }
    // textEdited fires for typing but not for setText. SetTag therefore stays silent, and OnBrowse
    // and OnNewPoint call SetModified and TagChanged themselves.
    QObject::connect(m_pEdit, &QLineEdit::textEdited, &m_page, [this] {
        m_page.SetModified();
        TagChanged();
    });
    QObject::connect(m_pBrowse, &QPushButton::clicked, &m_page, [this] { OnBrowse(); });
    QObject::connect(m_pNew, &QPushButton::clicked, &m_page, [this] { OnNewPoint(); });
}

CString CPointTagPicker::GetTag() const { return m_pEdit ? FromQString(m_pEdit->text()) : CString(); }

void CPointTagPicker::SetTag(const CString& tag)
{
    if (m_pEdit)
        m_pEdit->setText(ToQString(tag));
}

bool CPointTagPicker::LookUpPoint(CKSPointRec& point) const
{
    const SCEPointData& context = m_page.GetProperties().m_PointData;
    const CString tag = GetTag();
    if (tag.IsEmpty() || !context.database)
        return false;
    // Tag and panel are the key of the read. Both stay set in `point` even when the read fails.
    point.m_TagName = tag;
    point.m_PanelName = context.panelName;
    return KSDBReadRecord(context.database, &point) == KSDB_OK;
}

void CPointTagPicker::OnBrowse()
{
    CString selection = GetTag();
    if (BrowsePanelRecords(m_page, IDS_POINT_BROWSER, RUNTIME_CLASS(CKSPointRec), selection)) {
        SetTag(selection);
        m_page.SetModified();
        if (onPointChosen)
            onPointChosen();
    }
    // Runs after a cancelled browse too. After a choice the page's onPointChosen step has already
    // run by now; OnNewPoint calls the two in the opposite order.
    TagChanged();
}

void CPointTagPicker::OnNewPoint()
{
    const SCEPointData& context = m_page.GetProperties().m_PointData;
    CKSPointRec point;
    point.m_TagName = GetTag();
    point.m_PanelName = context.panelName;
    // A tag that names no point starts a new one; the read's answer tells nothing more.
    KSDBReadRecord(context.database, &point);
    const unsigned result = KSDBStartPointWizard(context.database, &point, context.panelName, context.devices,
                                                 context.protocolCreator, context.context, context.screenType);
    if (result != 0)
        return;
    // The tag is taken back from the record because the wizard lets the user change it.
    SetTag(point.m_TagName);
    m_page.SetModified();
    TagChanged();
    if (onPointChosen)
        onPointChosen();
}

void CPointTagPicker::TagChanged()
{
    if (m_page.GetSheet() && m_page.GetSheet()->IsWizard())
        m_page.GetSheet()->AllowFinish(finishAllowed ? finishAllowed() : !GetTag().IsEmpty());
    if (onTagChanged)
        onTagChanged();
}
