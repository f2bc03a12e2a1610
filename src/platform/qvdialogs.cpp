#include "qvdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

namespace {

// Built on first use, so a box requested during static initialization still finds a constructed
// provider.
WidgetDialogProvider& widgetProvider()
{
    static WidgetDialogProvider provider;
    return provider;
}

// Null stands for the widget provider. The pointer is not owned, so an installed provider must
// stay alive until another one replaces it.
DialogProvider* installedProvider = nullptr;

// The answer that commits to nothing, used when nobody can be asked or a box is closed without a
// choice. It is never IDYES.
int cautiousAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return IDOK;
    case MessageButtons::YesNo:
        return IDNO;
    case MessageButtons::YesNoCancel:
        return IDCANCEL;
    }
    return IDCANCEL;
}

} // namespace

DialogProvider* DialogProvider::instance()
{
    return installedProvider ? installedProvider : &widgetProvider();
}

DialogProvider* DialogProvider::setInstance(DialogProvider* provider)
{
    // This may be null, which is a valid value to hand back later: it reinstates the widget
    // provider.
    DialogProvider* previous = installedProvider;
    installedProvider = provider;
    return previous;
}

bool WidgetDialogProvider::canShowDialogs()
{
    // The cast gives null both without an application object and with one that is not a
    // QApplication, which widgets need. It is tested first because the thread comparison
    // dereferences it.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int WidgetDialogProvider::messageBox(const MessageRequest& request)
{
    if (!canShowDialogs()) {
        // The caller gets an ordinary answer and cannot tell it from a user's, so this log line is
        // the only trace of the box.
        qWarning("message box not shown (no display): %s", qUtf8Printable(request.text));
        return cautiousAnswer(request.buttons);
    }
    QMessageBox box(request.owner);
    prepareMessageBox(box, request);
    box.setWindowModality(Qt::ApplicationModal);
    if (request.systemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Cancel has no case of its own and also ends here, becoming IDCANCEL for a Yes/No/Cancel box.
    default:
        // Closing the box by its title bar or Escape.
        return request.buttons == MessageButtons::Ok ? IDOK : cautiousAnswer(request.buttons);
    }
}

void WidgetDialogProvider::prepareMessageBox(QMessageBox& box, const MessageRequest& request)
{
    box.setWindowTitle(request.title);
    // Texts carry names and paths as they stand; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    const QStringList lines = request.text.split(QLatin1Char('\n'));
    // Measured with the box's own font and the owner's screen, so the cut depends on where the box
    // is likely to appear.
    const qsizetype shown =
        shownMessageLines(lines, box.font(), request.owner ? request.owner->screen() : nullptr);
    if (shown < lines.size()) {
        box.setText(lines.mid(0, shown).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026"));
        // The details repeat the text from its start, not just the lines cut off.
        box.setDetailedText(request.text);
    } else {
        box.setText(request.text);
    }
    switch (request.icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes, whereas the answer given without a display is No.
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
}

qsizetype WidgetDialogProvider::shownMessageLines(const QStringList& lines, const QFont& font,
                                                  const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A message box wraps its text at about half the screen's width, at most
    // 500 pixels, less its icon and margins; the text may take three fifths
    // of the screen's height, the rest is for the title, the buttons and
    // the frame.
    const int wrapWidth = qMax(200, qMin(available.width() / 2, 500) - 110);
    const int textHeight = available.height() * 3 / 5;
    const QFontMetrics metrics(font);
    int height = 0;
    qsizetype shown = 0;
    for (const QString& line : lines) {
        if (shown == MaxShownMessageLines)
            break;
        // An empty string would measure no height, yet a blank line takes up a row in the box.
        const QString measured = line.isEmpty() ? QStringLiteral(" ") : line;
        height += metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, measured).height();
        // The first line counts even when it alone exceeds the budget, so a box never shows just
        // the ellipsis.
        if (height > textHeight && shown > 0)
            break;
        ++shown;
    }
    return shown;
}

QString WidgetDialogProvider::selectFolder(const FolderRequest& request)
{
    if (!canShowDialogs()) {
        qWarning("folder dialog not shown (no display): %s", qUtf8Printable(request.caption));
        return QString();
    }
    QFileDialog dialog(request.owner, request.caption, request.initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's read-only option is what withholds the creation of new folders.
    dialog.setOption(QFileDialog::ReadOnly, !request.newFolderButton);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogProvider::openFile(const OpenFileRequest& request)
{
    if (!canShowDialogs()) {
        qWarning("open-file dialog not shown (no display)");
        return QString();
    }
    QFileDialog dialog(request.owner, QString(), request.initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With AnyFile the user can type a name that does not exist, so the caller must be ready for
    // that.
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogProvider::saveFile(const SaveFileRequest& request)
{
    if (!canShowDialogs()) {
        qWarning("save-file dialog not shown (no display)");
        return QString();
    }
    QFileDialog dialog(request.owner, QString(), request.initialFolder);
    prepareSaveDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Written only after acceptance; on cancel the caller's variable keeps its old value.
    if (request.chosenFilter)
        *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

namespace {

// The extensions of a name filter's masks of the form "*.ext", in order.
QStringList nameFilterSuffixes(const QString& nameFilter)
{
    QStringList suffixes;
    // The last pair of parentheses holds the masks: "Notes (old) (*.rvf)" yields "*.rvf". Text
    // without such a pair is read as masks as a whole.
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    const QString masks = open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    for (const QString& mask :
         masks.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        if (!mask.startsWith(QLatin1String("*.")))
            continue;
        const QString suffix = mask.mid(2);
        // Skips masks whose extension is itself a pattern, such as "*.*" or "*.htm?", since it
        // could not be appended to a name.
        if (!suffix.isEmpty() && !suffix.contains(QRegularExpression(QStringLiteral("[*?\\[\\]]"))))
            suffixes.append(suffix);
    }
    return suffixes;
}

} // namespace

// With the type "Notes (*.rvf)" chosen, "Minutes 12.03.2026" has the ending "2026", which no
// filter lists, and becomes "Minutes 12.03.2026.rvf".
QString CompletedSaveName(const QString& name, const QString& chosenFilter, const QStringList& nameFilters)
{
    const QString suffix = NameFilterSuffix(chosenFilter);
    if (suffix.isEmpty() || name.isEmpty())
        return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name or at the start of the file name does not begin an extension:
    // ".profile" has its dot at 0 and slash is -1, so 0 > 0 fails and it is completed. Without a
    // slash the same arithmetic holds.
    if (dot > slash + 1) {
        const QString own = name.mid(dot + 1);
        // An extension of any offered type is kept, not just the chosen one's, and letter case is
        // ignored.
        for (const QString& filter : nameFilters)
            for (const QString& known : nameFilterSuffixes(filter))
                if (own.compare(known, Qt::CaseInsensitive) == 0)
                    return name;
    }
    QString completed = name;
    // Turns "notes." into "notes.rvf" rather than "notes..rvf". The size test leaves at least one
    // character after the last slash.
    while (completed.size() > slash + 2 && completed.endsWith(QLatin1Char('.')))
        completed.chop(1);
    return completed + QLatin1Char('.') + suffix;
}

QString NameFilterSuffix(const QString& nameFilter)
{
    const QStringList suffixes = nameFilterSuffixes(nameFilter);
    if (!suffixes.isEmpty())
        return suffixes.constFirst();
    return QString();
}

void WidgetDialogProvider::prepareSaveDialog(QFileDialog& dialog, const SaveFileRequest& request)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // The filters must be in place before one is selected, because selectNameFilter looks for it
    // among them.
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (request.defaultSuffix.isEmpty())
        return;
    // A name typed without an extension gets the one of the file type chosen
    // in the dialog; a type without one of its own ("All files") keeps the
    // default.
    const QString defaultSuffix = request.defaultSuffix;
    // Connected after the initial filter is selected, so the default suffix stands until the user
    // picks another type. The lambda copies the default because it runs after this function has
    // returned; the dialog is also the context object, so the connection ends with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, defaultSuffix](const QString& filter) {
                         const QString suffix = NameFilterSuffix(filter);
                         dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
                     });
}

void WidgetDialogProvider::beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

int ScriptedDialogProvider::messageBox(const MessageRequest& request)
{
    messageRequests.append(request);
    // A plain message uses up no queued answer, so tests queue answers for questions alone.
    if (request.buttons == MessageButtons::Ok)
        return IDOK;
    if (answers.empty())
        return defaultAnswer;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

// Folder, open and save dialogs draw from this one queue in the order they are called. A queued
// empty name acts as a cancel and lets a later dialog still get its name.
QString ScriptedDialogProvider::nextFileName()
{
    if (fileNames.empty())
        return QString();
    const QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString ScriptedDialogProvider::selectFolder(const FolderRequest& request)
{
    folderDialogRequests.append(request);
    return nextFileName();
}

QString ScriptedDialogProvider::openFile(const OpenFileRequest& request)
{
    openFileRequests.append(request);
    return nextFileName();
}

QString ScriptedDialogProvider::saveFile(const SaveFileRequest& request)
{
    // The record copies the request's raw pointers too; owner and chosenFilter may no longer be
    // valid when a test reads it.
    saveFileRequests.append(request);
    QString filter;
    // Each save dialog takes one queued filter even if the caller did not ask for it, which keeps
    // filters and names in step. Unlike the widget dialog, the filter is reported even when the
    // name comes back empty.
    if (!chosenFilters.empty()) {
        filter = chosenFilters.front();
        chosenFilters.pop_front();
    }
    if (request.chosenFilter)
        *request.chosenFilter = filter;
    return nextFileName();
}

void ScriptedDialogProvider::queueChosenFilter(const QString& filter)
{
    chosenFilters.push_back(filter);
}

void ScriptedDialogProvider::beep()
{
    ++beepCount;
}

void ScriptedDialogProvider::queueAnswer(int answer)
{
    answers.push_back(answer);
}

void ScriptedDialogProvider::setDefaultAnswer(int answer)
{
    defaultAnswer = answer;
}

void ScriptedDialogProvider::queueFileName(const QString& name)
{
    fileNames.push_back(name);
}

// The default answer survives this; a test that changed it must set it back itself.
void ScriptedDialogProvider::clear()
{
    answers.clear();
    fileNames.clear();
    chosenFilters.clear();
    messageRequests.clear();
    folderDialogRequests.clear();
    openFileRequests.clear();
    saveFileRequests.clear();
    beepCount = 0;
}

// The provider must outlive this object. Nested scopes have to end in reverse order, or an outer
// provider is put back too early.
ScopedDialogProvider::ScopedDialogProvider(DialogProvider* provider)
    : previous(DialogProvider::setInstance(provider))
{
}

ScopedDialogProvider::~ScopedDialogProvider()
{
    DialogProvider::setInstance(previous);
}

// "Notes (*.rvf)|*.rvf|All|*.*" splits into four parts, giving "Notes (*.rvf)" and "All (*)".
QStringList ConvertBarFilter(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, so a last description without masks is dropped and an empty text
    // gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList masks;
        for (const QString& mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString m = mask.trimmed();
            masks << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
        }
        if (masks.isEmpty())
            masks << QStringLiteral("*");
        // Qt reads the masks from the last parenthesis of the text, so a
        // description that already names its masks loses them there.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // Any closing parenthesis group is removed, whether or not it holds masks.
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        // A description that was nothing but its masks, such as "(*.rvf)", is empty by now and
        // shows as "*.rvf (*.rvf)".
        if (description.isEmpty())
            description = masks.join(QLatin1Char(' '));
        // The two-argument arg() fills both places in one pass, so a "%2" inside a description
        // stays as text.
        result << QStringLiteral("%1 (%2)").arg(description, masks.join(QLatin1Char(' ')));
    }
    return result;
}
