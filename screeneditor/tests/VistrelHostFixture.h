// The host fixture of the graphic screen editor's gui tests: the screen editors'
// shared host fixture (the sample project, a scripted host that loads the plug-in
// by name, a fresh registry per test) with helpers to build screens and records
// and to find the frame's controls.
#pragma once

#include "DrawScreen.h"
#include "EditorPlugin.h"
#include "VistrelFrame.h"
#include "VistrelModel.h"
#include "VistrelPanelView.h"
#include "ScreenListOps.h"
#include "larkpost/UiServices.h"
#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"
#include "screeneditor/common/testing/EditorHostFixture.h"

#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "qtui/HostWindow.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/WinObjData.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QMdiArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

namespace vistreltest {

constexpr int kSaved = APPN_SAVED;
constexpr int kModified = APPN_MODIFIED;

// The project, the host and a fresh registry for every test.
class VistrelPlugin : public kstest::EditorHostTest {
protected:
    VistrelPlugin() : EditorHostTest("Vistrel") {}

    // A screen of the sample's graphic panel (type 8). The screens and records
    // live as long as the test's windows, as the host's do.
    CKSScreenRec* SampleScreen(const char* name)
    {
        auto* screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        screen->m_TagName = name;
        screen->m_PanelName = kSampleGraphicPanel;
        screen->m_PanelType = 8;
        EXPECT_EQ(KSDBReadRecord(s_db, screen), KSDB_OK) << name;
        return screen;
    }
    template <class Figure>
    static Figure* Filled(Figure* figure, WORD width, WORD height, COLORREF colour)
    {
        auto& size = [&]() -> auto& {
            if constexpr (std::is_same_v<Figure, CWinObjRect>)
                return figure->m_PropRect;
            else
                return figure->m_PropEllipse;
        }();
        size.m_wWidth = width;
        size.m_wHeight = height;
        figure->m_PropFill.m_bUsed = figure->m_PropFill.m_bEnabled = 1;
        figure->m_PropFill.m_ColourA = colour;
        return figure;
    }
    // A small screen of any graphic type: two figures, a text and two keys.
    CKSScreenRec* SmallScreen(int type)
    {
        auto* screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        screen->m_TagName = "Small";
        screen->m_PanelName = kSampleGraphicPanel;
        screen->m_PanelType = type;
        screen->m_BackgroundColour = RGB(0, 0, 96);
        screen->m_Objects.AddTail(Filled(new CWinObjRect(10, 12), 60, 30, RGB(200, 40, 40)));
        screen->m_Objects.AddTail(Filled(new CWinObjEllipse(100, 60), 50, 40, RGB(40, 200, 40)));
        auto* text = new CWinObjStaticText(20, 150);
        text->m_PropStaticText.m_strText = "Small screen";
        screen->m_Objects.AddTail(text);
        screen->m_Objects.AddTail(new CFNGotoScreen(CFunctionKey::eF1, "Plant"));
        screen->m_Objects.AddTail(new CFNRunScript(CFunctionKey::eF4, "Scale", ""));
        return screen;
    }
    CZELSimple& Record(CKSScreenRec* screen, int type, LONG width = 0, LONG height = 0, bool readOnly = false)
    {
        CZELSimple& record = NewRecord(screen, type, readOnly);
        record.width = width;
        record.height = height;
        return record;
    }

    static QAbstractScrollArea* View(QWidget* frame) { return kstest::Find<QAbstractScrollArea>(frame, "59648"); }
    static QAction* Action(QWidget* frame, int command)
    {
        return frame->findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly);
    }
    static QTreeWidget* SummaryList(QWidget* frame) { return kstest::Find<QTreeWidget>(frame, "1010"); }
    static std::vector<std::string> SummaryRows(QWidget* frame)
    {
        std::vector<std::string> rows;
        QTreeWidget* list = SummaryList(frame);
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows.push_back((list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1)).toStdString());
        return rows;
    }
    static std::vector<int> Buttons(QWidget* frame, const char* bar)
    {
        std::vector<int> ids;
        for (QAction* a : kstest::Find<QToolBar>(frame, bar)->actions())
            ids.push_back(a->isSeparator() ? 0 : a->objectName().toInt());
        return ids;
    }
    std::vector<LPARAM> HelpContexts() const
    {
        std::vector<LPARAM> contexts;
        for (const CScriptedHost::SMessage& m : host->Messages())
            if (m.message == NMLAUNCHHELP)
                contexts.push_back(m.lParam);
        return contexts;
    }

    // The renderer's own picture of the screen, drawn as `vantrel render` draws it,
    // with the blink phase the editor shows while editing.
    static QImage ReferencePicture(CKSScreenRec* screen, int type, LONG width, LONG height, std::vector<CRect>& trends)
    {
        SDrawScreenHost drawHost{s_db, screen, width, height};
        CDrawScreen draw;
        draw.Init(static_cast<EScreenType>(type), &drawHost);
        draw.SetBackgroundColour(screen->m_BackgroundColour);
        draw.EraseBackground();
        draw.GetPointList(screen);
        draw.Redraw(screen);
        draw.HandleBlinkEvent();
        draw.Redraw(screen);
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            if (auto* trend = dynamic_cast<CWinObjTrend*>(screen->m_Objects.GetNext(pos)))
                trends.push_back(trend->m_Rect);
        return draw.PaintWindow();
    }

    // Every pixel of the display that the view shows, scrolled over the whole face,
    // against the reference; trends aside. The count of pixels that differ.
    static int CompareWithRenderer(QWidget* frame, CKSScreenRec* screen, int type, LONG width, LONG height,
                                   int* compared)
    {
        std::vector<CRect> trends;
        const QImage reference = ReferencePicture(screen, type, width, height, trends);
        QAbstractScrollArea* view = View(frame);
        const QRect display = view->property("displayRect").toRect();
        int differing = 0;
        *compared = 0;
        QScrollBar* hs = view->horizontalScrollBar();
        QScrollBar* vs = view->verticalScrollBar();
        const int stepX = std::max(1, hs->pageStep()), stepY = std::max(1, vs->pageStep());
        for (int sy = 0;; sy = std::min(sy + stepY, vs->maximum())) {
            for (int sx = 0;; sx = std::min(sx + stepX, hs->maximum())) {
                hs->setValue(sx);
                vs->setValue(sy);
                const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const QPoint p(x + sx, y + sy);
                        if (!display.contains(p))
                            continue;
                        bool inTrend = false;
                        for (const CRect& t : trends)
                            inTrend = inTrend || t.PtInRect(CPoint(p.x(), p.y()));
                        if (inTrend)
                            continue;
                        ++*compared;
                        differing += shown.pixel(x, y) != reference.pixel(p) ? 1 : 0;
                    }
                if (sx == hs->maximum())
                    break;
            }
            if (sy == vs->maximum())
                break;
        }
        hs->setValue(0);
        vs->setValue(0);
        return differing;
    }

    std::vector<std::unique_ptr<CKSScreenRec>> m_screens;
};


}  // namespace vistreltest
