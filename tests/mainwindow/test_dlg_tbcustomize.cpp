// The toolbar layout: "toolbar.ini" round trips rows, positions and
// visibility, survives a damaged file, the lock packs the rows, the
// customize dialog applies only what was applied, and the main window's
// layout comes back after a restart.
#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>

#include "QVCheckBox.h"
#include "dlg_tbcustomize.h"
#include "qvAnsiIniFiles.h"
#include "qvToolbarDock.h"
#include "test_main_support.h"

using namespace maintest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// A dock with three toolbars: Alpha (row 0), Beta (row 1), Gamma (row 0,
// after Alpha by position).
struct SmallDock
{
    TToolbarDock dock;
    QToolBar* alpha = nullptr;
    QToolBar* beta = nullptr;
    QToolBar* gamma = nullptr;

    SmallDock()
    {
        auto add = [this](const char* name, int row, int position, QStringList items) {
            auto* toolbar = new QToolBar(&dock);
            toolbar->setObjectName(QLatin1String(name));
            toolbar->setWindowTitle(QLatin1String(name));
            for (const QString& item : items) {
                if (item == "-") {
                    toolbar->addSeparator();
                    continue;
                }
                QAction* action = toolbar->addAction(item);
                action->setObjectName(item == "unnamed" ? QString() : "pb" + item);
            }
            dock.AddToolbar(toolbar, row, position);
            return toolbar;
        };
        alpha = add("TBAlpha", 0, 0, {"One", "-", "Two"});
        beta = add("TBBeta", 1, 5, {"Three", "unnamed", "unnamed"});
        gamma = add("TBGamma", 0, 300, {"Four"});
        dock.PlaceToolbars();
    }
};

QString place(QToolBar* toolbar)
{
    return QStringLiteral("%1:%2").arg(ToolbarDockRow(toolbar)).arg(ToolbarDockPos(toolbar));
}

} // namespace

TEST(ToolbarLayout, TheFileKeepsRowsPositionsAndVisibility)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/toolbar.ini";
    {
        SmallDock layout;
        EXPECT_EQ(ToolbarDockPos(layout.alpha), 0);
        EXPECT_EQ(ToolbarDockRow(layout.gamma), 0);
        EXPECT_GT(ToolbarDockPos(layout.gamma), 0);
        SetToolbarDockRow(layout.gamma, 1);
        SetToolbarDockPos(layout.gamma, -1);
        layout.dock.PlaceToolbars();
        layout.alpha->setVisible(false);
        layout.alpha->actions().at(2)->setVisible(false);
        ASSERT_TRUE(SaveToolbarLayout(file, &layout.dock));
    }
    const QByteArray text = readBytes(file);
    EXPECT_TRUE(text.startsWith("[TB_TBAlpha]"));
    EXPECT_LT(text.indexOf("[TB_TBBeta]"), text.indexOf("[TB_TBGamma]"));
    EXPECT_TRUE(text.contains("TB_Visible=0"));
    EXPECT_TRUE(text.contains("Item_pbTwo_Visible=0"));
    // A separator and items without a name share one key.
    EXPECT_TRUE(text.contains("Item__Visible=1"));

    SmallDock restored;
    LoadToolbarLayout(file, &restored.dock);
    EXPECT_TRUE(restored.alpha->isHidden());
    EXPECT_FALSE(restored.alpha->actions().at(2)->isVisible());
    EXPECT_TRUE(restored.alpha->actions().at(0)->isVisible());
    // Gamma moved in front of Beta in row 1; the rows are packed.
    EXPECT_EQ(place(restored.alpha), "0:0");
    EXPECT_EQ(place(restored.gamma), "1:0");
    EXPECT_EQ(ToolbarDockRow(restored.beta), 1);
    EXPECT_GT(ToolbarDockPos(restored.beta), 0);
}

