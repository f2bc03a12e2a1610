// The main window's wheel routing: the control under the pointer scrolls
// without taking the focus; other unfocused controls ignore the wheel;
// dialogs keep Qt's behaviour.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "QVNextGrid.h"
#include "QVVTree.h"
#include "myMouseWheelHandler.h"

namespace {

// One notch down over the middle of target, delivered to receiver (the
// widget Qt hands the event to, target itself or one of its parents).
void wheel(QWidget* receiver, QWidget* target)
{
    const QPoint local = target->rect().center();
    const QPoint global = target->mapToGlobal(local);
    const QPoint position = receiver->mapFromGlobal(global);
    QWheelEvent event(position, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(receiver, &event);
}

struct MainWindowFixture
{
    MainWindowFixture()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        editor = new QTextEdit;
        editor->setPlainText(QString("line\n").repeated(200));
        grid = new TQVNextGrid;
        grid->AddColumn(nckText, "colA", "A", 80);
        grid->AddRow(200);
        combo = new QComboBox;
        combo->addItems({"one", "two", "three"});
        button = new QPushButton("Button");
        scroll = new QScrollArea;
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        label = new QLabel("Label", tall);
        scroll->setWidget(tall);
        layout->addWidget(editor);
        layout->addWidget(grid);
        layout->addWidget(combo);
        layout->addWidget(button);
        layout->addWidget(scroll);
        window.setCentralWidget(central);
        window.resize(400, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
    }
    TForm window;
    QTextEdit* editor;
    TQVNextGrid* grid;
    QComboBox* combo;
    QPushButton* button;
    QScrollArea* scroll;
    QLabel* label;
};

} // namespace

TEST(MouseWheelRouting, TheGridUnderThePointerScrollsAndTheEditorKeepsTheFocus)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.editor->hasFocus());
    QScrollBar* bar = f.grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    wheel(f.grid->viewport(), f.grid->viewport());
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(f.editor->hasFocus());

    // The focused editor scrolls through Qt's own handling.
    QScrollBar* editorBar = f.editor->verticalScrollBar();
    wheel(f.editor->viewport(), f.editor->viewport());
    EXPECT_GT(editorBar->value(), 0);
}

TEST(MouseWheelRouting, OtherUnfocusedControlsIgnoreTheWheel)
{
    MainWindowFixture f;
    wheel(f.combo, f.combo);
    EXPECT_EQ(f.combo->currentIndex(), 0);
    // Over a label inside a scroll area the wheel does not reach the area,
    // also where the area would get it after the label.
    wheel(f.label, f.label);
    wheel(f.scroll->viewport(), f.label);
    EXPECT_EQ(f.scroll->verticalScrollBar()->value(), 0);
    wheel(f.button, f.button);
    EXPECT_TRUE(f.editor->hasFocus());

    // The focused combo box gets the wheel as usual.
    f.combo->setFocus();
    wheel(f.combo, f.combo);
    EXPECT_EQ(f.combo->currentIndex(), 1);
}

TEST(MouseWheelRouting, DialogsKeepQtsBehaviour)
{
    MainWindowFixture f;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit;
    auto* combo = new QComboBox;
    combo->addItems({"one", "two"});
    layout->addWidget(edit);
    layout->addWidget(combo);
    dialog.show();
    edit->setFocus();
    wheel(combo, combo);
    EXPECT_EQ(combo->currentIndex(), 1);
}

namespace {

// A grid of its own class built on the grid pack, like the spreadsheet.
class DerivedTableView : public QTableView
{
    Q_OBJECT
};

} // namespace

TEST(MouseWheelRouting, RoutedControlsAreThoseOfTheListedClassesExactly)
{
    QWidget window;
    TQVNextGrid grid(&window);
    QTableView table(&window);
    TQVVTree ownTree(&window);
    QTreeView tree(&window);
    QTreeWidget treeWidget(&window);
    QPlainTextEdit memo(&window);
    QSpinBox spin(&window);
    QDoubleSpinBox doubleSpin(&window);
    QSlider slider(&window);
    DerivedTableView derivedTable;
    derivedTable.setParent(&window);
    QListWidget list(&window);
    QTextEdit richText(&window);
    QComboBox combo(&window);
    QFontComboBox fontCombo(&window);
    QCalendarWidget calendar(&window);
    QPushButton button(&window);
    QLabel picture(&window);
    for (QWidget* routed : std::initializer_list<QWidget*>{&grid, &table, &ownTree, &tree, &treeWidget, &memo, &spin,
                                                           &doubleSpin, &slider})
        EXPECT_TRUE(IsWheelRoutedControl(routed)) << routed->metaObject()->className();
    QWidget* calendarView = calendar.findChild<QTableView*>();
    ASSERT_NE(calendarView, nullptr);
    for (QWidget* other : std::initializer_list<QWidget*>{&derivedTable, &list, &richText, &combo, &fontCombo,
                                                          calendarView, &button, &picture, grid.verticalScrollBar()})
        EXPECT_FALSE(IsWheelRoutedControl(other)) << other->metaObject()->className();
    picture.setProperty("qvWheelRouted", true);
    EXPECT_TRUE(IsWheelRoutedControl(&picture));
    ownTree.setProperty("qvWheelRouted", false);
    EXPECT_FALSE(IsWheelRoutedControl(&ownTree));

    // The parts of a control (viewport, header, scroll bar, inner line
    // edit) belong to it.
    EXPECT_EQ(WheelControlOf(grid.viewport()), &grid);
    EXPECT_EQ(WheelControlOf(tree.header()), &tree);
    EXPECT_EQ(WheelControlOf(grid.verticalScrollBar()), &grid);
    EXPECT_EQ(WheelControlOf(spin.findChild<QLineEdit*>()), &spin);
    EXPECT_EQ(WheelControlOf(&button), &button);
    EXPECT_FALSE(ShouldDropMouseWheel(&window, grid.viewport()));
    EXPECT_FALSE(ShouldDropMouseWheel(&window, grid.verticalScrollBar()));
    EXPECT_FALSE(ShouldDropMouseWheel(&window, spin.findChild<QLineEdit*>()));
    EXPECT_TRUE(ShouldDropMouseWheel(&window, derivedTable.viewport()));
    EXPECT_TRUE(ShouldDropMouseWheel(&window, list.viewport()));
    EXPECT_TRUE(ShouldDropMouseWheel(&window, &button));
    EXPECT_FALSE(ShouldDropMouseWheel(&window, nullptr));
}

#include "test_myMouseWheelHandler.moc"
