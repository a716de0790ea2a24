// The spreadsheet's printed point list for `vantrel points print`: its document
// holds the points the program loads, its printing writes them into a PDF file.
#include "GuiCommands.h"

#include "FWGridDoc.h"
#include "OffscreenApplication.h"
#include "PointSheet.h"
#include "plugin/GridPrint.h"

#include <QApplication>

#include <memory>

namespace {

class CGridPointsPrinter : public CPointsPrinter {
public:
    CPointStore* MakeStore(CSheetOwner* owner) override
    {
        m_document = std::make_unique<CFWGridDoc>(owner);
        return m_document->CreatePointStore();
    }

    bool Print(const char* file, CString& message, long& pages) override
    {
        // The page is drawn with the printer's fonts; no display is needed.
        const std::unique_ptr<QApplication> app = StartOffscreenApplication<QApplication>();
        CPointSheet model(nullptr, m_document.get());
        return PrintGridToPdf(model, *m_document, file, message, &pages);
    }

private:
    std::unique_ptr<CFWGridDoc> m_document;
};

}  // namespace

CPointsPrinter* MakeGridPointsPrinter() { return new CGridPointsPrinter; }
