// The main settings file "quorvane.ini": reading into the settings record
// and the main window's controls, writing it whole, the setup values, and
// the font text form.
#include "main2.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>

#include "dlg_ListFont.h"
#include "main.h"
#include "main_navigationbar.h"
#include "mytool_forms.h"
#include "myglobal.h"
#include "mytool.h"
#include "qvAnsiIniFiles.h"

namespace {

// These section names serve both reading and writing, so a changed spelling here still matches
// itself but leaves the keys of existing files unread, and their defaults take over.
const char* const General = "General";
const char* const Styles = "Styles";
const char* const Print = "Print";
const char* const Notelist = "Notelist";
const char* const Spreadsheet = "Spreadsheet";
const char* const Lists = "Lists";
const char* const Diagram = "Diagram";
const char* const Window = "Window";
const char* const Todo = "TODO";
const char* const Planner = "Planner";
const char* const AutoBackupSection = "AutoBackup";

// SaveSettings writes this text under "version". A different or absent text at load only removes
// the old error log; the settings are read in the same way whatever the version.
const QLatin1String settingsVersion("7.1");

// Default font texts: name, size, flags, colour, and a fifth field the
// reader ignores.
const QLatin1String standardFont("Verdana\t10\t0000\t000000\t0");
// The flags stand in the order bold, italic, underline, strikeout, so "1010" gives a bold,
// underlined font of 12 points.
const QLatin1String headerFont("Verdana\t12\t1010\tcc0000\t0");
const QLatin1String smallerFont("Verdana\t8\t0000\t000000\t0");
const QLatin1String fixedFont("Courier New\t10\t0000\t000000\t0");

QString withSlash(const QString& folder)
{
    return IncludeTrailingBackslash(folder);
}

// A value out of range goes to the nearer bound, not to the default: SmartAlertMinutes has the
// default 60 and the range 10 to 999, so a stored 5 is read as 10 and a stored 2000 as 999.
int clampedInteger(const TAnsiIniFile& ini, const char* section, const char* key, int defaultValue, int low,
                   int high)
{
    return EnsureRange(ini.ReadInteger(section, key, defaultValue), low, high);
}

// The default passes through UnbracketText as well. The defaults given by LoadSettings carry no
// brackets and so come through unchanged.
QString readBracketed(const TAnsiIniFile& ini, const char* section, const char* key, const QString& defaultValue)
{
    return UnbracketText(ini.ReadString(section, key, defaultValue));
}

// PathFromPortable of the value read, the default included.
QString readPortablePath(const TAnsiIniFile& ini, const char* section, const char* key, const QString& defaultValue)
{
    return PathFromPortable(ini.ReadString(section, key, defaultValue));
}

// The default is given as hex text rather than as a colour, so a missing key and a stored one go
// through the same conversion.
TColor readColor(const TAnsiIniFile& ini, const char* section, const char* key, const QString& defaultText)
{
    return HexToColor(ini.ReadString(section, key, defaultText));
}

// StringToFont sets the family, size, all four flags and the colour, so nothing of the fresh
// font's own values for these is left, even when the text is short.
TFont readFont(const TAnsiIniFile& ini, const char* section, const QString& key, const QString& defaultText)
{
    TFont font;
    StringToFont(font, ini.ReadString(section, key, defaultText));
    return font;
}

// Only the five listed steps are accepted. Unlike clampedInteger, this does not move a wrong value
// to the nearest step: a stored 20 or 55 is read as 30.
int readTimeScale(const TAnsiIniFile& ini)
{
    const int value = ini.ReadInteger(Planner, "TimeScale", 30);
    switch (value) {
    case 5:
    case 10:
    case 15:
    case 30:
    case 60:
        return value;
    default:
        return 30;
    }
}

// The index counts from 0 while the keys in the file count from 1, so index 1, the header font, is
// the default of "Font2". An index above 3 gets the standard font.
QString defaultStyleFont(int index)
{
    switch (index) {
    case 1:
        return headerFont;
    case 2:
        return smallerFont;
    case 3:
        return fixedFont;
    default:
        return standardFont;
    }
}

// The index runs as in defaultStyleFont, and the two must stay in step so that a default name
// belongs to its default font. Styles after the fourth start with an empty name.
QString defaultStyleName(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("Default");
    case 1:
        return QStringLiteral("Header");
    case 2:
        return QStringLiteral("Smaller");
    case 3:
        return QStringLiteral("Courier New");
    default:
        return QString();
    }
}

// The folder that holds the configuration folder and the other folders of
// an installation's data; the configuration folder itself when it lies
// directly below the root.
QString dataFolderOf(const QString& configFolder)
{
    // The closing slash has to go first: QFileInfo takes the path of "/home/u/q/config/" to be
    // "/home/u/q/config", and only without that slash does it give the parent "/home/u/q".
    const QString config = QDir::cleanPath(configFolder);
    // For "/config" the parent is "/", and for a bare relative "config" it is ".". Taking the root
    // as the data folder would make it cover unrelated paths, so the configuration folder itself
    // is returned in both cases.
    const QString parent = QFileInfo(config).path();
    return parent == QLatin1String("/") || parent == QLatin1String(".") ? config : parent;
}

