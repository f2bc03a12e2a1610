// A save cut off at any moment: a child process saves a note (through the
// note object), a list file and "quorvane.ini" in a loop and is killed with
// SIGKILL at random moments. After every kill each file holds a whole
// version (the one before the save under way or the one it wrote), never a
// truncated one, and the backup copies are exactly what the rotation rule
// allows at that point of the save.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mynote.h"
#include "myglobal.h"
#include "mytool.h"
#include "noteobject.h"
#include "qvAnsiIniFiles.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvxml.h"
#include "uOrganizerXml.h"
#include "uTodo.h"

namespace {

constexpr char LoopVariable[] = "QV_RELIABILITY_SAVE_LOOP";
constexpr char FirstVersionVariable[] = "QV_RELIABILITY_FIRST_VERSION";

// The text of each version: its number first, then lines whose count
// varies, so saves take different times and a cut-off text never passes
// for a whole one.
QString notePayload(int version)
{
    QStringList lines{QStringLiteral("version %1").arg(version)};
    const int count = (version * 7919) % 1500;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 line %2 of the note, \u00e4\u00f6\u00fc \u20ac").arg(version).arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

QString listPayload(int version)
{
    return QStringLiteral("version %1 ").arg(version) + QString(version * 131 % 4000, QLatin1Char('x'));
}

QString folderOf(const QString& root, const char* name)
{
    return root + QLatin1Char('/') + QLatin1String(name);
}

// ---------------------------------------------------------------------------
// The child: saves until it is killed
// ---------------------------------------------------------------------------

class QuietDialogs : public DialogProvider
{
public:
    int messageBox(const MessageRequest& request) override
    {
        // A save that fails or a question asked would hide a fault: end
        // with an exit code the parent reports.
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(request.text));
        _exit(3);
    }
    QString selectFolder(const FolderRequest&) override { return {}; }
    QString openFile(const OpenFileRequest&) override { return {}; }
    QString saveFile(const SaveFileRequest&) override { return {}; }
    void beep() override {}
};

void say(const QByteArray& line)
{
    // One write per line on a pipe: it reaches the parent even when the
    // process is killed right after it.
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        _exit(5);
}

[[noreturn]] void runSaveLoop(const QString& root, int firstVersion)
{
    static QuietDialogs dialogs;
    DialogProvider::setInstance(&dialogs);
    AAA.NotesDir = folderOf(root, "notes");
    AAA.NotesRootDir = AAA.NotesDir;
    AAA.ConfigDir = folderOf(root, "config");
    AAA.ClipsDir = AAA.ConfigDir + QStringLiteral("/clips");
    AAA.MessageOpenLockedNote = true;
    AAA.StartupComplete = true;
    BakFiles = 3;
    SetFileRetryWaitPercent(0);
    // Two days ahead: every save finds "_bak2" a day old or more, so all
    // three copies move on at each save.
    const QDateTime ahead = QDateTime::currentDateTime().addDays(2);
    qvdt::SetClock([ahead] { return ahead; });

    TNoteTabSheet tab;
    TMyNote note(&tab, NoteKindRichText);
    // The previous child was killed holding the note's lock file: the lock
    // of a dead process is taken over, the note is not read-only.
    if (!note.LoadFromFile(AAA.NotesDir + QStringLiteral("/Diary.rvf")) || note.ReadOnly
        || note.Kind != NoteKindRichText)
        _exit(4);
    TTodoList todo;
    todo.LoadFromFile();
    if (todo.Items().Count() == 0)
        todo.Add();
    const QString iniPath = AAA.ConfigDir + QStringLiteral("/quorvane.ini");

    for (int version = firstVersion;; ++version) {
        say("begin " + QByteArray::number(version));
        qvrichtext::SetPlainText(note.RichEdit->document(), notePayload(version));
        if (!note.Save())
            _exit(6);
        todo.Items()[0]->Subject = listPayload(version);
        if (!todo.SaveToFile())
            _exit(7);
        {
            TAnsiIniFile ini(iniPath);
            ini.WriteInteger("Reliability", "Version", version);
            ini.WriteString("Reliability", "Payload", listPayload(version));
            ini.WriteInteger("Reliability", "End", version);
            if (!ini.UpdateFile())
                _exit(8);
        }
        say("done " + QByteArray::number(version));
    }
}

// Started with the loop variable set, this test program is the child: the
// loop runs inside the program's application object, before any test.
class SaveLoopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QString root = qEnvironmentVariable(LoopVariable);
        if (!root.isEmpty())
            runSaveLoop(root, qEnvironmentVariableIntValue(FirstVersionVariable));
    }
};

