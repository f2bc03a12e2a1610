#include "myglobal.h"

#include "mytool.h"
#include "mytool_start.h"
#include "qvAnsiIniFiles.h"
#include "uProfiler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <exception>

AAA_STRUCT AAA;

bool Portable = false;
bool DebugMode = false;
int BakFiles = 3;
int DefaultRemindAgainIn = 0;
bool BlindUser = false;
bool AutoSizeMonthYearCalendar = true;
int CalendarWeekStartDay = 0;
QString PlannerPrintTitle;
TProfiler* Profiler = nullptr;
bool ExitOnException = false;

TSpellCheckerSettings SpellCheckerSettings;
QString EditorActionsLanguage;

namespace {

bool unitStarted = false;
QString programFolderOverride;
QString programNameOverride;
std::function<TMyListFont*(bool)> createListFont;
std::function<void(TMyListFont*)> destroyListFont;

const QString dataFolderName = QStringLiteral("QV-Quorvane");

QString withSlash(const QString& folder)
{
    return IncludeTrailingSlash(folder);
}

// Removes one pair of enclosing double or single quotes.
QString removeEnclosingQuotes(const QString& text)
{
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
            return text.mid(1, text.size() - 2);
    }
    return text;
}

QString readVedevore(const QString& key, const QString& defaultValue)
{
    QString value;
    IniReadString(withSlash(AAA.ProgramDir) + QStringLiteral("vedevore.ini"), QStringLiteral("general"), key,
                  defaultValue, value);
    return value;
}

void freeListFonts()
{
    for (TMyListFont** font : {&AAA.NotelistFont, &AAA.SpreadsheetFont, &AAA.ListsFont}) {
        if (*font && destroyListFont)
            destroyListFont(*font);
        *font = nullptr;
    }
}

void createListFonts()
{
    freeListFonts();
    if (!createListFont)
        return;
    AAA.NotelistFont = createListFont(false);
    AAA.SpreadsheetFont = createListFont(true);
    AAA.ListsFont = createListFont(false);
}

// Steps 2 to 6: the program folder and the data folders.
void chooseDataFolders()
{
    AAA.ProgramDir = ExcludeTrailingBackslashes(ProgramFolder());
    if (AAA.ProgramDir.isEmpty())
        AAA.ProgramDir = QStringLiteral("/");

    const QString besideProgram = withSlash(AAA.ProgramDir);
    AAA.ConfigDir = besideProgram + QStringLiteral("config");
    AAA.TrashDir = besideProgram + QStringLiteral("trash");
    AAA.NotesDir = besideProgram + QStringLiteral("notes");
    AAA.TempDir = besideProgram + QStringLiteral("temp");

    DebugMode = readVedevore(QStringLiteral("debug_qv"), QStringLiteral("0")) == QLatin1String("1");
    Portable = readVedevore(QStringLiteral("Portable"), QStringLiteral("0")) == QLatin1String("1");

    if (!Portable) {
        QString customDir = readVedevore(QStringLiteral("CustomDataDir"), QString());
        if (!customDir.isEmpty()) {
            customDir = removeEnclosingQuotes(customDir);
            if (!DirectoryExistsEx(customDir)) {
                ShowInfoMessageSysModal(QStringLiteral("Error: \"CustomDataDir\" not found!\n\n") + customDir);
                HardExit(ExitCodeFatal);
            }
            QString userPart;
            if (readVedevore(QStringLiteral("CustomDataDirAddUser"), QStringLiteral("1")) != QLatin1String("0")) {
                const QString user = CurrentUserName();
                if (!user.isEmpty())
                    userPart = user + QLatin1Char('/');
            }
            const QString base = withSlash(customDir) + userPart + dataFolderName + QLatin1Char('/');
            AAA.ConfigDir = base + QStringLiteral("config");
            AAA.TrashDir = base + QStringLiteral("trash");
            AAA.NotesDir = base + QStringLiteral("notes");
            AAA.TempDir = base + QStringLiteral("temp");
        } else if (readVedevore(QStringLiteral("MultiUser"), QStringLiteral("1")) == QLatin1String("1")) {
            const QString dataFolder = UserDataFolder();
            // The folder is created when missing: a fresh account may not have
            // ~/.local/share yet, and the data must not land beside the program.
            ForceDirectoriesLocked(dataFolder);
            if (dataFolder.size() > 4 && DirectoryExistsEx(dataFolder)) {
                const QString base = withSlash(dataFolder) + QStringLiteral("tulvek/") + dataFolderName + QLatin1Char('/');
                AAA.ConfigDir = base + QStringLiteral("config");
                AAA.TrashDir = base + QStringLiteral("trash");
                AAA.NotesDir = base + QStringLiteral("notes");
                AAA.TempDir = base + QStringLiteral("temp");
            }
        }
    }

    AAA.NotesRootDir = AAA.NotesDir;
    AAA.ClipsDir = withSlash(AAA.ConfigDir) + QStringLiteral("clips");
    AAA.GroupsDir = withSlash(AAA.ConfigDir) + QStringLiteral("groups");
}