// A path inside the data folder the file was written in, moved to the same
// place inside this data folder; any other path as it stands.
QString rebasedPath(const QString& path, const QString& oldData, const QString& newData)
{
    // An empty path means that nothing is set and must stay empty. With equal data folders there
    // is nothing to move, and the stored spelling is kept.
    if (path.isEmpty() || oldData.isEmpty() || oldData == newData)
        return path;
    // The cleaned form serves the comparison, since both data folders come cleaned from
    // dataFolderOf. A path outside the old folder is returned in its stored spelling.
    const QString clean = QDir::cleanPath(path);
    // The data folder itself needs its own case, because the test below asks for a slash after the
    // folder name.
    if (clean == oldData)
        return path.endsWith(QLatin1Char('/')) ? newData + QLatin1Char('/') : newData;
    // The added slash makes the match end at a whole folder name: with the old folder "/old/q",
    // the path "/old/q2/backup" is not taken as lying inside it.
    if (!clean.startsWith(oldData + QLatin1Char('/')))
        return path;
    // A folder stored with its closing slash keeps it.
    const QString trailing = path.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // With "/old/q" as the old folder and "/new/q" as the new one, "/old/q/backup/" is cleaned to
    // "/old/q/backup", mid(6) leaves "/backup", and the result is "/new/q/backup/".
    return newData + clean.mid(oldData.size()) + trailing;
}

// The automatic-backup folder of a file that does not name the folder it
// was written in (older versions): the usual folder of another
// installation, "<data>/config/autobackup", written in the Windows form
// too, is this installation's own when that installation is not here (the
// file came from a backup of another computer) or is another one beside it.
QString ownAutoBackupFolder(const QString& stored, const QString& ownDefault)
{
    // The replacement works on a copy because QString::replace changes the string in place. It
    // turns "D:\data\config\autobackup" into "D:/data/config/autobackup", so that the ending can
    // be compared in one form.
    const QString folder = QDir::cleanPath(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // A folder that is already this installation's own, or one that does not end in the usual two
    // names, was chosen by the user or needs no change and is kept.
    if (folder == QDir::cleanPath(ownDefault) ||
        !folder.endsWith(QLatin1String("/config/autobackup"), Qt::CaseInsensitive))
        return stored;
    // This is the folder above "autobackup", where the other installation would have its settings
    // file.
    const QString configFolder = QFileInfo(folder).path();
    // Two cases lead to the own folder: the stored one does not exist here, or a settings file
    // lies beside it and shows that another installation uses it. An existing folder without such
    // a file is kept.
    if (!DirectoryExistsEx(folder) || FileExistsEx(configFolder + QStringLiteral("/quorvane.ini")))
        return ownDefault;
    return stored;
}

// The sound beside this program in place of a missing "quorvane.wav" of
// another program folder.
QString ownReminderSound(const QString& stored, const QString& ownDefault)
{
    // Section -1 is the part after the last slash, or the whole text when there is none:
    // "C:\Tools\quorvane.wav" gives "quorvane.wav".
    const QString name =
        QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    // The replacement needs all four conditions: another path, the standard file name, no file
    // there, and a file beside this program. An empty setting has an empty name, so it fails the
    // name test and stays empty.
    if (stored == ownDefault || name.compare(QLatin1String("quorvane.wav"), Qt::CaseInsensitive) != 0 ||
        FileExistsEx(stored) || !FileExistsEx(ownDefault))
        return stored;
    return ownDefault;
}

// A font object that does not exist is skipped, so LoadSettings can run without it.
void loadListFont(TMyListFont* font, const TAnsiIniFile& ini, const char* section, bool isSpreadsheet)
{
    if (font)
        font->LoadFromIni(ini, QLatin1String(section), isSpreadsheet);
}

// For a null font no font keys are written. As SaveSettings starts from a cleared file, the saved
// file then has none for that section, and the next load uses the defaults.
void saveListFont(const TMyListFont* font, TAnsiIniFile& ini, const char* section)
{
    if (font)
        font->SaveToIni(ini, QLatin1String(section));
}

} // namespace

// The brackets give a text visible ends, which matters for one such as " - done (%date% %time%)"
// that begins with a space. Nothing is escaped: "[a]" is stored as "[[a]]", and UnbracketText
// takes off just the outer pair.
QString BracketText(const QString& text)
{
    return QLatin1Char('[') + text + QLatin1Char(']');
}

QString UnbracketText(const QString& value)
{
    // Both brackets must be present, otherwise the value is returned as it stands, so a text
    // written without them can still be read. "[]" gives an empty text.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')))
        return value.mid(1, value.size() - 2);
    return value;
}

namespace {
// The main settings file when this run found it there but could not read it:
// the run goes on with the defaults, and they are never written over it, even
// when the file can be read again by the time of a save.
QString unreadableSettingsFile;
} // namespace

