// The "KSGridData" block through Qt's clipboard.
#include "GridClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void PutGridDataOnClipboard(const std::vector<BYTE>& block)
{
    auto* data = new QMimeData;
    // The byte array copies the block, so the caller may free its own at once.
    data->setData(kGridClipboardMime,
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

bool ClipboardHasGridData()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(kGridClipboardMime);
}

std::vector<BYTE> GetGridDataFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Qt may return null when the clipboard is unavailable, which gives the same empty result as a
    // foreign format.
    if (!data || !data->hasFormat(kGridClipboardMime))
        return {};
    const QByteArray bytes = data->data(kGridClipboardMime);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}