void createDataFolders()
{
    for (const QString& folder : {AAA.ConfigDir, AAA.TrashDir, AAA.NotesDir, AAA.ClipsDir, AAA.GroupsDir, AAA.TempDir})
        ForceDirectoriesLocked(folder);
}

void createFonts()
{
    AAA.DefFont = QFont();
    for (AAA_Style& style : AAA.Styles)
        style.Font = QFont();
}

QString showPath(const QString& path)
{
    QString shown = path;
    shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return shown;
}

bool sameBytes(const QString& first, const QString& second)
{
    QByteArray a;
    QByteArray b;
    if (!LoadFileBytes(first, a) || !LoadFileBytes(second, b))
        return false;
    return a == b;
}

// Copies source to target and deletes source only when the copy holds the
// same bytes. An existing target is kept unless replaceTarget; a copy that
// differs is removed again. True when the file now lives at target only.
bool moveVerified(const QString& source, const QString& target, bool replaceTarget)
{
    if (!replaceTarget && QFileInfo::exists(target))
        return false;
    if (!ForceDirectoriesLocked(QFileInfo(target).absolutePath()))
        return false;
    if (!CopyFileLocked(source, target))
        return false;
    if (!sameBytes(source, target)) {
        DeleteFileLocked(target);
        return false;
    }
    return DeleteFileLocked(source);
}

QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Every file below folder whose name ends with suffix (letter case ignored),
// without following links and without entering the skipped folders.
void collectFiles(const QString& folder, const QString& suffix, const QStringList& skipFolders, QStringList& files)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!skipFolders.contains(cleanFolder(entry.absoluteFilePath())))
                collectFiles(entry.absoluteFilePath(), suffix, skipFolders, files);
        } else if (entry.fileName().endsWith(suffix, Qt::CaseInsensitive)) {
            files.append(entry.absoluteFilePath());
        }
    }
}