QString MainSettingsFileName()
{
    // The name is built anew at each call, so AAA.ConfigDir must be set before the first load.
    // SaveSettings compares this name with the one noted at load to decide whether it may write.
    return withSlash(AAA.ConfigDir) + QStringLiteral("quorvane.ini");
}

QString SetupValuesFileName()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable or a relative path is not used, as the XDG rules accept only absolute
    // paths here; ".config" in the home folder takes its place.
    if (!configHome.startsWith(QLatin1Char('/')))
        configHome = withSlash(qEnvironmentVariable("HOME")) + QStringLiteral(".config");
    return withSlash(configHome) + QStringLiteral("tulvek/qvquorvane.ini");
}

// ---------------------------------------------------------------------------
// Font text
// ---------------------------------------------------------------------------

QString FontToString(const TFont& font)
{
    // The order of the four fields written here is the order in which StringToFont takes them off
    // again. The fifth field of the default texts is not written, since it is not read either.
    const QLatin1Char tab('\t');
    QString flags;
    flags += font.bold() ? QLatin1Char('1') : QLatin1Char('0');
    flags += font.italic() ? QLatin1Char('1') : QLatin1Char('0');
    flags += font.underline() ? QLatin1Char('1') : QLatin1Char('0');
    flags += font.strikeOut() ? QLatin1Char('1') : QLatin1Char('0');
    // Qt reports -1 as the point size of a font whose size was set in pixels; 10 is written for
    // it, the same value StringToFont falls back to.
    const int size = font.pointSize() > 0 ? font.pointSize() : 10;
    return font.family() + tab + QString::number(size) + tab + flags + tab + ColorToHex(font.Color);
}

void StringToFont(TFont& font, const QString& text)
{
    // Each ExtractFirstField call takes the next field off this working copy, so the order of the
    // calls is the file format. Moving one of them would put a field into the wrong attribute.
    QString rest = text;
    font.setFamily(ExtractFirstField(rest));
    const int size = StrToIntDefEx(ExtractFirstField(rest), 10);
    // The default of 10 above covers missing or non-numeric text; this test covers a stored zero
    // or negative number, which Qt does not accept as a point size.
    font.setPointSize(size > 0 ? size : 10);
    const QString flags = ExtractFirstField(rest);
    // Flags beyond the end of the text count as off, so "1" gives bold alone and an empty field
    // gives a plain font.
    auto flag = [&flags](int index) { return index < flags.size() && flags.at(index) == QLatin1Char('1'); };
    font.setBold(flag(0));
    font.setItalic(flag(1));
    font.setUnderline(flag(2));
    font.setStrikeOut(flag(3));
    font.Color = HexToColor(ExtractFirstField(rest));
}

// Only the attributes that the font text form holds are carried over; whatever else the target
// font has set stays as it was.
void CopyFont(const TFont& source, TFont& dest)
{
    dest.setFamily(source.family());
    // A source sized in pixels has no positive point size, and the target then keeps its own size.
    if (source.pointSize() > 0)
        dest.setPointSize(source.pointSize());
    dest.setBold(source.bold());
    dest.setItalic(source.italic());
    dest.setUnderline(source.underline());
    dest.setStrikeOut(source.strikeOut());
    dest.Color = source.Color;
}

// ---------------------------------------------------------------------------
// LoadSettings
// ---------------------------------------------------------------------------

