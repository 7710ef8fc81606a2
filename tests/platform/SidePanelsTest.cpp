// Side panels beside a list: one open at a time, open while its width is above 0, and the
// empty-list rule that closes the open one through its own close action.
#include "platform/SidePanels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct SidePanelsFixture : ::testing::Test {
    QWidget Window;
    QWidget* Info = new QWidget(&Window);
    QWidget* Cross = new QWidget(&Window);
    QWidget* Buy = new QWidget(&Window);
    TSidePanels Panels;
    std::vector<std::string> Closed;

    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&Window);
        layout->addWidget(new QWidget(&Window), 1);
        for (QWidget* w : {Info, Cross, Buy})
            layout->addWidget(w);
        Panels.Register(Info, [this] {
            Closed.push_back("info");
            Panels.CloseAll();
        });
        Panels.Register(Cross, [this] {
            Closed.push_back("cross");
            Panels.SetWidth(Cross, 0);
        });
        Panels.Register(Buy); // closed by width 0
        Window.resize(900, 400);
        Window.show();
        QApplication::processEvents();
    }
};

TEST_F(SidePanelsFixture, OpeningOneClosesTheOthers)
{
    for (QWidget* w : {Info, Cross, Buy}) {
        EXPECT_FALSE(Panels.IsOpen(w));
        EXPECT_FALSE(w->isVisible());
    }
    Panels.Open(Info, 300);
    QApplication::processEvents();
    EXPECT_TRUE(Panels.IsOpen(Info));
    EXPECT_EQ(Info->width(), 300);
    EXPECT_EQ(Panels.OpenPanel(), Info);

    Panels.Open(Buy, 200);
    EXPECT_FALSE(Panels.IsOpen(Info));
    EXPECT_EQ(Panels.Width(Buy), 200);
    EXPECT_EQ(Panels.OpenPanel(), Buy);
    QApplication::processEvents();
    EXPECT_FALSE(Info->isVisible());
    EXPECT_TRUE(Buy->isVisible());

    QWidget stranger;
    Panels.Open(&stranger, 100); // not registered: changes nothing
    EXPECT_EQ(Panels.OpenPanel(), Buy);
    EXPECT_FALSE(Panels.IsOpen(&stranger));
}

TEST_F(SidePanelsFixture, AnEmptyListClosesTheOpenPanelThroughItsOwnAction)
{
    EXPECT_FALSE(Panels.CloseOpenPanel());
    EXPECT_TRUE(Closed.empty());

    Panels.Open(Cross, 250);
    EXPECT_TRUE(Panels.CloseOpenPanel());
    EXPECT_EQ(Closed, (std::vector<std::string>{"cross"}));
    EXPECT_EQ(Panels.OpenPanel(), nullptr);

    Panels.Open(Buy, 250);
    EXPECT_TRUE(Panels.CloseOpenPanel());
    EXPECT_EQ(Closed.size(), 1u); // no action: width 0
    EXPECT_FALSE(Panels.IsOpen(Buy));

    // A panel freed while registered is skipped.
    delete Info;
    Info = nullptr;
    Panels.Open(Cross, 100);
    EXPECT_TRUE(Panels.CloseOpenPanel());
    EXPECT_EQ(Closed.back(), "cross");
}

} // namespace

TEST(SidePanels, APanelOpensAtItsTop)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* panel = new QScrollArea(&window);
    auto* tall = new QWidget;
    tall->setMinimumHeight(2000);
    auto* inner = new QScrollArea(tall);   // a scroll area of its own inside the panel
    inner->setGeometry(0, 0, 200, 100);
    auto* innerContent = new QWidget;
    innerContent->setMinimumHeight(800);
    inner->setWidget(innerContent);
    panel->setWidget(tall);
    layout->addWidget(panel);
    TSidePanels panels;
    panels.Register(panel);
    window.resize(400, 300);
    window.show();
    panels.Open(panel, 300);
    QApplication::processEvents();
    panel->verticalScrollBar()->setValue(500);
    inner->verticalScrollBar()->setValue(300);
    ASSERT_EQ(panel->verticalScrollBar()->value(), 500);
    panels.CloseAll();
    panels.Open(panel, 300);
    EXPECT_EQ(panel->verticalScrollBar()->value(), 0);
    EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
}