// The move itself (step 2 of MoveOldDataFiles). Returns the files that could
// not be moved; they stay in the program folder.
QStringList moveOldFiles(const QString& testFile)
{
    const QString programDir = withSlash(AAA.ProgramDir);
    QStringList leftBehind;

    SetBusyCursor(1);
    DeleteFileLocked(ProgramSiblingFile(QStringLiteral(".idx")));

    // The notes, with the folders below the program folder kept; the data
    // folders themselves are never walked (they may lie inside the program
    // folder).
    ForceDirectoriesLocked(AAA.NotesDir);
    const QStringList skipFolders = {cleanFolder(AAA.NotesDir), cleanFolder(AAA.ConfigDir),
                                     cleanFolder(AAA.TrashDir), cleanFolder(AAA.TempDir)};
    const QDir programFolder(AAA.ProgramDir);
    for (const QString& suffix : {QStringLiteral(".rtf"), QStringLiteral(".rtf_bak"), QStringLiteral(".rtf_bak2"),
                                  QStringLiteral(".rtf_bak3")}) {
        QStringList files;
        collectFiles(AAA.ProgramDir, suffix, skipFolders, files);
        for (const QString& file : files) {
            const QString target = withSlash(AAA.NotesDir) + programFolder.relativeFilePath(file);
            if (!moveVerified(file, target, false))
                leftBehind.append(file);
        }
    }

    // The lists and the tool list with their backup copies.
    ForceDirectoriesLocked(AAA.ConfigDir);
    const QString configDir = withSlash(AAA.ConfigDir);
    for (const QString& name : {QStringLiteral("quorvane.clo"), QStringLiteral("quorvane.adr"),
                                QStringLiteral("quorvane.tool")}) {
        for (const QString& suffix : {QString(), QStringLiteral("_bak"), QStringLiteral("_bak2"),
                                      QStringLiteral("_bak3")}) {
            const QString source = programDir + name + suffix;
            if (FileExistsEx(source) && !moveVerified(source, configDir + name + suffix, true))
                leftBehind.append(source);
        }
    }
    const QString oldIni = programDir + QStringLiteral("quorvane.ini");
    const bool iniCopied = CopyFileLocked(oldIni, configDir + QStringLiteral("quorvane.ini"))
        && sameBytes(oldIni, configDir + QStringLiteral("quorvane.ini"));

    DeleteFileLocked(testFile);
    DeleteFilesByMask(AAA.ProgramDir, QStringLiteral("*.lng"));
    for (const QString& suffix : {QStringLiteral("_bak"), QStringLiteral("_bak2"), QStringLiteral("_bak3")})
        DeleteFileLocked(oldIni + suffix);
    if (iniCopied)
        DeleteFileLocked(oldIni);
    else
        leftBehind.append(oldIni);
    return leftBehind;
}

struct LanguageName
{
    const char* file;
    const char* language;
};

} // namespace

QString ProgramFolder()
{
    if (!programFolderOverride.isEmpty())
        return programFolderOverride;
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QDir dir(exeDir);
    if (dir.exists(QStringLiteral("lang")) && dir.exists(QStringLiteral("templates")))
        return exeDir;
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/quorvane"));
    if (QFileInfo(shared).isDir())
        return shared;
    return exeDir;
}

QString ProgramSiblingFile(const QString& extension)
{
    QString name = programNameOverride;
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString folder = AAA.ProgramDir.isEmpty() ? ProgramFolder() : AAA.ProgramDir;
    return withSlash(folder) + name + extension;
}

QString UserDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString CurrentUserName()
{
    return qEnvironmentVariable("USER");
}

void SetProgramFolderOverride(const QString& folder, const QString& programName)
{
    programFolderOverride = folder;
    programNameOverride = programName;
}

void SetListFontFactory(std::function<TMyListFont*(bool isSpreadsheet)> create,
                        std::function<void(TMyListFont*)> destroy)
{
    createListFont = std::move(create);
    destroyListFont = std::move(destroy);
}

void InitGlobals()
{
    try {
        // 1. A clean record.
        freeListFonts();
        AAA = AAA_STRUCT{};
        createListFonts();
        // 2.-6. Where the data lives.
        chooseDataFolders();
        // 7. The folders; a failure shows later, where a file is written.
        createDataFolders();
        // 8. The fonts.
        createFonts();
        // 9. First start of this installation.
        AAA.FirstStart = !FileExistsEx(withSlash(AAA.ConfigDir) + QStringLiteral("quorvane.ini"))
            && !FileExistsEx(withSlash(AAA.ProgramDir) + QStringLiteral("quorvane.ini"));
        // 10. Data of an old installation (handles its own errors).
        MoveOldDataFiles();
        // 11. Defaults that hold before the settings file is read.
        AAA.Language = QStringLiteral("english.lng");
        AAA.NoDeleteQuestion = false;
        AAA.Tray = true;
        AAA.MinimizeOnClose = true;
        AAA.TrayOnMinimize = false;
        AAA.AlwaysOpenNotesInNewTabs = false;
        AAA.DateFormat = QStringLiteral("yyyy-mm-dd");
        AAA.TimeFormat = QStringLiteral("hh:mm");
        AAA.UserdefText1.clear();
        AAA.UserdefText2.clear();
        AAA.UserdefText3.clear();
        AAA.UserdefText4.clear();
        AAA.UserdefText5.clear();
        AAA.DefaultBackupDir.clear();
        AAA.StartupComplete = false;
    } catch (const HardExitRequest&) {
        throw;
    } catch (...) {
        HardExit(ExitCodeFatal);
    }
    // 12. The expert settings.
    ReadTweakSettings();
}