TEST(ToolbarLayout, AMissingOrDamagedFileLeavesTheDesignLayoutPacked)
{
    QTemporaryDir folder;
    SmallDock design;
    LoadToolbarLayout(folder.path() + "/missing.ini", &design.dock);
    EXPECT_EQ(place(design.alpha), "0:0");
    EXPECT_EQ(ToolbarDockRow(design.beta), 1);
    EXPECT_EQ(ToolbarDockPos(design.beta), 0);
    EXPECT_EQ(ToolbarDockPos(design.gamma), design.alpha->sizeHint().width());

    const QString file = folder.path() + "/toolbar.ini";
    ASSERT_TRUE(writeBytes(file, "garbage without a section\r\n"
                                 "[TB_TBBeta]\r\nTB_DockRow=many\r\nTB_Visible=maybe\r\nItem_pbThree_Visible=0\r\n"
                                 "[TB_TBAlpha]\r\nTB_DockRow=7\r\nTB_DockPos=-40\r\n"
                                 "[TB_TBGone]\r\nTB_Visible=0\r\n\x01\x02\xff\r\n"));
    SmallDock damaged;
    LoadToolbarLayout(file, &damaged.dock);
    EXPECT_FALSE(damaged.beta->isHidden());
    EXPECT_FALSE(damaged.beta->actions().at(0)->isVisible());
    // Row 7 is the last row; rows are numbered afresh.
    EXPECT_EQ(ToolbarDockRow(damaged.gamma), 0);
    EXPECT_EQ(ToolbarDockRow(damaged.beta), 1);
    EXPECT_EQ(place(damaged.alpha), "2:0");

    // The section of a toolbar that no longer exists goes at the next save.
    ASSERT_TRUE(SaveToolbarLayout(file, &damaged.dock));
    EXPECT_FALSE(readBytes(file).contains("TB_TBGone"));
    EXPECT_FALSE(readBytes(file).contains("garbage"));
}

TEST(ToolbarLayout, LockingPacksTheRowsAndStopsDraggingUnlockingMovesNothing)
{
    SmallDock layout;
    layout.dock.resize(800, 80);
    layout.dock.show();
    // The user leaves a gap before Gamma and drags Beta into the first row.
    layout.dock.insertToolBarBreak(layout.gamma);
    layout.dock.addToolBar(Qt::TopToolBarArea, layout.beta);
    layout.dock.SyncFromLayout();
    EXPECT_EQ(ToolbarDockRow(layout.alpha), 0);
    EXPECT_EQ(ToolbarDockRow(layout.gamma), 1);
    EXPECT_EQ(ToolbarDockRow(layout.beta), 1);
    EXPECT_LT(ToolbarDockPos(layout.gamma), ToolbarDockPos(layout.beta));

    SetToolbarDockPos(layout.beta, ToolbarDockPos(layout.beta) + 200);
    LockToolbars(&layout.dock, true);
    EXPECT_FALSE(layout.dock.AllowDrag());
    for (QToolBar* toolbar : layout.dock.Toolbars())
        EXPECT_FALSE(toolbar->isMovable());
    EXPECT_EQ(ToolbarDockPos(layout.beta), layout.gamma->sizeHint().width());

    const QString before = place(layout.alpha) + place(layout.beta) + place(layout.gamma);
    LockToolbars(&layout.dock, false);
    EXPECT_TRUE(layout.dock.AllowDrag());
    EXPECT_TRUE(layout.alpha->isMovable());
    EXPECT_EQ(place(layout.alpha) + place(layout.beta) + place(layout.gamma), before);
}

TEST(ToolbarLayout, AHiddenToolbarKeepsItsPlaceInFrontOfItsNeighbour)
{
    // Gamma stands in front of Alpha in the first row, though it comes
    // later in the dock's order; it is hidden, the row is packed by the
    // lock and saved, and shown again it is still in front.
    QTemporaryDir folder;
    const QString file = folder.path() + "/toolbar.ini";
    const auto shownInFront = [](SmallDock& layout) {
        layout.gamma->show();
        layout.dock.layout()->activate();
        return layout.gamma->x() < layout.alpha->x() && layout.gamma->y() == layout.alpha->y();
    };
    {
        SmallDock layout;
        SetToolbarDockPos(layout.gamma, -1);
        layout.dock.PlaceToolbars();
        layout.dock.resize(800, 80);
        layout.dock.show();
        layout.gamma->hide();
        LockToolbars(&layout.dock, true);
        EXPECT_TRUE(shownInFront(layout));
        layout.gamma->hide();
        layout.dock.SyncFromLayout();
        ASSERT_TRUE(SaveToolbarLayout(file, &layout.dock));
    }
    SmallDock restored;
    LoadToolbarLayout(file, &restored.dock);
    EXPECT_TRUE(restored.gamma->isHidden());
    restored.dock.resize(800, 80);
    restored.dock.show();
    EXPECT_TRUE(shownInFront(restored));
}