[[maybe_unused]] ::testing::Environment* const saveLoopEnvironment
    = ::testing::AddGlobalTestEnvironment(new SaveLoopEnvironment);

// ---------------------------------------------------------------------------
// The parent: what a file holds, and what the rotation rule allows
// ---------------------------------------------------------------------------

constexpr int Absent = -1;
// An empty note file: the state before the first save.
constexpr int EmptyNote = 0;
constexpr int Damaged = -2;

int noteVersion(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Absent;
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return Damaged;
    const QString text = qvrichtext::ToPlainText(doc);
    if (text.isEmpty())
        return EmptyNote;
    bool ok = false;
    const int version = text.section(QStringLiteral("\r\n"), 0, 0).mid(8).toInt(&ok);
    return ok && text == notePayload(version) ? version : Damaged;
}

int listVersion(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Absent;
    qvxml::Document doc;
    if (LoadOrganizerDocument(doc, path) != TOrganizerFileState::Loaded)
        return Damaged;
    QStringList subjects;
    for (const qvxml::Node item : doc.Root().Child("todo").Children())
        subjects << item.ReadString("subject");
    if (subjects.size() != 1)
        return Damaged;
    const QString subject = subjects.front();
    bool ok = false;
    const int version = subject.section(QLatin1Char(' '), 1, 1).toInt(&ok);
    return ok && subject == listPayload(version) ? version : Damaged;
}

int iniVersion(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Absent;
    const TAnsiIniFile ini(path);
    const int version = ini.ReadInteger("Reliability", "Version", Damaged);
    const bool whole = ini.ReadInteger("Reliability", "End", Damaged) == version
        && ini.ReadString("Reliability", "Payload", QString()) == listPayload(version);
    return whole ? version : Damaged;
}

// A file and its three backup copies.
struct Versions
{
    int main = Absent;
    int bak = Absent;
    int bak2 = Absent;
    int bak3 = Absent;
    bool operator==(const Versions&) const = default;
};

std::string describe(const Versions& v)
{
    // Appended piece by piece: GCC 12's optimizer warns falsely about
    // overlapping copies in a chain of string additions.
    std::string text = "(";
    for (const int version : {v.main, v.bak, v.bak2, v.bak3}) {
        if (text.size() > 1)
            text += ", ";
        text += std::to_string(version);
    }
    text += ')';
    return text;
}

std::string describe(const std::vector<Versions>& list)
{
    std::string text;
    for (const Versions& v : list)
        text += describe(v) + " ";
    return text;
}

// Every state a rotation passes through, in order, from the state before
// it; each copy replaces its target in one step. With the clock ahead,
// "_bak2" is always old enough to move on.
std::vector<Versions> rotationSteps(Versions v)
{
    std::vector<Versions> steps;
    if (v.main == Absent)
        return steps;
    if (v.bak != Absent) {
        if (v.bak2 != Absent) {
            v.bak3 = v.bak2;
            steps.push_back(v);
        }
        v.bak2 = v.bak;
        steps.push_back(v);
    }
    v.bak = v.main;
    steps.push_back(v);
    return steps;
}

