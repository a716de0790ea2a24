// CKSDirectoryDialog on Qt's own folder dialog, so that it looks alike on every
// desktop and can be driven without one.
#include "DirectoryDialog.h"

#include "QtText.h"

#include <QDir>
#include <QFileDialog>

CKSDirectoryDialog::CKSDirectoryDialog(const char* pszTitle, UINT nOptions, CWnd* pParent)
    : m_strTitle(pszTitle), m_nOptions(nOptions), m_pParent(WidgetOf(pParent))
{
}

int CKSDirectoryDialog::DoModal()
{
    QFileDialog dialog(m_pParent, m_strTitle.IsEmpty() ? QStringLiteral("Select Folder") : ToQString(m_strTitle));
    dialog.setObjectName("KSDirectoryDialog");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(m_strStart.IsEmpty() ? QDir::currentPath() : ToQString(m_strStart));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    m_strDirectory = FromQString(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    return 1;
}