bool LoadSettings()
{
    const TAnsiIniFile ini(MainSettingsFileName());
    // This is set anew at each load, so a later load that can read the file lifts the block on
    // saving.
    unreadableSettingsFile = ini.Unreadable() ? MainSettingsFileName() : QString();

    // An error log of another version is of no use any more.
    if (ini.ReadString(General, "version", QString()) != settingsVersion)
        DeleteFileLocked(withSlash(AAA.ConfigDir) + QStringLiteral("quorvane.err"));

    const QString programFolder = withSlash(AAA.ProgramDir);

    // [General]
    AAA.Language = ini.ReadString(General, "language", QStringLiteral("english.lng"));
    AAA.Tray = ini.ReadBool(General, "tray", true);
    AAA.MinimizeOnClose = ini.ReadBool(General, "MinimizeOnClose", true);
    AAA.TrayOnMinimize = ini.ReadBool(General, "TrayOnMinimize", false);
    AAA.CloseEncryptedNoteOnMinimize = ini.ReadBool(General, "CloseEncryptedNoteOnMinimize", true);
    AAA.CloseAllNotesOnMinimize = ini.ReadBool(General, "CloseAllNotesOnMinimize", false);
    AAA.FavNote1 = ini.ReadString(General, "FavNote1", QString());
    AAA.FavNote2 = ini.ReadString(General, "FavNote2", QString());
    AAA.FavNote3 = ini.ReadString(General, "FavNote3", QString());
    AAA.LastModule = clampedInteger(ini, General, "LastModule", 0, 0, 3);
    AAA.StartWithModule = clampedInteger(ini, General, "StartWithModule", 1, 0, 4);
    AAA.ReminderWAV = readPortablePath(ini, General, "ReminderWAV", programFolder + QStringLiteral("quorvane.wav"));
    AAA.DefFont = readFont(ini, General, QStringLiteral("DefFont"), standardFont);
    AAA.ReopenLastTabs = ini.ReadBool(General, "ReopenLastTabs", true);
    AAA.RememberExpandedStatus = ini.ReadBool(General, "RememberExpandedStatus", false);
    AAA.RulerInInch = ini.ReadBool(General, "RulerInInch", false);
    AAA.LineBreakWindow = ini.ReadBool(General, "LineBreakWindow", true);
    AAA.NewTableCols = ini.ReadInteger(General, "NewTableCols", 2);
    AAA.NewTableRows = ini.ReadInteger(General, "NewTableRows", 2);
    AAA.NewTableBestWidth = ini.ReadInteger(General, "NewTableBestWidth", 0);
    AAA.DateFormat = readBracketed(ini, General, "DateFormat", QStringLiteral("yyyy-mm-dd"));
    AAA.TimeFormat = readBracketed(ini, General, "TimeFormat", QStringLiteral("hh:mm"));
    AAA.UserdefText1 = readBracketed(ini, General, "UserdefText1", QStringLiteral(" - done (%date% %time%)"));
    AAA.UserdefText2 = readBracketed(ini, General, "UserdefText2", QStringLiteral("text 2"));
    AAA.UserdefText3 = readBracketed(ini, General, "UserdefText3", QStringLiteral("text 3"));
    AAA.UserdefText4 = readBracketed(ini, General, "UserdefText4", QStringLiteral("text 4"));
    // The default is fifteen dashes followed by the two characters backslash and n, not by a real
    // line break.
    AAA.UserdefText5 = readBracketed(ini, General, "UserdefText5", QString(15, QLatin1Char('-')) + QStringLiteral("\\n"));
    AAA.DefaultBackupDir = readPortablePath(ini, General, "DefaultBackupDir", QString());
    AAA.BackupAddDate = ini.ReadBool(General, "BackupAddDate", true);
    AAA.MessageOpenLockedNote = ini.ReadBool(General, "MessageOpenLockedNote", true);
    AAA.AskBeforeOpeningAnUrl = ini.ReadBool(General, "AskBeforeOpeningAnUrl", false);
    AAA.DblClickOpensNote = ini.ReadBool(General, "DblClickOpensNote", false);
    AAA.NoteBackgroundColor = readColor(ini, General, "NoteBackgroundColor", QStringLiteral("ffffe1"));
    AAA.AlwaysOpenNotesInNewTabs = ini.ReadBool(General, "AlwaysOpenNotesInNewTabs", false);
    AAA.SmartAlert = ini.ReadBool(General, "SmartAlert", true);
    AAA.SmartAlertMinutes = clampedInteger(ini, General, "SmartAlertMinutes", 60, 10, 999);
    AAA.SmartAlertSound = readPortablePath(ini, General, "SmartAlertSound", QString());
    // The mask keeps the low 16 bits so that the value fits the field: 65601 in the file becomes
    // 65.
    AAA.HotKey = static_cast<quint16>(ini.ReadInteger(General, "HotKey", 0) & 0xFFFF);
    // The seed is an unsigned 32-bit number, but the file holds it as a signed one. A seed of
    // 4294967295 is written as -1, and the cast here brings back the same bits, so the casts on
    // both sides must stay.
    AAA.ZipPasswordSeed = static_cast<quint32>(
        ini.ReadInteger(General, "ZipPasswordSeed", static_cast<int>(AAA_STRUCT::DefaultZipPasswordSeed)));

    // [Styles]
    for (int k = 0; k < static_cast<int>(AAA.Styles.size()); ++k) {
        // The array counts from 0 and the keys from 1: Styles[0] is read from "Name1" and "Font1".
        // SaveSettings numbers them in the same way.
        const QString number = QString::number(k + 1);
        AAA.Styles[k].Name = ini.ReadString(Styles, QStringLiteral("Name") + number, defaultStyleName(k));
        AAA.Styles[k].Font = readFont(ini, Styles, QStringLiteral("Font") + number, defaultStyleFont(k));
    }

    // [Print]
    AAA.RtfPrintHeader = ini.ReadString(Print, "RtfPrintHeader", QString());
    AAA.RtfPrintFooter = ini.ReadString(Print, "RtfPrintFooter", QStringLiteral("&fn  -  Page &p of &P"));
    AAA.RtfPrintAlignHeader = ini.ReadString(Print, "RtfPrintAlignHeader", QStringLiteral("right"));
    AAA.RtfPrintAlignFooter = ini.ReadString(Print, "RtfPrintAlignFooter", QStringLiteral("right"));
    AAA.RtfPrintMarginLeft = ini.ReadInteger(Print, "RtfPrintMarginLeft", 25);
    AAA.RtfPrintMarginTop = ini.ReadInteger(Print, "RtfPrintMarginTop", 20);
    AAA.RtfPrintMarginRight = ini.ReadInteger(Print, "RtfPrintMarginRight", 20);
    AAA.RtfPrintMarginBottom = ini.ReadInteger(Print, "RtfPrintMarginBottom", 20);
    AAA.PreviewMaximized = ini.ReadBool(Print, "PreviewMaximized", true);

    // [Notelist], [Spreadsheet], [Lists], [Diagram]
    loadListFont(AAA.NotelistFont, ini, Notelist, false);
    AAA.NotelistBackgroundColor = readColor(ini, Notelist, "BackgroundColor", QStringLiteral("ffffff"));
    loadListFont(AAA.SpreadsheetFont, ini, Spreadsheet, true);
    AAA.HighlightCellsWithFormulas = ini.ReadBool(Spreadsheet, "HighlightCellsWithFormulas", true);
    loadListFont(AAA.ListsFont, ini, Lists, false);
    AAA.InsertShowNameDialog = ini.ReadBool(Diagram, "InsertShowNameDialog", true);

    // [TODO], [Planner], [AutoBackup]
    AAA.DeleteTodosAfterDays = clampedInteger(ini, Todo, "DeleteTodosAfterDays", 30, 1, 9999);
    AAA.DeleteTasksAfterDays = clampedInteger(ini, Planner, "DeleteTasksAfterDays", 365, 1, 9999);
    AAA.PlannerSelectedTab = clampedInteger(ini, Planner, "SelectedTab", 1, 0, 4);
    AAA.TimeScale = readTimeScale(ini);
    AAA.AutoBackupEnabled = ini.ReadBool(AutoBackupSection, "Enabled", true);
    AAA.AutoBackupDirectory =
        readPortablePath(ini, AutoBackupSection, "Directory", withSlash(AAA.ConfigDir) + QStringLiteral("autobackup"));
    AAA.AutoBackupDelAfterDays = clampedInteger(ini, AutoBackupSection, "DelAfterDays", 7, 1, 30);
    // The time is taken once, so that the default and the check for a future date below use the
    // same moment.
    const TDateTime now = qvdt::Now();
    // Dates count in days, so this lies ten days back. A file without the key, or with a date in
    // the future, therefore counts as having a backup overdue instead of one just made.
    const QString lastBackupDefault = DateTimeToCompact(now - 10);
    AAA.AutoBackupLastExecution =
        CompactToDateTime(ini.ReadString(AutoBackupSection, "LastExecution", lastBackupDefault));
    // A last backup after this moment was written under a clock that ran
    // ahead; kept, it would stop the daily backup until that day comes.
    if (AAA.AutoBackupLastExecution > now)
        AAA.AutoBackupLastExecution = CompactToDateTime(lastBackupDefault);

    // Settings restored from a backup of another data folder (moved, another
    // account, another computer): the folders and files they name inside
    // that data folder are taken to the same place in this one.
    const QString writtenIn = readPortablePath(ini, General, "ConfigFolder", QString());
    // A file that names its folder is rebased exactly; the guess by folder name in the other
    // branch serves only files without that key.
    if (!writtenIn.isEmpty()) {
        // Both sides go through dataFolderOf, so a file written in "/old/q/config" and read in
        // "/new/q/config" moves paths from "/old/q" to "/new/q", including those outside the
        // configuration folder.
        const QString oldData = dataFolderOf(writtenIn);
        const QString newData = dataFolderOf(AAA.ConfigDir);
        // Paths that are not set stay empty here. The reminder sound has to be moved before
        // ownReminderSound below looks whether its file exists, or a sound that came along with
        // the data could be passed over.
        for (QString* path :
             {&AAA.AutoBackupDirectory, &AAA.DefaultBackupDir, &AAA.ReminderWAV, &AAA.SmartAlertSound})
            *path = rebasedPath(*path, oldData, newData);
    } else {
        AAA.AutoBackupDirectory = ownAutoBackupFolder(
            AAA.AutoBackupDirectory, withSlash(AAA.ConfigDir) + QStringLiteral("autobackup"));
    }
    // The reminder sound that comes with the program, named where the
    // program lay before (another folder, another computer, Windows), is
    // the one beside this program: kept, every reminder would stay silent.
    AAA.ReminderWAV = ownReminderSound(AAA.ReminderWAV, programFolder + QStringLiteral("quorvane.wav"));

    // The controls of the main window that the file holds.
    if (TfrmMain* form = frmMain) {
        // These values live in the controls and not in AAA. SaveSettings takes them from the same
        // controls, and writes fixed values in their place when there is no main window.
        form->NxOutlookBar1->SetDisplayCount(ini.ReadInteger(General, "OutlookbarDisplayCount", 9));
        form->mnuShowNavigationBar->setChecked(ini.ReadBool(General, "ShowOutlookbar", true));
        form->cbTodoHideCompleted->setChecked(ini.ReadBool(Todo, "HideCompleted", true));
        form->mnuTodoShowInputLine->setChecked(ini.ReadBool(Todo, "ShowInputLine", true));
        form->mnuTodoShowNoteField->setChecked(ini.ReadBool(Todo, "ShowNoteField", false));
        form->PanelTodoMemo->setFixedHeight(qMax(0, ini.ReadInteger(Todo, "NoteFieldHeight", 150)));
    }
    // The result is true even when the file could not be read, because the defaults then stand in.
    // That failure is kept in unreadableSettingsFile and acts at the next save.
    return true;
}