namespace {

// A dock of five toolbars: A, B, C and D in the first row, E in the second.
struct FiveDock
{
    TToolbarDock dock;
    QMap<QString, QToolBar*> bars;

    FiveDock()
    {
        const QList<std::pair<QString, int>> design = {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 1}};
        int position = 0;
        for (const auto& [name, row] : design) {
            auto* toolbar = new QToolBar(&dock);
            toolbar->setObjectName("TB" + name);
            for (int i = 0; i < 3; ++i)
                toolbar->addAction(name + QString::number(i))
                    ->setObjectName("pb" + name + QString::number(i));
            dock.AddToolbar(toolbar, row, position += 100);
            bars.insert(name, toolbar);
        }
        dock.PlaceToolbars();
    }

    void show()
    {
        dock.resize(1200, 200);
        dock.show();
        dock.layout()->activate();
    }

    // The lines on screen, each from its start ("AB|E").
    QString lines()
    {
        dock.layout()->activate();
        QList<QToolBar*> shown;
        for (QToolBar* toolbar : bars)
            if (!toolbar->isHidden())
                shown.append(toolbar);
        std::sort(shown.begin(), shown.end(), [](const QToolBar* a, const QToolBar* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        QString text;
        for (int i = 0; i < shown.size(); ++i) {
            if (i > 0 && shown.at(i)->y() != shown.at(i - 1)->y())
                text += '|';
            text += shown.at(i)->objectName().mid(2);
        }
        return text;
    }
};

} // namespace

TEST(ToolbarLayout, HiddenToolbarsComeBackWhereTheyStoodAfterTheirNeighboursMoved)
{
    // What the user does: hides the toolbar "C" and drags others, each
    // dropped in front of a toolbar or below the last row. The dock takes
    // over each drag, and is saved; shown again after a restart, "C" is where
    // it comes back without the restart.
    using Step = std::function<void(FiveDock&)>;
    const Step hideC = [](FiveDock& layout) { layout.bars["C"]->hide(); };
    const auto dropBefore = [](const char* moved, const char* target) {
        return Step(
            [=](FiveDock& layout) { layout.dock.insertToolBar(layout.bars[target], layout.bars[moved]); });
    };
    const auto dropBelow = [](const char* moved) {
        return Step([=](FiveDock& layout) {
            layout.dock.addToolBarBreak();
            layout.dock.addToolBar(Qt::TopToolBarArea, layout.bars[moved]);
        });
    };
    struct Case
    {
        const char* what;
        QList<Step> steps;
        const char* shownAgain;
    };
    const QList<Case> cases = {
        {"its left neighbour goes behind its right one", {hideC, dropBefore("B", "D")}, "ACBD|E"},
        {"its right neighbour goes to the row's start", {hideC, dropBefore("D", "A")}, "DABC|E"},
        {"another one is dropped in front of its right neighbour", {hideC, dropBefore("A", "D")}, "BCAD|E"},
        {"alone in its row, another one goes below it", {dropBelow("C"), hideC, dropBelow("E")}, "ABD|C|E"},
    };
    QTemporaryDir folder;
    const QString file = folder.path() + "/toolbar.ini";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QString onScreen;
        {
            FiveDock layout;
            layout.show();
            for (const Step& step : test.steps) {
                step(layout);
                layout.dock.SyncFromLayout();
            }
            ASSERT_TRUE(SaveToolbarLayout(file, &layout.dock));
            layout.bars["C"]->show();
            onScreen = layout.lines();
        }
        EXPECT_EQ(onScreen.toStdString(), test.shownAgain);
        FiveDock restored;
        LoadToolbarLayout(file, &restored.dock);
        restored.show();
        EXPECT_TRUE(restored.bars["C"]->isHidden());
        restored.bars["C"]->show();
        EXPECT_EQ(restored.lines().toStdString(), test.shownAgain);
    }
}

