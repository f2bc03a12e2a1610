// Menu accelerators: one free letter or digit per item of a level.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "mysptbx.h"

namespace {

QStringList assignAll(const QStringList& captions)
{
    QSet<QChar> used;
    QStringList result;
    for (const QString& caption : captions)
        result << AssignAccelerator(caption, used);
    return result;
}

} // namespace

TEST(MenuAccelerators, EachItemOfALevelGetsTheFirstFreeCharacter)
{
    struct Case
    {
        QStringList captions;
        QStringList expected;
    } cases[] = {
        {{"Open", "Options", "Exit"}, {"&Open", "O&ptions", "&Exit"}},
        {{"Open", "Open"}, {"&Open", "O&pen"}},
        // An old accelerator is replaced; an escaped ampersand and the
        // shortcut text after the TAB are kept.
        {{"Sa&ve && Close\tCtrl+S"}, {"&Save && Close\tCtrl+S"}},
        {{"E&xit", "&Edit"}, {"&Exit", "E&dit"}},
        // Upper and lower case count as one character; digits count.
        {{"Aa", "A1"}, {"&Aa", "A&1"}},
        // Punctuation only: no accelerator, and the old one is gone.
        {{"--&-", "..."}, {"---", "..."}},
        // Nothing left free.
        {{"ab", "ba", "ab"}, {"&ab", "&ba", "ab"}},
        // Letters outside A-Z are not taken.
        {{"\u00c4rger"}, {"\u00c4&rger"}},
        // A TAB with nothing before it.
        {{"\tF4"}, {"\tF4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assignAll(c.captions), c.expected) << c.captions.join('|').toStdString();
}

TEST(MenuAccelerators, MenuBarPassCoversOneSubmenuLevelAndSkipsSeparators)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    QAction* open = file->addAction("Open");
    file->addSeparator();
    QMenu* recent = file->addMenu("Options");
    QAction* deep = recent->addAction("Options");
    QAction* exit = file->addAction("Exit\tAlt+F4");
    QMenu* format = bar.addMenu("Format");

    AssignMenuAccelerators(&bar, false);
    EXPECT_EQ(file->title(), "File");

    AssignMenuAccelerators(&bar, true);
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(format->title(), "F&ormat");
    EXPECT_EQ(open->text(), "&Open");
    EXPECT_EQ(recent->title(), "O&ptions");
    EXPECT_EQ(exit->text(), "&Exit\tAlt+F4");
    // Two levels down nothing changes.
    EXPECT_EQ(deep->text(), "Options");

    // A second run gives the same captions.
    AssignMenuAccelerators(&bar, true);
    EXPECT_EQ(recent->title(), "O&ptions");

    QMenu popup;
    QAction* cut = popup.addAction("Cut");
    QAction* copy = popup.addAction("Copy");
    AssignSubmenuAccelerators(&popup, false);
    EXPECT_EQ(copy->text(), "Copy");
    AssignSubmenuAccelerators(&popup, true);
    EXPECT_EQ(cut->text(), "&Cut");
    EXPECT_EQ(copy->text(), "C&opy");
}