void ReadTweakSettings()
{
    const TAnsiIniFile ini(withSlash(AAA.ConfigDir) + QStringLiteral("tweak.ini"));
    BakFiles = EnsureRange(StrToIntDefEx(ini.ReadString("Note", "BakFiles", QStringLiteral("3")), 3), 0, 3);
    DefaultRemindAgainIn = StrToIntDefEx(ini.ReadString("Misc", "DefaultRemindAgainIn", QStringLiteral("0")), 0);
    BlindUser = ini.ReadString("Misc", "BlindUser", QStringLiteral("0")) == QLatin1String("1");
    AutoSizeMonthYearCalendar = ini.ReadBool("Misc", "AutoSizeMonthYearCalendar", true);
    CalendarWeekStartDay = ini.ReadInteger("Misc", "CalendarWeekStartDay", 0);
}

void MoveOldDataFiles()
{
    const QString programDir = withSlash(AAA.ProgramDir);
    if (!FileExistsEx(programDir + QStringLiteral("quorvane.clo"))
        && !FileExistsEx(programDir + QStringLiteral("quorvane.ini")))
        return;

    try {
        const QString configDir = withSlash(AAA.ConfigDir);
        const QString testFile = ProgramSiblingFile(QStringLiteral(".tmp"));
        const bool configEmpty = !FileExistsEx(configDir + QStringLiteral("quorvane.clo"))
            && !FileExistsEx(configDir + QStringLiteral("quorvane.ini"));
        if (configEmpty && SaveTextFile(testFile, QStringLiteral("dummy"), false)) {
            ShowInfoMessageSysModal(QStringLiteral("Notes will be moved to: \n") + showPath(AAA.NotesDir)
                                    + QStringLiteral("\n\nConfiguration files will be moved to: \n")
                                    + showPath(AAA.ConfigDir)
                                    + QStringLiteral("\n\n----------\n\nThis operation can take a few minutes.\n"
                                                     "You will not see a dialog during this operation, please "
                                                     "wait until a MessageBox appears!\nPress OK to continue..."));
            const QStringList leftBehind = moveOldFiles(testFile);
            QString done = QStringLiteral("Done. Press OK to start QV-Quorvane...");
            if (!leftBehind.isEmpty())
                done += QStringLiteral("\n\nThese files could not be moved and were left where they were:\n")
                    + leftBehind.join(QLatin1Char('\n'));
            ShowInfoMessageSysModal(done);
            SetBusyCursor(0);
            return;
        }
        ShowInfoMessageSysModal(QStringLiteral("ERROR\n\nCannot move notes to: \n") + showPath(AAA.NotesDir)
                                + QStringLiteral("\n\nCannot move configuration files to: \n")
                                + showPath(AAA.ConfigDir)
                                + QStringLiteral("\n\nPlease move notes and configuration files manually to these "
                                                 "locations, then restart QV-Quorvane"));
    } catch (const HardExitRequest&) {
        throw;
    } catch (...) {
        ShowInfoMessage(QStringLiteral("Error converting files!"));
    }
    HardExit(ExitCodeFatal);
}

void FreeGlobals()
{
    try {
        AAA.DefFont = QFont();
        for (AAA_Style& style : AAA.Styles)
            style.Font = QFont();
        freeListFonts();
    } catch (...) {
    }
}

QString EnglishOrGerman(const QString& english, const QString& german)
{
    return AAA.Language == QLatin1String("german.lng") ? german : english;
}

void ProfileStart(const QString& timerName)
{
    if (DebugMode && Profiler)
        Profiler->GetTimerByName(timerName)->Start();
}

void ProfileStop(const QString& timerName)
{
    if (DebugMode && Profiler)
        Profiler->GetTimerByName(timerName)->Stop();
}