TEST(ToolbarCustomize, OnlyWhatWasAppliedStays)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    SmallDock layout;
    {
        TdlgTBCustomize dialog;
        dialog.SetToolbars({layout.alpha, layout.beta});
        dialog.show();
        EXPECT_EQ(dialog.CurrentToolbar, layout.alpha);
        EXPECT_TRUE(dialog.cmbToolbar->isEnabled());
        ASSERT_EQ(dialog.ListView1->count(), 3);
        EXPECT_EQ(dialog.ListView1->item(1)->text(), QString(40, '-'));
        EXPECT_FALSE(dialog.Modified);

        // Hidden and applied, then cancelled: stays hidden.
        dialog.cbShowToolbar->click();
        dialog.ListView1->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(dialog.Modified);
        dialog.pbApply->click();
        EXPECT_FALSE(dialog.Modified);
        EXPECT_TRUE(layout.alpha->isHidden());
        EXPECT_FALSE(layout.alpha->actions().at(2)->isVisible());

        // Another toolbar while changes are pending: the question decides.
        dialog.ListView1->item(0)->setCheckState(Qt::Unchecked);
        dialogs.queueAnswer(IDYES);
        dialog.cmbToolbar->setCurrentIndex(1);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().at(0).text, "Apply changes?");
        EXPECT_FALSE(layout.alpha->actions().at(0)->isVisible());
        EXPECT_EQ(dialog.CurrentToolbar, layout.beta);

        // Hidden without Apply, then cancelled: stays shown.
        dialog.cbShowToolbar->click();
        dialog.CancelBtn->click();
    }
    EXPECT_FALSE(layout.beta->isHidden());

    // OK applies; a single toolbar cannot be chosen or hidden.
    TdlgTBCustomize single;
    single.SetToolbars({layout.gamma});
    single.show();
    EXPECT_FALSE(single.cmbToolbar->isEnabled());
    EXPECT_FALSE(single.cbShowToolbar->isEnabled());
    single.ListView1->item(0)->setCheckState(Qt::Unchecked);
    single.OKBtn->click();
    EXPECT_FALSE(layout.gamma->actions().at(0)->isVisible());
}

namespace {
class ToolbarRestartTest : public MainWindowTest
{
};
} // namespace

TEST_F(ToolbarRestartTest, TheMainWindowsToolbarsComeBackAfterARestart)
{
    {
        auto form = createWindow();
        showAndStart(*form);
        auto* dock = qobject_cast<TToolbarDock*>(form->TBDock1);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(ToolbarDockRow(form->TBStyle), 1);
        EXPECT_EQ(ToolbarDockRow(form->TBTools), 0);
        // Tools moved below, one button hidden, the toolbars locked.
        SetToolbarDockRow(form->TBTools, 1);
        SetToolbarDockPos(form->TBTools, -1);
        dock->PlaceToolbars();
        form->TBEdit->actions().at(0)->setVisible(false);
        form->findChild<QAction*>("mnuOptionToolbarLock")->trigger();
        EXPECT_TRUE(form->mnuLockToolbar->isChecked());
        EXPECT_FALSE(dock->AllowDrag());
        form->mnuExit->trigger();
    }
    EXPECT_TRUE(readBytes(configDir() + "/toolbar.ini").contains("[TB_TBTools]"));

    auto form = createWindow();
    auto* dock = qobject_cast<TToolbarDock*>(form->TBDock1);
    EXPECT_EQ(ToolbarDockRow(form->TBTools), 1);
    EXPECT_EQ(ToolbarDockPos(form->TBTools), 0);
    EXPECT_FALSE(form->TBEdit->actions().at(0)->isVisible());
    EXPECT_FALSE(dock->AllowDrag());
    EXPECT_TRUE(form->mnuLockToolbar->isChecked());
    EXPECT_TRUE(form->findChild<QAction*>("mnuOptionToolbarLock")->isChecked());

    // The lock item of the toolbar popup unlocks.
    form->mnuLockToolbar->trigger();
    EXPECT_TRUE(dock->AllowDrag());
    EXPECT_FALSE(form->findChild<QAction*>("mnuOptionToolbarLock")->isChecked());
}