// A note save rotates first and then writes; a list save writes first and
// then rotates. The first entry is the state before the save, the last the
// state after it.
std::vector<Versions> noteSaveStates(const Versions& before, int version)
{
    std::vector<Versions> states{before};
    for (const Versions& step : rotationSteps(before))
        states.push_back(step);
    Versions written = states.back();
    written.main = version;
    states.push_back(written);
    return states;
}

std::vector<Versions> listSaveStates(const Versions& before, int version)
{
    Versions written = before;
    written.main = version;
    std::vector<Versions> states{before, written};
    for (const Versions& step : rotationSteps(written))
        states.push_back(step);
    return states;
}

template <typename Reader>
Versions readVersions(const QString& path, Reader read)
{
    return {read(path), read(path + QStringLiteral("_bak")), read(path + QStringLiteral("_bak2")),
            read(path + QStringLiteral("_bak3"))};
}

// Copies keep the time of their source: every file holding the same
// version has the same modification time.
bool sameTimeForSameVersion(const QString& path, const Versions& v, std::string* why)
{
    const QString names[4] = {path, path + QStringLiteral("_bak"), path + QStringLiteral("_bak2"),
                              path + QStringLiteral("_bak3")};
    const int versions[4] = {v.main, v.bak, v.bak2, v.bak3};
    std::map<int, std::pair<qint64, qint64>> times;
    for (int i = 0; i < 4; ++i) {
        if (versions[i] < 0)
            continue;
        struct stat st;
        if (::stat(QFile::encodeName(names[i]).constData(), &st) != 0)
            continue;
        const std::pair<qint64, qint64> time{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        const auto [it, inserted] = times.emplace(versions[i], time);
        if (!inserted && it->second != time) {
            *why = names[i].toStdString() + " has another time than the other copies of version "
                + std::to_string(versions[i]);
            return false;
        }
    }
    return true;
}

struct ChildRun
{
    int lastBegun = 0;
    int lastDone = 0;
    int exitCode = 0;
    bool killed = false;
    QString errors;
};

TEST(ReliabilityCrash, SavesKilledAtRandomMomentsLeaveWholeFilesAndRotatedBackups)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString notes = folderOf(root.path(), "notes");
    const QString config = folderOf(root.path(), "config");
    ASSERT_TRUE(QDir().mkpath(notes));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/clips")));
    const QString notePath = notes + QStringLiteral("/Diary.rvf");
    const QString listPath = config + QStringLiteral("/todo.xml");
    const QString iniPath = config + QStringLiteral("/quorvane.ini");
    {
        QFile empty(notePath);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    const quint32 seed = qEnvironmentVariableIsSet("QV_RELIABILITY_SEED")
        ? quint32(qEnvironmentVariableIntValue("QV_RELIABILITY_SEED"))
        : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    Versions note{EmptyNote, Absent, Absent, Absent};
    Versions list;
    int ini = Absent;
    int nextVersion = 1;
    int kills = 0;
    int killedMidSave = 0;
    const int wantedKills = 200;
    QElapsedTimer clock;
    clock.start();

    // The wanted kills in the time, and on until there were enough kills and
    // the backups went round their whole rotation once (a busy machine
    // starts each run more slowly and needs more runs for the rotation).
    const int enoughKills = 50;
    while ((kills < wantedKills && clock.elapsed() < 40000) ||
           ((kills < enoughKills || note.bak3 <= 0) && clock.elapsed() < 150000)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(LoopVariable), root.path());
        environment.insert(QLatin1String(FirstVersionVariable), QString::number(nextVersion));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ReliabilityCrash.*")});
        ASSERT_TRUE(child.waitForStarted(60000));
        // Mostly while saving (timed from the first save on, however slow
        // the start is), sometimes still while starting and loading.
        const bool duringStart = random.bounded(100) < 10;
        // Every tenth run lasts longer, so that some saves finish and the
        // backups rotate however slow a busy machine makes each save.
        const bool longRun = kills % 10 == 9;
        const int delay = int(random.bounded(duringStart ? 80 : (longRun ? 1000 : 60)));
        if (!duringStart) {
            QElapsedTimer waiting;
            waiting.start();
            while (!child.peek(child.bytesAvailable()).contains("begin ") && waiting.elapsed() < 10000)
                child.waitForReadyRead(100);
        }
        QThread::msleep(ulong(delay));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        ChildRun run;
        run.killed = child.exitStatus() == QProcess::CrashExit;
        run.exitCode = child.exitCode();
        run.errors = QString::fromLocal8Bit(child.readAllStandardError());
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("begin "))
                run.lastBegun = line.mid(6).toInt();
            else if (line.startsWith("done "))
                run.lastDone = line.mid(5).toInt();
        }
        ASSERT_TRUE(run.killed) << "the saving child ended by itself with code " << run.exitCode << ": "
                                << run.errors.toStdString();
        ++kills;

        // What the files may hold: the state after the last finished save,
        // and for the save under way any point of it.
        const int inProgress = run.lastBegun > run.lastDone ? run.lastBegun : 0;
        if (inProgress)
            ++killedMidSave;
        for (int version = nextVersion; version <= run.lastDone; ++version) {
            note = noteSaveStates(note, version).back();
            list = listSaveStates(list, version).back();
            ini = version;
        }
        const Versions noteNow = readVersions(notePath, noteVersion);
        const Versions listNow = readVersions(listPath, listVersion);
        const int iniNow = iniVersion(iniPath);
        std::vector<Versions> noteAllowed{note};
        std::vector<Versions> listAllowed{list};
        std::vector<int> iniAllowed{ini};
        if (inProgress) {
            noteAllowed = noteSaveStates(note, inProgress);
            // The list and the settings are saved after the note.
            if (noteNow == noteAllowed.back())
                listAllowed = listSaveStates(list, inProgress);
            if (listNow == listSaveStates(list, inProgress).back())
                iniAllowed = {ini, inProgress};
        }
        const std::string where = "after kill " + std::to_string(kills) + " (" + std::to_string(delay)
            + (duringStart ? " ms from the start" : " ms into the saves") + ", last begun "
            + std::to_string(run.lastBegun) + ", last done " + std::to_string(run.lastDone) + ")";
        ASSERT_NE(std::find(noteAllowed.begin(), noteAllowed.end(), noteNow), noteAllowed.end())
            << where << ": note " << describe(noteNow) << " is none of " << describe(noteAllowed);
        ASSERT_NE(std::find(listAllowed.begin(), listAllowed.end(), listNow), listAllowed.end())
            << where << ": list " << describe(listNow) << " is none of " << describe(listAllowed);
        ASSERT_NE(std::find(iniAllowed.begin(), iniAllowed.end(), iniNow), iniAllowed.end())
            << where << ": quorvane.ini holds " << iniNow;
        if (qEnvironmentVariableIsSet("QV_RELIABILITY_TRACE"))
            std::printf("%s: note %s list %s ini %d\n", where.c_str(), describe(noteNow).c_str(),
                        describe(listNow).c_str(), iniNow);
        std::string why;
        ASSERT_TRUE(sameTimeForSameVersion(notePath, noteNow, &why)) << where << ": " << why;
        ASSERT_TRUE(sameTimeForSameVersion(listPath, listNow, &why)) << where << ": " << why;

        note = noteNow;
        list = listNow;
        ini = iniNow;
        nextVersion = std::max(nextVersion, std::max(run.lastBegun, run.lastDone) + 1);
    }

    // Enough kills landed in the middle of a save to mean something.
    EXPECT_GE(kills, enoughKills) << "only " << kills << " kills in the time";
    EXPECT_GE(killedMidSave, kills / 2) << killedMidSave << " of " << kills << " kills hit a save";
    EXPECT_GT(note.bak3, 0) << "the saves never went round the whole rotation";
    RecordProperty("kills", kills);
    RecordProperty("killedMidSave", killedMidSave);
    std::printf("%d kills, %d of them during a save, last version %d\n", kills, killedMidSave, nextVersion - 1);
}

} // namespace