QString SpellCheckerLanguageFor(const QString& languageFile)
{
    static const LanguageName names[] = {
        {"german.lng", "German"},         {"swedish.lng", "Swedish"},
        {"portuguese-br.lng", "Brazilian Portuguese"}, {"spanish.lng", "Spanish"},
        {"russian.lng", "Russian"},       {"czech.lng", "Czech"},
        {"dutch.lng", "Dutch"},           {"danish.lng", "Danish"},
        {"norway.lng", "Norwegian (Bokm\xC3\xA5l)"}, {"french.lng", "French"},
        {"italian.lng", "Italian"},       {"estonian.lng", "Estonian"},
        {"catalan.lng", "Catalan"},
    };
    const QString lower = languageFile.toLower();
    for (const LanguageName& name : names)
        if (lower == QLatin1String(name.file))
            return QString::fromUtf8(name.language);
    if (lower.contains(QStringLiteral("polish")))
        return QStringLiteral("Polish");
    return QStringLiteral("English");
}

void SetupSpellChecker()
{
    TSpellCheckerSettings settings;
    settings.ConfigId = QStringLiteral("CustomSpell");
    settings.DictionaryFolders = {AAA.ConfigDir, withSlash(AAA.ProgramDir) + QStringLiteral("dict"),
                                  QStringLiteral("/usr/share/hunspell")};
    settings.ConfigFileName = withSlash(AAA.ConfigDir) + QStringLiteral("CustomSpell.cfg");
    settings.UserDictionary = withSlash(AAA.ConfigDir) + QStringLiteral("CustomSpell.dic");
    settings.MainDictionary = QStringLiteral("en_US");
    settings.InterfaceLanguage = SpellCheckerLanguageFor(AAA.Language);
    SpellCheckerSettings = settings;
}

QString EditorActionsLanguageFor(const QString& languageFile)
{
    static const LanguageName names[] = {
        {"chinesebig5.lng", "Chinese (Big5)"}, {"chinesegb.lng", "Chinese (Simplified)"},
        {"czech.lng", "Czech"},                {"german.lng", "German"},
        {"dutch.lng", "Dutch (NL)"},           {"spanish.lng", "Spanish"},
        {"french.lng", "French"},              {"hungarian.lng", "Hungarian"},
        {"italian.lng", "Italian"},            {"lithuanian.lng", "Lithuanian"},
        {"norwegian.lng", "Norsk (Bokm\xC3\xA5l)"}, {"polish.lng", "Polish"},
        {"polish2.lng", "Polish"},             {"portuguese-br.lng", "Portuguese (Brazilian)"},
        {"romanian.lng", "Romanian"},          {"russian.lng", "Russian"},
        {"slovak.lng", "Slovak"},              {"swedish.lng", "Svenska"},
        {"turkish.lng", "Turkish"},            {"ukrainian.lng", "Ukrainian"},
        {"belrussian.lng", "Byelorussian"},    {"farsi.lng", "Farsi"},
    };
    const QString lower = languageFile.toLower();
    for (const LanguageName& name : names)
        if (lower == QLatin1String(name.file))
            return QString::fromUtf8(name.language);
    return QStringLiteral("English (US)");
}

void SetEditorActionsLanguage()
{
    EditorActionsLanguage = EditorActionsLanguageFor(AAA.Language);
}

void InitMyGlobal()
{
    if (unitStarted)
        return;
    unitStarted = true;
    DebugMode = false;
    ExitOnException = false;
    delete Profiler;
    Profiler = new TProfiler;
}

void DoneMyGlobal()
{
    if (!unitStarted)
        return;
    unitStarted = false;
    if (DebugMode && Profiler) {
        QString report;
        for (int i = 0; i < Profiler->Count(); ++i)
            report += Profiler->Timer(i)->GetAsText(0) + QStringLiteral("\r\n");
        SaveTextFile(ProgramSiblingFile(QStringLiteral(".prof.txt")), report, false);
    }
    delete Profiler;
    Profiler = nullptr;
    FreeGlobals();
    AAA = AAA_STRUCT{};
}

bool MyGlobalStarted()
{
    return unitStarted;
}
