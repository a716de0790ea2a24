// The items file: every kind of line, and the errors a person gets for bad ones.
#include "LcdItemsFile.h"
#include "LcdTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One items text holds each kind of line at once, so the checks below also show that one line's
// item does not disturb the next. Lines ending in CRLF and in LF are mixed on purpose of the
// format: both must parse, and the comment and the empty line must add nothing.
TEST(LcdItemsFile, EveryKindOfLineAddsItsItem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 0, qRgb(255, 255, 255));  // the top-left as a person sees it
    ASSERT_TRUE(picture.save(dir.filePath("logo.png")));
    const QByteArray text = "# a comment\r\n"
                            "\n"
                            "text 1 0 2  two spaces\r\n"
                            "extext 8 8 2 0 Big\n"
                            "region 1 2 3 4\n"
                            "box 5 6 7 8 2 1\n"
                            "graph 9 10 11 12 1 0\n"
                            "bitmap dynamic 20 30 logo.png\n"
                            "legend F1\n"
                            "key 1 2\n"
                            "snap 1\n";
    auto ctrl = MakeLcd(4);
    QString error;
    ASSERT_TRUE(ParseLcdItems(text, dir.path(), *ctrl, error)) << error.toStdString();
    ASSERT_EQ(ctrl->TextItemCount(), 2);
    // One space ends the number 2 and the rest belongs to the text, so of the two spaces in the
    // line one is kept. The carriage return is not part of the text.
    EXPECT_EQ(ctrl->TextItem(0)->m_strText, CString(" two spaces"));
    EXPECT_EQ(ctrl->TextItem(0)->m_nAlign, 2);
    EXPECT_EQ(ctrl->TextItem(1)->Size(), 2);
    // Each kind counts from its own base, so the first region is 20000, the first box 23000 and
    // the first graph 24000, whatever was added before them.
    EXPECT_EQ(ctrl->Shape(20000)->rect, CRect(1, 2, 3, 4));
    EXPECT_EQ(ctrl->Shape(23000)->Low(), 2);
    EXPECT_EQ(ctrl->Shape(23000)->High(), 1);
    EXPECT_EQ(ctrl->Shape(24000)->Low(), 1);
    const SLcdBitmapItem* bitmap = ctrl->Bitmap(22000);
    ASSERT_NE(bitmap, nullptr);
    // Right and bottom come from the picture's size: 20 + 3 = 23 and 30 + 2 = 32.
    EXPECT_EQ(CRect(bitmap->left, bitmap->top, bitmap->right, bitmap->bottom), CRect(20, 30, 23, 32));
    // The picture is two rows high, so the white pixel of row 0 is stored in row 1. The mask drops
    // the top byte, which is not colour.
    EXPECT_EQ(bitmap->bitmap.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);  // kept upside down
    const QImage drawn = ctrl->Picture();
    // Drawing turns the rows back, so the white pixel appears at the item's own top-left dot.
    EXPECT_EQ(PixelAt(drawn, ctrl->DotToScreen({20, 30}).x, ctrl->DotToScreen({20, 30}).y), RGB(255, 255, 255));
}

TEST(LcdItemsFile, BadLinesNameTheLineAndTheReason)
{
    struct SCase {
        const char* line;
        const char* error;
    };
    const SCase cases[] = {
        {"circle 1 2", "2: unknown item 'circle'"},
        {"text 1 x 0 a", "2: text needs 3 numbers and a text"},
        {"region 1 2 3", "2: region needs 4 numbers"},
        {"region 1 2 3 4 5", "2: unexpected '5' after region"},
        {"box 1 2 3 4 99999 0", "2: box needs 6 numbers"},
        {"bitmap static 1 2 ../secret.png", "2: the picture '../secret.png' must be a bare file name"},
        {"bitmap static 1 2 missing.png", "2: cannot read the picture 'missing.png'"},
        {"bitmap round 1 2 a.png", "2: bitmap needs static or dynamic, then x and y"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto ctrl = MakeLcd(0);
        QString error;
        EXPECT_FALSE(ParseLcdItems(QByteArray("text 0 0 0 ok\n") + c.line, QDir::tempPath(), *ctrl, error));
        EXPECT_EQ(error.toStdString(), c.error);
    }
    auto ctrl = MakeLcd(0);
    QString error;
    EXPECT_FALSE(LoadLcdItemsFile("/nonexistent/items.txt", *ctrl, error));
    // Only the path in front is compared; the reason after it is left open.
    EXPECT_TRUE(error.startsWith("/nonexistent/items.txt: "));
}

}  // namespace

