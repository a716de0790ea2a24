// vantrel lcd <panel type> [items file] -o <file.png>: the face of a text panel
// with its character grid and the items of an items file, as a picture.
#include "GuiCommands.h"
#include "LcdCtrl.h"
#include "LcdItemsFile.h"

#include "qtui/QtText.h"

#include "OffscreenApplication.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws a text panel's face into a PNG file without opening a window. RunLcd sorts the words into
// panel type, items file and output path, checks the type, starts an offscreen Qt application, and
// then sets up the control, loads the items and saves its picture. Failures return 1 and wrong
// usage 2.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel lcd: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: vantrel %s\n", kLcdUsage);
    return 2;
}

}  // namespace

int RunLcd(const std::vector<std::string>& args)
{
    std::string typeWord, itemsPath, outPath;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::printf("usage: vantrel %s\n", kLcdUsage);
            return 0;
        }
        if (args[i] == "-o") {
            if (i + 1 >= args.size())
                return Fail("-o needs a file name");
            // Takes the next word even if it starts with a dash; the last -o wins.
            outPath = args[++i];
        } else if (typeWord.empty()) {
            // Words that are not options fill the type first, then the items file; a third one is
            // an error.
            typeWord = args[i];
        } else if (itemsPath.empty()) {
            itemsPath = args[i];
        } else {
            return Usage();
        }
    }
    if (typeWord.empty() || outPath.empty())
        return Usage();
    char* end = nullptr;
    const long type = std::strtol(typeWord.c_str(), &end, 10);
    // The whole word must be a number: "5x" stops at the x and is refused, as are 6 to 8, which
    // are not text panels.
    if (*end != '\0' || typeWord.empty() || !((type >= 0 && type <= 5) || type == 9))
        return Fail("'" + typeWord + "' is not a text panel type (0 to 5 or 9)");
    // The picture needs no display: the control draws offscreen.
    const std::unique_ptr<QApplication> app = StartOffscreenApplication<QApplication>();
    // Declared after the application, so it is destroyed before it.
    CLcdCtrl ctrl;
    ctrl.SetPanelType(static_cast<short>(type));
    // Without an items file the control is drawn with no items loaded.
    if (!itemsPath.empty()) {
        QString error;
        if (!LoadLcdItemsFile(QString::fromLocal8Bit(itemsPath.c_str()), ctrl, error))
            return Fail(VisibleText(error).toStdString());
    }
    const QImage picture = ctrl.Picture();
    // The format is fixed, so the picture is a PNG whatever the file's extension.
    if (!picture.save(QString::fromLocal8Bit(outPath.c_str()), "PNG"))
        return Fail("cannot write '" + outPath + "'");
    std::printf("%s: panel type %ld, %dx%d\n", outPath.c_str(), type, picture.width(), picture.height());
    return 0;
}