void TfrmMain::ReadWindowSettings(const QString& iniFileName)
{
    const TAnsiIniFile ini(iniFileName);

    // This size stands in when Qt reports no primary screen.
    QSize screenSize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenSize = screen->geometry().size();
    // The defaults apply key by key: a file that holds only a width still gets its height and
    // position from here.
    const QRect defaults = DefaultWindowRect(screenSize, size());
    AAA.WindowWidth = ini.ReadInteger(Window, "width", defaults.width());
    AAA.WindowHeight = ini.ReadInteger(Window, "height", defaults.height());
    AAA.WindowTop = ini.ReadInteger(Window, "top", defaults.top());
    AAA.WindowLeft = ini.ReadInteger(Window, "left", defaults.left());
    // The bounds also stay in AAA, because SaveSettings writes them back when the window is
    // maximized at that time.
    resize(AAA.WindowWidth, AAA.WindowHeight);
    move(AAA.WindowLeft, AAA.WindowTop);
    // The value 2 is the one SaveSettings writes for a maximized window. The state is only noted
    // here, and a missing key gives -1, which means not maximized.
    FStartMaximized = ini.ReadInteger(Window, "state", -1) == 2;
    // Only the default is scaled to the screen's resolution. A stored width is used as it is,
    // since it was taken from the panel itself.
    SetNotesPanelWidth(ini.ReadInteger(Window, "splitter1", ScaleToDpi(174)));

    // The setting is applied by running the menu's handler, and only when it is true; a false
    // value leaves the window as it was.
    if (ini.ReadBool(General, "AlwaysOnTop", false))
        mnuAlwaysOnTopClick();
    // Dragging is switched off first, so a file that says false leaves the tree without it. With
    // the key missing the default is true, and the handler runs.
    vtNotes->setDragDropMode(QAbstractItemView::NoDragDrop);
    if (ini.ReadBool(General, "EnableDragAndDrop", true))
        mnuOptionsEnableDragDropClick();
    if (ini.ReadBool(General, "LockToolbar", false))
        mnuOptionToolbarLockClick();
    mnuViewRuler->setChecked(ini.ReadBool(General, "ShowRuler", true));
    // LoadSettings does not read this key although SaveSettings writes it from AAA, so this method
    // must have run before a save if the stored choice is to survive.
    AAA.AutoURLDetection = ini.ReadBool(General, "AutoURLDetection", true);
}