#include <QFile>
#include <QProcess>

namespace {

// vantrel lcd on a type 3 face with an items file of these bytes; false when
// vantrel is not built.
bool RunLcdCommand(QProcess& run, const QTemporaryDir& dir, const QByteArray& items, const QString& out)
{
    const QString vantrel = QString(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    // Checked before anything is written or started, so a caller can skip the test on false.
    if (!QFile::exists(vantrel))
        return false;
    QFile file(dir.filePath("items.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(items);
    // Closing writes out the buffered bytes, which the other process is about to read.
    file.close();
    run.start(vantrel, {"lcd", "3", file.fileName(), "-o", out});
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a timeout the
    // failure is recorded and the caller still goes on.
    EXPECT_TRUE(run.waitForFinished(30000));
    return true;
}

TEST(LcdCommand, DrawsAFaceIntoAPicture)
{
    QTemporaryDir dir;
    QProcess run;
    if (!RunLcdCommand(run, dir, "text 0 0 0 Hello\nlegend F1\n", dir.filePath("face.png")))
        GTEST_SKIP() << "vantrel is not built";
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    auto ctrl = MakeLcd(3);
    QString error;
    ASSERT_TRUE(ParseLcdItems("text 0 0 0 Hello\nlegend F1\n", dir.path(), *ctrl, error));
    // The loaded file may have another pixel format than the control's picture, and QImage
    // compares formats too, so it is converted first.
    EXPECT_EQ(QImage(dir.filePath("face.png")).convertToFormat(QImage::Format_RGB32), ctrl->Picture());

    // Type 6 must be refused with exit code 1, an exact message and no output file.
    run.start(QString(KS_TEST_BINARY_DIR) + "/bin/vantrel", {"lcd", "6", "-o", dir.filePath("other.png")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(run.readAllStandardError(), "vantrel lcd: '6' is not a text panel type (0 to 5 or 9)\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("other.png")));
}

// An items file whose bytes hold terminal control sequences: the error line
// shows them as visible escapes, as every command prints outside text.
TEST(LcdCommand, PrintsControlBytesVisibly)
{
    QTemporaryDir dir;
    QProcess run;
    // The 1 after \x9b is written as \x31 because a hex escape takes in every hex digit that
    // follows. The unknown word ends at the space, so "1 2" is not in the message.
    if (!RunLcdCommand(run, dir, "\x1b]0;owned\x07\x1b[2Jcircle\x9b\x31m 1 2\n", dir.filePath("face.png")))
        GTEST_SKIP() << "vantrel is not built";
    EXPECT_EQ(run.exitCode(), 1);
    const QByteArray error = run.readAllStandardError();
    // Only the end is compared, since the path of the items file comes before it.
    EXPECT_TRUE(error.endsWith(":1: unknown item '\\x1B]0;owned\\x07\\x1B[2Jcircle\\x9B1m'\n")) << error.toStdString();
    // The last byte is left out because it is the line's own newline. The cast keeps bytes from
    // 0x80 up from counting as negative, and so as below 0x20, where char is signed.
    for (int i = 0; i + 1 < error.size(); ++i)
        EXPECT_FALSE(static_cast<unsigned char>(error[i]) < 0x20 || error[i] == 0x7F) << i;
}

}  // namespace
