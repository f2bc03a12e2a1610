// Tab-group files with names beyond ASCII, the named groups of the groups
// page and the clip list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QScopeGuard>

#include <sys/stat.h>

#include "mytranstext.h"
#include "tray_support.h"

namespace {

using traytest::rvf;

class TabGroupTest : public traytest::WindowTest
{
protected:
    QStringList noteFiles() const override
    {
        return {QStringLiteral("Grüße/Ärger.rvf"), QStringLiteral("日本語 メモ.rvf"), QStringLiteral("Beta.rvf"),
                QStringLiteral("Gone.rvf")};
    }
    QString umlaut = env.notes(QStringLiteral("Grüße/Ärger.rvf"));
    QString japanese = env.notes(QStringLiteral("日本語 メモ.rvf"));
    QString beta = env.notes(QStringLiteral("Beta.rvf"));
    QString gone = env.notes(QStringLiteral("Gone.rvf"));

    QStringList groupRows() const
    {
        QStringList rows;
        for (int row = 0; row < window->ListViewGroup->count(); ++row)
            rows.append(window->ListViewGroup->item(row)->text());
        return rows;
    }
    void selectGroup(const QString& name)
    {
        const QList<QListWidgetItem*> found = window->ListViewGroup->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        window->ListViewGroup->setCurrentItem(found.first());
    }
    QString group(const QString& name) const { return window->TabGroupFile(name); }
    QStringList trash() const { return QDir(AAA.TrashDir).entryList(QDir::Files, QDir::Name); }
    // Back to one tab with a closed note.
    void closeTabs()
    {
        window->CloseAllTabs();
        window->ClearCurrentTab();
        ASSERT_EQ(tabFiles(), QStringList{QString()});
    }
};

TEST_F(TabGroupTest, GroupFileKeepsNamesBeyondAsciiAndSkipsWhatIsGoneOrEncrypted)
{
    window->OpenNote(umlaut, false);
    window->OpenNote(japanese, true);
    window->SetTabLocked(window->TabSheet(1), true);
    window->OpenNote(gone, true);
    window->OpenNote(beta, true);
    // Beta stands for an open encrypted note, and it is the active tab.
    current()->Password = QStringLiteral("pw");
    const QString file = group(QStringLiteral("Reise über Ostern"));
    QDir().mkpath(window->TabGroupFolder());
    ASSERT_TRUE(window->SaveTabGroup(file));

    // UTF-8 without byte-order mark, CR LF; no "Selected" line while the
    // encrypted note is active, and the encrypted note is not named.
    const QByteArray expected = (QStringLiteral("File=") + PathToPortable(umlaut) + "\r\nFile="
                                 + PathToPortable(japanese) + "\r\nLocked=1\r\nFile=" + PathToPortable(gone) + "\r\n")
                                    .toUtf8();
    EXPECT_EQ(testsupport::readBytes(file), expected);

    current()->Password.clear();
    closeTabs();
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(window->OpenTabGroup(file, false));
    EXPECT_EQ(tabFiles(), (QStringList{umlaut, japanese}));
    EXPECT_FALSE(window->IsTabLocked(window->TabSheet(0)));
    EXPECT_TRUE(window->IsTabLocked(window->TabSheet(1)));
    // Without a "Selected" line the tab of the last loaded file is active.
    EXPECT_EQ(window->CurrentNote()->FileName, japanese);

    // Opened again, nothing is loaded twice.
    window->QVPageControl1->setCurrentIndex(0);
    ASSERT_TRUE(window->OpenTabGroup(file, false));
    EXPECT_EQ(tabFiles(), (QStringList{umlaut, japanese}));
}

// A group file that is there but cannot be read opens nothing, and the tabs of
// the run are not saved in its place.
TEST_F(TabGroupTest, AGroupFileThatCannotBeReadIsNotSavedOver)
{
    SetFileRetryWaitPercent(0);
    const auto waits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
    QDir().mkpath(window->TabGroupFolder());
    const QString pipe = group(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = group(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    window->OpenNote(beta, false);
    for (const QString& file : {pipe, folder}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(window->OpenTabGroup(file, true));
        EXPECT_EQ(tabFiles(), QStringList{beta});
        EXPECT_FALSE(window->SaveTabGroup(file));
    }
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(TabGroupTest, TheLockOfANoteThatIsGoneLocksNoOtherTab)
{
    // The second note was locked when the group was saved and is gone now;
    // an empty file line is skipped the same way.
    const QString file = group(QStringLiteral("Locked and gone"));
    QDir().mkpath(window->TabGroupFolder());
    ASSERT_TRUE(testsupport::writeBytes(
        file, (QStringLiteral("File=") + PathToPortable(umlaut) + "\r\nFile=" + PathToPortable(gone) +
               "\r\nLocked=1\r\nFile=" + PathToPortable(beta) + "\r\nFile=\r\nLocked=1\r\n")
                  .toUtf8()));
    ASSERT_TRUE(QFile::remove(gone));
    closeTabs();
    ASSERT_TRUE(window->OpenTabGroup(file, false));
    EXPECT_EQ(tabFiles(), (QStringList{umlaut, beta}));
    EXPECT_FALSE(window->IsTabLocked(window->TabSheet(0)));
    EXPECT_FALSE(window->IsTabLocked(window->TabSheet(1)));
}

TEST_F(TabGroupTest, NamedGroupsAreSavedListedOpenedRenamedAndDeleted)
{
    window->OpenNote(umlaut, false);
    window->OpenNote(japanese, true);

    // Saved and listed; a taken name is refused and the group stays as it is.
    const QString name = QStringLiteral("Wochenplan ü");
    ASSERT_TRUE(window->SaveNamedTabGroup(name));
    const QByteArray saved = testsupport::readBytes(group(name));
    window->OpenNote(beta, true);
    EXPECT_FALSE(window->SaveNamedTabGroup(name));
    EXPECT_EQ(env.messageTexts().last(), GetText(2331));
    EXPECT_EQ(testsupport::readBytes(group(name)), saved);

    // A name that would leave the groups folder is refused.
    EXPECT_FALSE(window->SaveNamedTabGroup(QStringLiteral("../outside")));
    EXPECT_EQ(env.messageTexts().last(), GetText(1005));
    EXPECT_FALSE(QFileInfo::exists(AAA.ConfigDir + QStringLiteral("/outside.grp")));

    // Other groups: any letter case of the extension counts, other files not.
    env.write(window->TabGroupFolder() + QStringLiteral("/Alt.GRP"), "File=\r\n");
    env.write(window->TabGroupFolder() + QStringLiteral("/a[b].grp"), "File=\r\n");
    env.write(window->TabGroupFolder() + QStringLiteral("/ab.grp"), "File=\r\n");
    env.write(window->TabGroupFolder() + QStringLiteral("/notes.txt"), "File=\r\n");
    window->FillGroupList();
    EXPECT_EQ(groupRows(), (QStringList{"a[b]", "ab", "Alt", name}));

    // Opened into new tabs: the tabs that show its notes already are used.
    closeTabs();
    selectGroup(name);
    window->pbGroupOpenClick();
    EXPECT_EQ(tabFiles(), (QStringList{QString(), umlaut, japanese}));

    // Renamed: not to another letter case of the same name, not over
    // another group; the backups keep their names.
    env.write(group(name) + QStringLiteral("_bak"), "old");
    EXPECT_FALSE(window->RenameNamedTabGroup(name, QStringLiteral("WOCHENPLAN Ü")));
    EXPECT_TRUE(QFileInfo::exists(group(name)));
    EXPECT_FALSE(window->RenameNamedTabGroup(name, QStringLiteral("ab")));
    EXPECT_EQ(env.messageTexts().last(), GetText(2331));
    ASSERT_TRUE(window->RenameNamedTabGroup(name, QStringLiteral("Sommer")));
    EXPECT_EQ(testsupport::readBytes(group(QStringLiteral("Sommer"))), saved);
    EXPECT_TRUE(QFileInfo::exists(group(name) + QStringLiteral("_bak")));
    EXPECT_EQ(groupRows(), (QStringList{"a[b]", "ab", "Alt", "Sommer"}));

    // Deleted after the question: only Yes counts; the group goes into the
    // trash, its backups go for good, and a name with wildcard characters
    // takes no other group along.
    env.write(group(QStringLiteral("a[b]")) + QStringLiteral("_bak2"), "old");
    selectGroup(QStringLiteral("a[b]"));
    env.dialogs.queueAnswer(IDNO);
    window->pbGroupDeleteClick();
    EXPECT_TRUE(QFileInfo::exists(group(QStringLiteral("a[b]"))));
    env.dialogs.queueAnswer(IDYES);
    window->pbGroupDeleteClick();
    EXPECT_EQ(env.dialogs.messages().last().text, GetText(2332) + QStringLiteral("\r\na[b]"));
    EXPECT_FALSE(QFileInfo::exists(group(QStringLiteral("a[b]"))));
    EXPECT_FALSE(QFileInfo::exists(group(QStringLiteral("a[b]")) + QStringLiteral("_bak2")));
    EXPECT_EQ(trash(), QStringList{"a[b].grp"});
    EXPECT_EQ(groupRows(), (QStringList{"ab", "Alt", "Sommer"}));
}

// A group file copied from a system that does not tell capitals apart
// ("Arbeit.GRP") is listed as "Arbeit": the group commands work on that file.
TEST_F(TabGroupTest, AGroupWhoseExtensionIsInCapitalsIsOpenedRenamedAndDeleted)
{
    QDir().mkpath(window->TabGroupFolder());
    const QString folder = window->TabGroupFolder() + QStringLiteral("/");
    env.write(folder + QStringLiteral("Arbeit.GRP"), (QStringLiteral("File=") + PathToPortable(beta) +
                                                      "\r\nLocked=1\r\nFile=" + PathToPortable(umlaut) +
                                                      "\r\nSelected=" + PathToPortable(beta) + "\r\n")
                                                         .toUtf8());
    env.write(folder + QStringLiteral("Alt.Grp"),
              (QStringLiteral("File=") + PathToPortable(japanese)).toUtf8());
    env.write(folder + QStringLiteral("Alt.Grp_bak"), "old");
    window->FillGroupList();
    ASSERT_EQ(groupRows(), (QStringList{"Alt", "Arbeit"}));

    // Opened, with its lock and its selected note.
    closeTabs();
    selectGroup(QStringLiteral("Arbeit"));
    window->pbGroupOpenClick();
    EXPECT_EQ(tabFiles(), (QStringList{QString(), beta, umlaut}));
    EXPECT_TRUE(window->IsTabLocked(window->TabSheet(1)));
    EXPECT_EQ(window->CurrentNote()->FileName, beta);
    EXPECT_EQ(groupRows(), (QStringList{"Alt", "Arbeit"}));

    // Its name is taken.
    EXPECT_FALSE(window->SaveNamedTabGroup(QStringLiteral("Arbeit")));
    EXPECT_EQ(env.messageTexts().last(), GetText(2331));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Arbeit.grp")));
    EXPECT_FALSE(window->RenameNamedTabGroup(QStringLiteral("Alt"), QStringLiteral("Arbeit")));
    EXPECT_EQ(env.messageTexts().last(), GetText(2331));

    // Renamed, the group keeps what it holds.
    const QByteArray held = testsupport::readBytes(folder + QStringLiteral("Arbeit.GRP"));
    ASSERT_TRUE(window->RenameNamedTabGroup(QStringLiteral("Arbeit"), QStringLiteral("Büro")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Arbeit.GRP")));
    EXPECT_EQ(testsupport::readBytes(group(QStringLiteral("Büro"))), held);
    EXPECT_EQ(groupRows(), (QStringList{"Alt", "Büro"}));

    // Deleted: into the trash, its backup gone.
    selectGroup(QStringLiteral("Alt"));
    env.dialogs.queueAnswer(IDYES);
    window->pbGroupDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Alt.Grp")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Alt.Grp_bak")));
    EXPECT_EQ(trash(), QStringList{"Alt.Grp"});
    EXPECT_EQ(groupRows(), QStringList{"Büro"});
}

TEST_F(TabGroupTest, ClipListShowsFoldersBeforeClipsAndLevelUpBelowTheClipsFolder)
{
    const QString clips = AAA.ClipsDir;
    for (const char* file : {"zeta.rvf", "Birne.RVF", "apfel.rvf", "readme.txt", "zeta/inner.rvf", "Briefe/x.rvf",
                             "archiv/y.rvf", "Grüße/z.rvf"})
        env.write(clips + QLatin1Char('/') + QString::fromUtf8(file), rvf(QStringLiteral("clip")));
    // A link to a folder outside the clips folder is not shown.
    ASSERT_TRUE(QFile::link(env.notes(), clips + QStringLiteral("/link")));

    const auto rows = [this] {
        QStringList shown;
        for (int row = 0; row < window->ListViewClip->count(); ++row) {
            const QListWidgetItem* item = window->ListViewClip->item(row);
            shown.append(item->data(ClipKindRole).toString() + QLatin1Char(':') + item->text());
        }
        return shown;
    };
    window->FillClipList(clips);
    EXPECT_EQ(window->FClipFolder, clips);
    EXPECT_EQ(rows(), (QStringList{"folder:archiv", "folder:Briefe", "folder:Grüße", "folder:zeta", "clip:apfel",
                                   "clip:Birne", "clip:zeta"}));

    window->FillClipList(clips + QStringLiteral("/zeta"));
    EXPECT_EQ(rows(), (QStringList{"level_up:..", "clip:inner"}));
    // The clips folder written with a trailing "/" is still the top.
    window->FillClipList(clips + QLatin1Char('/'));
    EXPECT_FALSE(rows().contains(QStringLiteral("level_up:..")));
}

} // namespace

namespace {

TEST_F(TabGroupTest, AGroupLargerThanTheTabRowStopsAtTheFirstRefusedTabAndKeepsTheLockedTab)
{
    // A group of 40 notes, written by hand with a byte-order mark, blank
    // lines, a note named twice and lines ending in CR LF or LF alone,
    // opened while the active tab is locked on another note.
    QString text = QStringLiteral("\uFEFF\r\n");
    QStringList notes;
    for (int i = 0; i < 40; ++i) {
        notes.append(env.notes(QStringLiteral("Many/Note %1.rvf").arg(i)));
        env.write(notes.last(), rvf(QStringLiteral("note %1").arg(i)));
        text += QStringLiteral("File=") + PathToPortable(notes.last()) + (i % 2 ? "\n" : "\r\n\r\n");
        if (i == 1)
            text += QStringLiteral("File=") + PathToPortable(notes.first()) + "\r\n";
    }
    const QString file = group(QStringLiteral("Many"));
    QDir().mkpath(window->TabGroupFolder());
    env.write(file, text.toUtf8());

    window->QVPageControl1->setFixedWidth(500);
    window->FTabRowOverlap = 5;
    QApplication::processEvents();
    window->OpenNote(beta, false);
    window->SetTabLocked(window->TabSheet(0), true);

    ASSERT_TRUE(window->OpenTabGroup(file, true));
    // The row holds ten tabs: the locked one and the first nine notes, in
    // their order and each once; the refusal is told once and nothing more
    // is loaded over a tab that shows a note already.
    QStringList expected{beta};
    expected += notes.mid(0, 9);
    EXPECT_EQ(tabFiles(), expected);
    ASSERT_EQ(env.messageTexts().size(), 1);
    EXPECT_EQ(env.messageTexts().first(), QStringLiteral("Not enough space to insert new tabs"));
    EXPECT_TRUE(window->IsTabLocked(window->TabSheet(0)));
    EXPECT_EQ(window->CurrentNote()->FileName, notes.at(8));
}

} // namespace