// ---------------------------------------------------------------------------
// SaveSettings
// ---------------------------------------------------------------------------

void SaveSettings()
{
    // The names are compared so that the block holds only for the file that could not be read;
    // after a change of configuration folder, saving works again.
    if (!unreadableSettingsFile.isEmpty() && unreadableSettingsFile == MainSettingsFileName()) {
        ShowInfoMessage(QStringLiteral("Error: Could not save file: ") + unreadableSettingsFile);
    } else {
        TAnsiIniFile ini(MainSettingsFileName());
        // The file is rebuilt from nothing, so a key that is not written below disappears from it.
        // A new setting needs a line here as well as one in the reading code.
        ini.Clear();
        // There may be no main window. Each value taken from a control therefore has a substitute;
        // for the check marks it equals the default the reading code uses, which is why some use
        // "form &&" for false and others end in ": true".
        TfrmMain* const form = frmMain;

        // [General], first part
        ini.WriteString(General, "Language", AAA.Language);
        ini.WriteString(General, "version", settingsVersion);
        ini.WriteBool(General, "tray", AAA.Tray);
        ini.WriteBool(General, "MinimizeOnClose", AAA.MinimizeOnClose);
        ini.WriteBool(General, "TrayOnMinimize", AAA.TrayOnMinimize);
        ini.WriteBool(General, "CloseEncryptedNoteOnMinimize", AAA.CloseEncryptedNoteOnMinimize);
        ini.WriteBool(General, "CloseAllNotesOnMinimize", AAA.CloseAllNotesOnMinimize);
        ini.WriteString(General, "FavNote1", AAA.FavNote1);
        ini.WriteString(General, "FavNote2", AAA.FavNote2);
        ini.WriteString(General, "FavNote3", AAA.FavNote3);
        // The module in view; before the first show there is none yet.
        const int module = form ? form->NxOutlookBar1->ItemIndex() : -1;
        ini.WriteInteger(General, "LastModule", module >= 0 ? module : AAA.LastModule);
        ini.WriteInteger(General, "StartWithModule", AAA.StartWithModule);
        ini.WriteInteger(General, "OutlookbarDisplayCount", form ? form->NxOutlookBar1->DisplayCount() : 9);
        ini.WriteBool(General, "ShowOutlookbar", form ? form->mnuShowNavigationBar->isChecked() : true);
        ini.WriteString(General, "ReminderWAV", PathToPortable(AAA.ReminderWAV));
        ini.WriteString(General, "DefFont", FontToString(AAA.DefFont));
        ini.WriteBool(General, "ReopenLastTabs", AAA.ReopenLastTabs);
        ini.WriteBool(General, "RememberExpandedStatus", AAA.RememberExpandedStatus);
        ini.WriteBool(General, "ShowRuler", form ? form->mnuViewRuler->isChecked() : true);
        ini.WriteBool(General, "RulerInInch", AAA.RulerInInch);
        ini.WriteBool(General, "LineBreakWindow", AAA.LineBreakWindow);
        ini.WriteInteger(General, "NewTableCols", AAA.NewTableCols);
        ini.WriteInteger(General, "NewTableRows", AAA.NewTableRows);
        ini.WriteInteger(General, "NewTableBestWidth", AAA.NewTableBestWidth);

        // [Styles]
        for (int k = 0; k < static_cast<int>(AAA.Styles.size()); ++k) {
            const QString number = QString::number(k + 1);
            ini.WriteString(Styles, QStringLiteral("Name") + number, AAA.Styles[k].Name);
            ini.WriteString(Styles, QStringLiteral("Font") + number, FontToString(AAA.Styles[k].Font));
        }

        // [General], second part
        ini.WriteString(General, "DateFormat", BracketText(AAA.DateFormat));
        ini.WriteString(General, "TimeFormat", BracketText(AAA.TimeFormat));
        ini.WriteString(General, "UserdefText1", BracketText(AAA.UserdefText1));
        ini.WriteString(General, "UserdefText2", BracketText(AAA.UserdefText2));
        ini.WriteString(General, "UserdefText3", BracketText(AAA.UserdefText3));
        ini.WriteString(General, "UserdefText4", BracketText(AAA.UserdefText4));
        ini.WriteString(General, "UserdefText5", BracketText(AAA.UserdefText5));
        ini.WriteString(General, "DefaultBackupDir", PathToPortable(AAA.DefaultBackupDir));
        ini.WriteBool(General, "BackupAddDate", AAA.BackupAddDate);
        ini.WriteBool(General, "MessageOpenLockedNote", AAA.MessageOpenLockedNote);
        ini.WriteBool(General, "AlwaysOnTop", form && form->mnuAlwaysOnTop->isChecked());
        ini.WriteBool(General, "LockToolbar", form && form->mnuLockToolbar->isChecked());
        ini.WriteBool(General, "EnableDragAndDrop", form ? form->mnuOptionsEnableDragDrop->isChecked() : true);
        ini.WriteBool(General, "AskBeforeOpeningAnUrl", AAA.AskBeforeOpeningAnUrl);
        ini.WriteBool(General, "DblClickOpensNote", AAA.DblClickOpensNote);
        ini.WriteBool(General, "AutoURLDetection", AAA.AutoURLDetection);
        ini.WriteString(General, "NoteBackgroundColor", ColorToHex(AAA.NoteBackgroundColor));
        ini.WriteBool(General, "AlwaysOpenNotesInNewTabs", AAA.AlwaysOpenNotesInNewTabs);

        // [Print]
        ini.WriteString(Print, "RtfPrintHeader", AAA.RtfPrintHeader);
        ini.WriteString(Print, "RtfPrintFooter", AAA.RtfPrintFooter);
        ini.WriteString(Print, "RtfPrintAlignHeader", AAA.RtfPrintAlignHeader);
        ini.WriteString(Print, "RtfPrintAlignFooter", AAA.RtfPrintAlignFooter);
        ini.WriteInteger(Print, "RtfPrintMarginLeft", AAA.RtfPrintMarginLeft);
        ini.WriteInteger(Print, "RtfPrintMarginTop", AAA.RtfPrintMarginTop);
        ini.WriteInteger(Print, "RtfPrintMarginRight", AAA.RtfPrintMarginRight);
        ini.WriteInteger(Print, "RtfPrintMarginBottom", AAA.RtfPrintMarginBottom);
        ini.WriteBool(Print, "PreviewMaximized", AAA.PreviewMaximized);

        // The list fonts, then the keys that share their sections.
        saveListFont(AAA.NotelistFont, ini, Notelist);
        saveListFont(AAA.SpreadsheetFont, ini, Spreadsheet);
        saveListFont(AAA.ListsFont, ini, Lists);
        ini.WriteBool(Spreadsheet, "HighlightCellsWithFormulas", AAA.HighlightCellsWithFormulas);
        ini.WriteBool(Diagram, "InsertShowNameDialog", AAA.InsertShowNameDialog);
        ini.WriteString(Notelist, "BackgroundColor", ColorToHex(AAA.NotelistBackgroundColor));

        // [Window]: a maximized window keeps the bounds read at start.
        const bool maximized = form && form->isMaximized();
        // A minimized window is stored as 1 too, so the program does not come back minimized.
        ini.WriteInteger(Window, "state", maximized ? 2 : 1);
        if (!form || maximized) {
            ini.WriteInteger(Window, "left", AAA.WindowLeft);
            ini.WriteInteger(Window, "top", AAA.WindowTop);
            ini.WriteInteger(Window, "width", AAA.WindowWidth);
            ini.WriteInteger(Window, "height", AAA.WindowHeight);
        } else {
            // In Qt x() and y() include the window frame, as move() does, while width() and
            // height() leave it out, as resize() does. The window therefore returns to the same
            // place when ReadWindowSettings applies these four values.
            ini.WriteInteger(Window, "left", form->x());
            ini.WriteInteger(Window, "top", form->y());
            ini.WriteInteger(Window, "width", form->width());
            ini.WriteInteger(Window, "height", form->height());
        }
        ini.WriteInteger(Window, "splitter1", form ? form->NotesPanelWidth() : ScaleToDpi(174));

        // [TODO]
        ini.WriteBool(Todo, "HideCompleted", form ? form->cbTodoHideCompleted->isChecked() : true);
        ini.WriteBool(Todo, "ShowInputLine", form ? form->mnuTodoShowInputLine->isChecked() : true);
        ini.WriteBool(Todo, "ShowNoteField", form && form->mnuTodoShowNoteField->isChecked());
        ini.WriteInteger(Todo, "NoteFieldHeight", form ? form->PanelTodoMemo->height() : 150);
        ini.WriteInteger(Todo, "DeleteTodosAfterDays", AAA.DeleteTodosAfterDays);

        // [Planner]
        ini.WriteInteger(Planner, "DeleteTasksAfterDays", AAA.DeleteTasksAfterDays);
        // A tab control without pages reports -1, which LoadSettings brings up to 0 through its
        // range of 0 to 4.
        ini.WriteInteger(Planner, "SelectedTab",
                         form ? form->PageControlPlanner->currentIndex() : AAA.PlannerSelectedTab);
        ini.WriteInteger(Planner, "TimeScale", AAA.TimeScale);

        // [AutoBackup]
        ini.WriteBool(AutoBackupSection, "Enabled", AAA.AutoBackupEnabled);
        ini.WriteString(AutoBackupSection, "Directory", PathToPortable(AAA.AutoBackupDirectory));
        ini.WriteInteger(AutoBackupSection, "DelAfterDays", AAA.AutoBackupDelAfterDays);
        ini.WriteString(AutoBackupSection, "LastExecution", DateTimeToCompact(AAA.AutoBackupLastExecution));

        // The last keys of [General].
        ini.WriteBool(General, "SmartAlert", AAA.SmartAlert);
        ini.WriteInteger(General, "SmartAlertMinutes", AAA.SmartAlertMinutes);
        ini.WriteString(General, "SmartAlertSound", PathToPortable(AAA.SmartAlertSound));
        ini.WriteInteger(General, "HotKey", AAA.HotKey);
        ini.WriteInteger(General, "ZipPasswordSeed", static_cast<int>(AAA.ZipPasswordSeed));
        // The folder the paths above belong to, so that settings restored
        // into another data folder can take them along.
        ini.WriteString(General, "ConfigFolder", PathToPortable(AAA.ConfigDir));
        // Written now when its text changed, so that a failure (a read-only
        // configuration folder, a full disk) is told, not lost in silence.
        if (ini.Modified() && !ini.UpdateFile())
            ShowInfoMessage(QStringLiteral("Error: Could not save file: ") + MainSettingsFileName());
    }
    // This runs after a refused or failed save as well, since the setup values go to a file of
    // their own.
    WriteSetupValues();
}

