// Reading the items file; see LcdItemsFile.h.
#include "LcdItemsFile.h"
#include "LcdCtrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <limits>
#include <memory>

namespace {

// Turns a line-based text into calls on the control, one item or setting for each line. The first
// word picks the kind, SplitLine separates the fields it needs from free text, and Numbers
// converts them. AddLine applies a line at once and reports failure as a reason, to which
// ParseLcdItems adds the line number and LoadLcdItemsFile the path. Reading stops at the first bad
// line, and what earlier lines added stays in the control.
struct SLine {
    QList<QByteArray> words;  // the first `count` fields
    QByteArray rest;          // the text after them
};

// Splits off count words; the rest of the line (one separating space dropped) is the text.
bool SplitLine(const QByteArray& line, int count, SLine& out)
{
    int at = 0;
    for (int i = 0; i < count; ++i) {
        // Any run of blanks may stand before a field, but only one is dropped before the text.
        // Four words from "text 3 1 0  Hi" leave " Hi", so a text can begin with spaces.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const int start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (start == at)
            return false;
        out.words << line.mid(start, at - start);
    }
    if (at < line.size())
        ++at;
    out.rest = line.mid(at);
    return true;
}

bool ToShort(const QByteArray& word, short& value)
{
    bool ok = false;
    const int v = word.toInt(&ok);
    // Out-of-range numbers are refused rather than wrapped: 40000 would otherwise become -25536.
    if (!ok || v < std::numeric_limits<short>::min() || v > std::numeric_limits<short>::max())
        return false;
    value = static_cast<short>(v);
    return true;
}

// Numbers of the fields from..end of the words.
bool Numbers(const SLine& line, int from, std::vector<short>& values)
{
    for (int i = from; i < line.words.size(); ++i) {
        short v = 0;
        if (!ToShort(line.words[i], v))
            return false;
        values.push_back(v);
    }
    return true;
}

bool IsBareName(const QString& name)
{
    // QDir::filePath returns an absolute path unchanged, and ".." would climb, so separators and
    // dot names are refused to keep pictures beside the items file.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && name != "." && name != "..";
}

// One line; an empty reason means it was taken.
QString AddLine(const QByteArray& line, const QString& folder, CLcdCtrl& ctrl)
{
    SLine first;
    // Only the keyword is needed here; the line is split again below once its number of fields is
    // known. A line without a word counts as taken.
    if (!SplitLine(line, 1, first))
        return QString();
    const QByteArray kind = first.words[0].toLower();
    struct SShape {
        const char* name;
        int numbers;
        bool text;
    };
    // Each row gives the count of numbers after the keyword and whether a text may follow. A new
    // row also needs its own branch below, as the final else treats whatever is left as snap.
    static const SShape shapes[] = {{"text", 3, true},  {"extext", 4, true}, {"region", 4, false}, {"box", 6, false},
                                    {"graph", 6, false}, {"legend", 0, true}, {"key", 2, false},   {"snap", 1, false}};
    if (kind == "bitmap") {
        SLine l;
        if (!SplitLine(line, 4, l))
            return "bitmap needs a kind, x, y and a picture";
        const QByteArray which = l.words[1].toLower();
        short x = 0, y = 0;
        if ((which != "static" && which != "dynamic") || !ToShort(l.words[2], x) || !ToShort(l.words[3], y))
            return "bitmap needs static or dynamic, then x and y";
        // The name is all that follows y, trimmed, so it may contain spaces.
        const QString name = QString::fromLatin1(l.rest.trimmed());
        if (!IsBareName(name))
            return QString("the picture '%1' must be a bare file name").arg(name);
        QImage picture(QDir(folder).filePath(name));
        if (picture.isNull())
            return QString("cannot read the picture '%1'").arg(name);
        auto item = std::make_unique<SLcdBitmapItem>();
        item->kind = which == "dynamic" ? 1 : 0;
        item->left = x;
        item->top = y;
        // Right and bottom are exclusive: a picture 32 wide at x = 10 ends at 42.
        item->right = x + picture.width();
        item->bottom = y + picture.height();
        // The control takes pictures upside down, as the panels keep them.
        item->bitmap = picture.convertToFormat(QImage::Format_RGB32).mirrored(false, true);
        ctrl.AddBitmap(std::move(item));
        return QString();
    }
    for (const SShape& shape : shapes) {
        if (kind != shape.name)
            continue;
        SLine l;
        std::vector<short> v;
        // Success means v holds exactly shape.numbers values, which the indexing below depends on.
        if (!SplitLine(line, shape.numbers + 1, l) || !Numbers(l, 1, v))
            return QString("%1 needs %2 numbers%3").arg(shape.name).arg(shape.numbers).arg(shape.text ? " and a text" : "");
        // Surplus fields are an error for kinds without a text, so a seventh number after box is
        // reported, not dropped.
        if (!shape.text && !l.rest.trimmed().isEmpty())
            return QString("unexpected '%1' after %2").arg(QString::fromLatin1(l.rest.trimmed()), shape.name);
        // The text is read up to its first zero byte. Trailing spaces are kept.
        const CString text(l.rest.constData());
        if (kind == "text")
            ctrl.AddText(v[0], v[1], text, v[2]);
        else if (kind == "extext")
            ctrl.AddExText(v[0], v[1], v[2], text, v[3]);
        else if (kind == "region")
            ctrl.AddTouchRegion(v[0], v[1], v[2], v[3]);
        else if (kind == "box")
            ctrl.AddBoxShape(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (kind == "graph")
            ctrl.AddBargraph(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (kind == "legend")
            ctrl.AddLegend(text);
        else if (kind == "key")
            ctrl.SetFKeyState(v[0], v[1]);
        else
            ctrl.SetSnapMode(v[0]);
        return QString();
    }
    return QString("unknown item '%1'").arg(QString::fromLatin1(first.words[0]));
}

}  // namespace

bool ParseLcdItems(const QByteArray& text, const QString& folder, CLcdCtrl& ctrl, QString& error)
{
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // A # starts a comment only as the first visible character; later in a line it is part of
        // the text.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        const QString reason = AddLine(line, folder, ctrl);
        if (!reason.isEmpty()) {
            error = QString("%1: %2").arg(i + 1).arg(reason);
            return false;
        }
    }
    return true;
}

bool LoadLcdItemsFile(const QString& path, CLcdCtrl& ctrl, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Pictures are looked up in the items file's own folder, whatever the current one is.
    if (ParseLcdItems(file.readAll(), QFileInfo(path).absolutePath(), ctrl, error))
        return true;
    // Gives the form path:3: reason, since the line number is already in front. On success error
    // is left alone.
    error = path + ":" + error;
    return false;
}
