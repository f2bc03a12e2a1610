// The command line of the program.
#include <QDir>
#include <gtest/gtest.h>

#include "main.h"

namespace {

TEST(CommandLine, SwitchesIgnoreCaseAndValuesKeepTheirs)
{
    const QString cwd = QDir::currentPath();
    struct Case
    {
        QStringList arguments;
        bool minimize;
        bool uninstall;
        QString note;
        QString noteDir;
    };
    const Case cases[] = {
        {{}, false, false, {}, {}},
        {{"/MiniMize"}, true, false, {}, {}},
        {{"-uninstall"}, false, true, {}, {}},
        {{"/UNINSTALL"}, false, true, {}, {}},
        {{"/Note=/Home/Ann/Notes/Plan B.rvf"}, false, false, "/Home/Ann/Notes/Plan B.rvf", {}},
        {{"/note=\"/Home/Ann/X.rvf\""}, false, false, "/Home/Ann/X.rvf", {}},
        {{"/NOTEDIR=/Data/Notes"}, false, false, {}, "/Data/Notes/"},
        {{"/notedir=\"/Data/My Notes/\""}, false, false, {}, "/Data/My Notes/"},
        // A quoted name without its closing quote, or an empty one, counts
        // as not given.
        {{"/notedir=\"/Data/Notes"}, false, false, {}, {}},
        {{"/notedir=\"\""}, false, false, {}, {}},
        {{"/note="}, false, false, {}, {}},
        // Relative names are taken from the working folder.
        {{"/note=notes/a.rvf"}, false, false, cwd + "/notes/a.rvf", {}},
        // Only whole switches count; a folder named like one is no switch.
        {{"/minimizer", "/tmp/minimize"}, false, false, {}, {}},
        {{"/minimize", "/note=/a.rvf", "/notedir=/n", "/note=/b.rvf"}, true, false, "/a.rvf", "/n/"},
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        arguments.prepend("/opt/Minimize/quorvane"); // the program itself is not looked at
        const TCommandLine line = ParseCommandLine(arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(line.Minimize, c.minimize);
        EXPECT_EQ(line.Uninstall, c.uninstall);
        EXPECT_EQ(line.StartNote, c.note);
        EXPECT_EQ(line.NoteDir, c.noteDir);
    }
}

} // namespace
