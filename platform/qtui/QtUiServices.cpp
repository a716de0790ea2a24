// QtUiServices: message boxes, questions, file and colour dialogs and the wait cursor.
#include "QtUiServices.h"

#include "QtText.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Answers the program's requests to the user with Qt's own dialogs, translating both ways: byte
// texts, MB_ flags and COLORREFs become Qt values going in, and the replies are turned back coming
// out. The dialogs run modally over the window DialogParent picks, so a call returns once the user
// has answered. The question, file and colour dialogs write to the caller's variable only on
// acceptance; a cancel returns FALSE and leaves it unchanged.
struct ButtonSet {
    QMessageBox::StandardButton buttons[3];
    int count;
};

// The buttons of each MB_ type, in the order MB_DEFBUTTONn counts them.
const ButtonSet kButtonSets[] = {
    {{QMessageBox::Ok}, 1},
    {{QMessageBox::Ok, QMessageBox::Cancel}, 2},
    {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, 3},
    {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3},
    {{QMessageBox::Yes, QMessageBox::No}, 2},
    {{QMessageBox::Retry, QMessageBox::Cancel}, 2},
};

// Cancel has no case of its own: it lands in the default together with NoButton, so an unmatched
// button counts as a cancel.
int AnswerFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString CaptionOrProgram(const char* caption)
{
    if (caption && *caption)
        return ToQString(caption);
    return QApplication::applicationName();
}

}  // namespace

QWidget* QtUiServices::DialogParent()
{
    // A modal dialog blocks the other windows, so a box opened over it has to belong to it. With
    // no active window either, the result is null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString QtUiServices::QtFilter(const char* filter)
{
    const QStringList parts = ToQString(filter).split('|');
    QStringList entries;
    // Pairs of text and pattern; the closing "||" leaves empty texts behind.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // Qt separates patterns by spaces and reads them from the brackets:
        // "Pictures|*.bmp;*.jpg||" gives "Pictures (*.bmp *.jpg)", while a text that already has a
        // bracket is taken over unchanged.
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        entries << (parts[i].contains('(') ? parts[i] : QString("%1 (%2)").arg(parts[i], patterns));
    }
    return entries.join(";;");
}

int QtUiServices::MessageBox(const char* text, const char* caption, UINT type)
{
    const UINT set = type & MB_TYPEMASK;
    // A type past the last table row, such as 6, gets the plain OK set instead of reading beyond
    // the array.
    const ButtonSet& buttons = set < std::size(kButtonSets) ? kButtonSets[set] : kButtonSets[0];
    QMessageBox box(IconFor(type), CaptionOrProgram(caption), ToQString(text), QMessageBox::NoButton, DialogParent());
    for (int i = 0; i < buttons.count; ++i)
        box.addButton(buttons.buttons[i]);
    // MB_DEFBUTTON2 is 0x100, which shifts down to index 1: No in a Yes/No box. An index past the
    // last button falls back to the first.
    const int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    box.setDefaultButton(buttons.buttons[defaultIndex < buttons.count ? defaultIndex : 0]);
    box.setObjectName("KSMessageBox");
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)  // closed with Escape or the title bar
        return buttons.count == 1 ? IDOK : AnswerFor(box.standardButton(box.escapeButton()));
    return AnswerFor(box.standardButton(clicked));
}

BOOL QtUiServices::Question(const char* prompt, const char* caption, CString& answer)
{
    bool ok = false;
    const QString text = QInputDialog::getText(DialogParent(), CaptionOrProgram(caption), ToQString(prompt), QLineEdit::Normal,
                                               ToQString(answer), &ok);
    // OK on an emptied field still counts as an answer, which is why ok is tested and not the
    // text.
    if (!ok)
        return FALSE;
    answer = FromQString(text);
    return TRUE;
}

BOOL QtUiServices::FileDialog(UiFileDialog kind, const char* title, const char* filter, CString& path)
{
    const QString caption = ToQString(title);
    const QString qtFilter = QtFilter(filter);
    const QString proposal = ToQString(path);
    const QString chosen = kind == UiFileDialog::Open
                               ? QFileDialog::getOpenFileName(DialogParent(), caption, proposal, qtFilter)
                               : QFileDialog::getSaveFileName(DialogParent(), caption, proposal, qtFilter);
    if (chosen.isEmpty())
        return FALSE;
    path = FromQString(chosen);
    return TRUE;
}

BOOL QtUiServices::ColourDialog(COLORREF& colour)
{
    // COLORREF keeps red in the low byte.
    const QColor current(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(current, DialogParent());
    if (!chosen.isValid())
        return FALSE;
    colour = static_cast<COLORREF>(chosen.red()) | (static_cast<COLORREF>(chosen.green()) << 8) |
             (static_cast<COLORREF>(chosen.blue()) << 16);
    return TRUE;
}

void QtUiServices::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtUiServices::EndWaitCursor()
{
    // Override cursors stack, so nested waits each need their own end; an end without a begin
    // finds no override and does nothing.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