void WriteSetupValues()
{
    // A portable copy leaves nothing in the user's configuration folder.
    if (Portable)
        return;
    const QString fileName = SetupValuesFileName();
    // Without the folder the values are left out and no message is shown, unlike a failed save of
    // the main settings.
    if (!ForceDirectoriesLocked(QFileInfo(fileName).absolutePath()))
        return;
    // This file is not cleared first as the main one is: only the two keys below are set, and the
    // stored setup path is needed for the test that follows.
    TAnsiIniFile ini(fileName);
    ini.SuppressMissingFileNameMessage = true;
    const char* const section = "qvquorvane";
    // The last four characters, the ".lng" ending, are cut off: "english.lng" has 11 characters,
    // and left(7) gives "english". A name shorter than four characters gives an empty text instead
    // of a negative length.
    ini.WriteString(section, "setuplanguage", AAA.Language.left(qMax(0, AAA.Language.size() - 4)));
    const QString programFile = QCoreApplication::applicationFilePath();
    const QString setupPath = ini.ReadString(section, "setuppath", QString());
    const QFileInfo program(programFile);
    // The recorded path is replaced only when no program of this name lies there any more, so a
    // second copy does not take over a valid entry. A ".map" file beside the program, named after
    // its full file name, also keeps the entry unchanged.
    if (!FileExistsEx(IncludeTrailingBackslash(setupPath) + program.fileName())
        && !FileExistsEx(programFile + QStringLiteral(".map")))
        ini.WriteString(section, "setuppath", IncludeTrailingBackslash(program.absolutePath()));
}
