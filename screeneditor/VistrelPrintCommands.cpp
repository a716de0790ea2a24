// Print and Print Preview of the graphic screen editor (VistrelPrintCommands.h).
#include "VistrelPrintCommands.h"

#include "VistrelFrame.h"
#include "VistrelPrint.h"
#include "records/KSScreenRec.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/QtText.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

void TellHost(WPARAM started) { SendHostMessage(AfxGetMainHostWindow(), PRINTPREVIEW, started, 0); }

// The page of the frame's screen on printer; nothing without a screen.
void PrintFrame(CVistrelFrame& frame, QPrinter& printer)
{
    CKSScreenRec* screen = frame.GetDoc() ? frame.GetDoc()->GetScreen() : nullptr;
    if (!screen)
        return;
    CString error;
    // A file that cannot be written (no rights, a missing folder) is said, not passed over.
    if (!PrintVistrelPage(printer, *screen, frame.PanelInfo(), frame.Renderer().PaintWindow(), error))
        GetUiServices().MessageBox(error, "Print", MB_OK | MB_ICONEXCLAMATION);
}

void SetUpPrinter(CVistrelFrame& frame, QPrinter& printer)
{
    CKSScreenRec* screen = frame.GetDoc() ? frame.GetDoc()->GetScreen() : nullptr;
    printer.setDocName(screen ? ToQString(screen->m_TagName) : QStringLiteral("screen"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Without a printer the dialog offers a PDF file; it starts as the screen's name
    // made fit for a file name ("Plant/Main" would name a folder "Plant").
    const QString file = PrintFileName(screen ? screen->m_TagName : CString());
    printer.setOutputFileName(QDir::current().filePath(file + QStringLiteral(".pdf")));
}

}  // namespace

void VistrelFilePrint(CVistrelFrame& frame)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(frame, printer);
    QPrintDialog dialog(&printer, &frame);
    // One page, so no page numbers to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintFrame(frame, printer);
    TellHost(0);
}

void VistrelFilePrintPreview(CVistrelFrame& frame)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    SetUpPrinter(frame, *printer);
    auto* dialog = new QPrintPreviewDialog(printer, &frame);
    dialog->setObjectName(QStringLiteral("32909"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [&frame](QPrinter* target) { PrintFrame(frame, *target); });
    QObject::connect(dialog, &QDialog::finished, dialog, [] { TellHost(0); });
    // The preview draws on the printer until the dialog itself is gone.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
    TellHost(1);
}
