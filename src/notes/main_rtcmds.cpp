// The rich-text editing commands of the main window: their actions, menu
// items and toolbar buttons, the captions, the binding of the note editors
// (keys, caret, context menu) and the state followers that keep the menus
// and toolbars in step with the caret.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>

#include "QVGrid.h"
#include "myglobal.h"
#include "mynote.h"
#include "myspell.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvColorPalette.h"
#include "qvrichedit.h"
#include "richtextcommands.h"

namespace {

// Set on an editor once BindRichEditEvents has wired it, so that later calls for the same editor
// do nothing.
constexpr char BoundProperty[] = "qvRichEditBound";
// Marks the window's commands whose keys the note editors hand on.
constexpr char EditorCommandProperty[] = "qvEditorCommand";

// Watches the keys of the note editors for the main window.
class RichEditKeyFilter : public QObject
{
public:
    // The editor is the filter's parent and deletes it, so editor_ stays valid for as long as the
    // filter can be called. The window is just referenced, not owned.
    RichEditKeyFilter(TfrmMain* window, QVRichEdit* editor)
        : QObject(editor), window_(window), editor_(editor)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != editor_)
            return false;
        // The pointer may be read only in the two branches below, where Qt delivers a QKeyEvent.
        // For other event types it has no meaning.
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The editor would take these keys for itself (Ctrl+U deletes a
            // line there, Shift+Ins pastes without the picture rules): the
            // window's commands get them instead.
            if (isCommandKey(key)) {
                // An accepted ShortcutOverride means that the widget wants the key as ordinary
                // input. Ignoring the event, and returning true so that the editor doesn't see it,
                // lets Qt go on to match the window's shortcuts.
                event->ignore();
                return true;
            }
            return false;
        }
        // The result decides who gets the key: true ends it here, false passes it on to the
        // editor.
        if (event->type() == QEvent::KeyPress)
            return window_->RichViewEdit1KeyDown(editor_, key);
        return false;
    }

private:
    // Finds an enabled, marked command whose shortcut equals the pressed key. Disabled commands
    // are skipped, so the editor keeps their keys for itself. Only actions added to the window are
    // searched.
    bool isCommandKey(const QKeyEvent* key) const
    {
        // Holds the key together with its modifiers and is compared as a whole: Ctrl+Shift+B
        // matches ActionBlue but not ActionBold on Ctrl+B.
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : window_->actions()) {
            if (!action->isEnabled() || !action->property(EditorCommandProperty).toBool())
                continue;
            for (const QKeySequence& shortcut : action->shortcuts())
                if (shortcut == pressed)
                    return true;
        }
        return false;
    }

    TfrmMain* window_;
    QVRichEdit* editor_;
};

// Sets a tick from the caret's state without emitting toggled, so no handler takes it for a user's
// choice. A null action is allowed, since menus and toolbars may be absent and their items never
// created.
void setChecked(QAction* action, bool on)
{
    if (action && action->isChecked() != on) {
        const QSignalBlocker blocker(action);
        action->setChecked(on);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

void TfrmMain::createRichTextCommands()
{
    // Meant to run once per window: a second run would create every command again and connect the
    // menu handlers twice. The owner just decides lifetime and place in the object tree; the
    // shortcuts work through addAction on the window.
    QObject* owner = ActionList1 ? ActionList1 : this;
    auto command = [this, owner](const char* name, const char* shortcut, auto handler) {
        auto* action = new QAction(owner);
        action->setObjectName(QLatin1String(name));
        // An empty shortcut text leaves the command without a key; it can then be reached through
        // its menu items and buttons.
        if (shortcut && *shortcut)
            action->setShortcut(QKeySequence(QLatin1String(shortcut)));
        // Lets isCommandKey recognise the command. Without the mark the editor could claim the key
        // first in its ShortcutOverride.
        action->setProperty(EditorCommandProperty, true);
        // Needed twice over: Qt matches the shortcut through the window, and isCommandKey walks
        // the window's action list.
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // A menu item or toolbar button that runs an action.
    auto bound = [](QObject* owner, const char* name, QAction* action, bool checkable = false) {
        // The item is an action of its own with its own name, tick and enabled state, and has no
        // shortcut. Sharing the key with the command would make it ambiguous in Qt, and neither
        // would then run normally.
        auto* item = new QAction(owner);
        item->setObjectName(QLatin1String(name));
        item->setCheckable(checkable);
        // The command is the context object, so the connection ends when the command is deleted.
        // The captured item is the sender and therefore alive during the call.
        QObject::connect(item, &QAction::triggered, action, [item, action] {
            if (item->isCheckable()) {
                // The state follows the caret, not the click.
                const QSignalBlocker blocker(item);
                // Qt has already flipped the tick when triggered arrives, so this flips it back.
                // Clicking an unticked Bold ticks it, this line unticks it, and the command runs;
                // the state follower sets the tick again if the caret's text is now bold.
                item->setChecked(!item->isChecked());
            }
            action->trigger();
        });
        return item;
    };
    // For entries that call a window method directly, with no shared command behind them. They get
    // neither a shortcut nor the editor mark, so a key shown in such a caption must be handled
    // elsewhere.
    auto item = [this](QObject* owner, const char* name, auto handler) {
        auto* action = new QAction(owner);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    // The shortcuts given here are the working ones. ApplyNoteCommandCaptions repeats them as
    // plain text in the menu captions, so a changed key has to be changed in both places.
    ActionBold = command("ActionBold", "Ctrl+B", &TfrmMain::ActionBoldExecute);
    ActionItalic = command("ActionItalic", "Ctrl+I", &TfrmMain::ActionItalicExecute);
    ActionUnderline = command("ActionUnderline", "Ctrl+U", &TfrmMain::ActionUnderlineExecute);
    ActionStrikeout = command("ActionStrikeout", "Ctrl+Shift+O", &TfrmMain::ActionStrikeoutExecute);
    ActionRed = command("ActionRed", "Ctrl+Shift+R", &TfrmMain::ActionRedExecute);
    ActionGreen = command("ActionGreen", "Ctrl+Shift+G", &TfrmMain::ActionGreenExecute);
    ActionBlue = command("ActionBlue", "Ctrl+Shift+B", &TfrmMain::ActionBlueExecute);
    ActionBlack = command("ActionBlack", "Ctrl+Shift+K", &TfrmMain::ActionBlackExecute);
    // The empty string means no shortcut; the four alignment commands are run from the Style menu
    // and its toolbar.
    ActionJustifyLeft = command("ActionJustifyLeft", "", &TfrmMain::ActionJustifyLeftExecute);
    ActionJustifyRight = command("ActionJustifyRight", "", &TfrmMain::ActionJustifyRightExecute);
    ActionJustifyCenter = command("ActionJustifyCenter", "", &TfrmMain::ActionJustifyCenterExecute);
    ActionJustifyBlock = command("ActionJustifyBlock", "", &TfrmMain::ActionJustifyBlockExecute);
    ActionUndo = command("ActionUndo", "Ctrl+Z", &TfrmMain::ActionUndoExecute);
    ActionRedo = command("ActionRedo", "Ctrl+Shift+Z", &TfrmMain::ActionRedoExecute);
    ActionFont = command("ActionFont", "", &TfrmMain::ActionFontExecute);
    ActionList = command("ActionList", "Ctrl+L", &TfrmMain::ActionListExecute);
    ActionNumberedList = command("ActionNumberedList", "Ctrl+Shift+L", &TfrmMain::mnuNumberedListClick);
    ActionBulletsAndNumbering =
        command("ActionBulletsAndNumbering", "", &TfrmMain::ActionBulletsAndNumberingExecute);
    ActionIncLeftIndent = command("ActionIncLeftIndent", "Ctrl+Alt+.", &TfrmMain::ActionIncLeftIndentExecute);
    ActionDecLeftIndent = command("ActionDecLeftIndent", "Ctrl+Alt+,", &TfrmMain::ActionDecLeftIndentExecute);
    ActionParagraphDlg = command("ActionParagraphDlg", "", &TfrmMain::ActionParagraphDlgExecute);
    ActionCopy = command("ActionCopy", "Ctrl+Ins", &TfrmMain::ActionCopyExecute);
    ActionCut = command("ActionCut", "Shift+Del", &TfrmMain::ActionCutExecute);
    ActionSelectAll = command("ActionSelectAll", "Ctrl+A", &TfrmMain::ActionSelectAllExecute);
    ActionInsertDate = command("ActionInsertDate", "Ctrl+D", &TfrmMain::ActionInsertDateExecute);
    ActionInsertTime = command("ActionInsertTime", "Ctrl+T", &TfrmMain::ActionInsertTimeExecute);
    // Array places count from 0, while names, keys and handler arguments count from 1: k = 0 makes
    // ActionInsertUserText1 on Ctrl+1, which calls ActionInsertUserTextExecute(1). The lambda
    // captures k by value because the loop is over when it runs.
    for (int k = 0; k < 5; ++k) {
        const QByteArray name = "ActionInsertUserText" + QByteArray::number(k + 1);
        const QByteArray shortcut = "Ctrl+" + QByteArray::number(k + 1);
        ActionInsertUserText[k] = command(name.constData(), shortcut.constData(),
                                          [this, k] { ActionInsertUserTextExecute(k + 1); });
    }
    ActionReorganize = command("ActionReorganize", "Ctrl+R", &TfrmMain::ActionReorganizeExecute);
    ActionSpellCheck = command("ActionSpellCheck", "F7", &TfrmMain::ActionSpellCheckExecute);
    ActionLiveSpelling = command("ActionLiveSpelling", "Alt+F7", &TfrmMain::ActionLiveSpellingExecute);
    // The paste command exists already (other commands trigger it).
    if (!ActionPaste) {
        ActionPaste = new QAction(owner);
        ActionPaste->setObjectName(QStringLiteral("ActionPaste"));
    }
    // Done for an existing paste command as well as for a new one. Key, mark and membership in the
    // window are all needed for Shift+Ins to get past the editor.
    ActionPaste->setShortcut(QKeySequence(QStringLiteral("Shift+Ins")));
    ActionPaste->setProperty(EditorCommandProperty, true);
    addAction(ActionPaste);
    connect(ActionPaste, &QAction::triggered, this, &TfrmMain::ActionPasteExecute);

    // ---- Edit menu -------------------------------------------------------------
    if (mnuEdit) {
        // The enabled states are worked out each time the menu opens. They are set on the menu
        // items, not on the commands behind them, so a greyed item does not switch off its
        // shortcut.
        connect(mnuEdit, &QMenu::aboutToShow, this, &TfrmMain::mnuEditPopup);
        mnuEdit->addAction(bound(mnuEdit, "mnuEditUndo", ActionUndo));
        mnuEdit->addAction(bound(mnuEdit, "mnuEditRedo", ActionRedo));
        mnuEdit->addSeparator();
        mnuEdit->addAction(bound(mnuEdit, "mnuEditCut", ActionCut));
        mnuEdit->addAction(bound(mnuEdit, "mnuEditCopy", ActionCopy));
        mnuEdit->addAction(bound(mnuEdit, "mnuEditPaste", ActionPaste));
        mnuEdit->addAction(item(mnuEdit, "mnuEditPasteSpecial", &TfrmMain::mnuEditPasteSpecialClick));
        mnuEdit->addAction(bound(mnuEdit, "mnuEditSelectAll", ActionSelectAll));
        mnuEdit->addSeparator();
        mnuEdit->addAction(bound(mnuEdit, "mnuReorganize", ActionReorganize));
        mnuEdit->addAction(item(mnuEdit, "mnuEditSortAsc", &TfrmMain::mnuEditSortAscClick));
        mnuEdit->addAction(item(mnuEdit, "mnuEditSortDesc", &TfrmMain::mnuEditSortDescClick));
        mnuEdit->addSeparator();
        mnuEdit->addAction(item(mnuEdit, "mnuEditItemProperties", &TfrmMain::mnuEditItemPropertiesClick));
        mnuEdit->addSeparator();
        mnuEdit->addAction(bound(mnuEdit, "mnuSpellCheck", ActionSpellCheck));
        // Items with a tick are kept in members because the state followers set them directly; the
        // plain ones are found by their object names when needed.
        mnuLiveSpelling = bound(mnuEdit, "mnuLiveSpelling", ActionLiveSpelling, true);
        mnuEdit->addAction(mnuLiveSpelling);
        mnuWordWrap = item(mnuEdit, "mnuWordWrap", &TfrmMain::mnuWordWrapClick);
        mnuWordWrap->setCheckable(true);
        // Wrapping starts switched on. The tick is also the setting that BindRichEditEvents gives
        // to an editor when it is first bound.
        mnuWordWrap->setChecked(true);
        mnuEdit->addAction(mnuWordWrap);
    }

    // ---- Style menu ------------------------------------------------------------
    auto styleMenu = [this](QWidget* parent, const char* name, const char* itemPrefix) {
        // The nine items must stay the first actions of the menu and in this order, since
        // UpdateStyleMenu matches them to AAA.Styles by position. Item k = 1 belongs to Styles[0].
        auto* menu = new QMenu(parent);
        menu->setObjectName(QLatin1String(name));
        for (int k = 1; k <= 9; ++k) {
            auto* style = new QAction(menu);
            style->setObjectName(QLatin1String(itemPrefix) + QString::number(k));
            // The style number is fixed at creation and counts from 1, so hiding an unused style
            // does not shift the numbers of those after it.
            connect(style, &QAction::triggered, this, [this, k] { mnuApplyStyleClick(k); });
            menu->addAction(style);
        }
        // The menu is captured so that one handler can serve the several style menus.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { mnuApplyStylePopup(menu); });
        return menu;
    };
    if (mnuStyle) {
        connect(mnuStyle, &QMenu::aboutToShow, this, &TfrmMain::mnuStylePopup);
        mnuApplyStyle = styleMenu(mnuStyle, "mnuApplyStyle", "mnuApplyStyle");
        mnuStyle->addMenu(mnuApplyStyle);
        mnuStyle->addAction(item(mnuStyle, "mnuEditStyles", &TfrmMain::mnuEditStylesClick));
        mnuStyle->addSeparator();
        mnuStyle->addAction(bound(mnuStyle, "mnuFont", ActionFont));
        mnuStyle->addAction(bound(mnuStyle, "mnuParagraphDlg", ActionParagraphDlg));
        mnuStyle->addAction(item(mnuStyle, "mnuParagraphBorderAndBackground",
                                 &TfrmMain::mnuParagraphBorderAndBackgroundClick));
        mnuStyle->addSeparator();
        auto* effects = new QMenu(mnuStyle);
        effects->setObjectName(QStringLiteral("mnuFontEffect"));
        // The effect items and the toolbar buttons made further down run the same commands. Both
        // sets are ticked together by RichViewEdit1CurTextStyleChanged.
        mnuBold = bound(effects, "mnuBold", ActionBold, true);
        mnuItalic = bound(effects, "mnuItalic", ActionItalic, true);
        mnuUnderlined = bound(effects, "mnuUnderlined", ActionUnderline, true);
        mnuStrikeout = bound(effects, "mnuStrikeout", ActionStrikeout, true);
        effects->addActions({mnuBold, mnuItalic, mnuUnderlined, mnuStrikeout});
        mnuStyle->addMenu(effects);
        auto* colors = new QMenu(mnuStyle);
        colors->setObjectName(QStringLiteral("mnuFontColor"));
        mnuBlack = bound(colors, "mnuBlack", ActionBlack, true);
        mnuRed = bound(colors, "mnuRed", ActionRed, true);
        mnuGreen = bound(colors, "mnuGreen", ActionGreen, true);
        mnuBlue = bound(colors, "mnuBlue", ActionBlue, true);
        colors->addActions({mnuBlack, mnuRed, mnuGreen, mnuBlue});
        // Carries no tick, unlike the four fixed colours above, so no follower has to keep it up
        // to date.
        colors->addAction(item(colors, "mnuAutomatic", &TfrmMain::mnuAutomaticClick));
        mnuStyle->addMenu(colors);
        mnuStyle->addAction(item(mnuStyle, "mnuTextColor", &TfrmMain::mnuTextColorClick));
        mnuStyle->addAction(item(mnuStyle, "mnuTextBackground", &TfrmMain::mnuTextBackgroundClick));
        auto* alignment = new QMenu(mnuStyle);
        alignment->setObjectName(QStringLiteral("mnuAlignment"));
        mnuJustifyLeft = bound(alignment, "mnuJustifyLeft", ActionJustifyLeft, true);
        mnuJustifyCenter = bound(alignment, "mnuJustifyCenter", ActionJustifyCenter, true);
        mnuJustifyRight = bound(alignment, "mnuJustifyRight", ActionJustifyRight, true);
        mnuJustifyBlock = bound(alignment, "mnuJustifyBlock", ActionJustifyBlock, true);
        alignment->addActions({mnuJustifyLeft, mnuJustifyCenter, mnuJustifyRight, mnuJustifyBlock});
        mnuStyle->addMenu(alignment);
        mnuStyle->addSeparator();
        mnuList = bound(mnuStyle, "mnuList", ActionList, true);
        mnuNumberedList = bound(mnuStyle, "mnuNumberedList", ActionNumberedList, true);
        mnuStyle->addActions({mnuList, mnuNumberedList});
        mnuStyle->addAction(bound(mnuStyle, "mnuBulletsDlg", ActionBulletsAndNumbering));
        mnuStyle->addAction(bound(mnuStyle, "mnuIncLeftIndent", ActionIncLeftIndent));
        mnuStyle->addAction(bound(mnuStyle, "mnuDecLeftIndent", ActionDecLeftIndent));
        // The same styles under their second name in the Style menu.
        mnuFontStyles = styleMenu(mnuStyle, "mnuFontStyles", "mnuApplyFontStyle");
        // The entry is hidden, but the menu still exists and UpdateStyleMenus keeps its nine
        // captions current.
        mnuFontStyles->menuAction()->setVisible(false);
    }

    // ---- Insert menu -----------------------------------------------------------
    if (mnuInsert) {
        connect(mnuInsert, &QMenu::aboutToShow, this, &TfrmMain::mnuInsertPopup);
        mnuInsert->addAction(bound(mnuInsert, "mnuInsertDate", ActionInsertDate));
        mnuInsert->addAction(
            item(mnuInsert, "mnuInsertSpecifiedDate", &TfrmMain::mnuInsertSpecifiedDateClick));
        mnuInsert->addAction(bound(mnuInsert, "mnuInsertTime", ActionInsertTime));
        mnuInsert->addSeparator();
        // The items are kept in an array because their captions come from the user's texts, which
        // ApplyNoteCommandCaptions fills in by index.
        for (int k = 0; k < 5; ++k) {
            const QByteArray name = "mnuTextUserDef" + QByteArray::number(k + 1);
            mnuTextUserDef[k] = bound(mnuInsert, name.constData(), ActionInsertUserText[k]);
            mnuInsert->addAction(mnuTextUserDef[k]);
        }
        mnuInsert->addSeparator();
        mnuInsert->addAction(item(mnuInsert, "mnuInsertImage", &TfrmMain::mnuInsertImageClick));
        mnuInsert->addAction(item(mnuInsert, "mnuInsertFile", &TfrmMain::mnuInsertFileClick));
        mnuInsert->addAction(item(mnuInsert, "mnuInsertSymbol", &TfrmMain::mnuInsertSymbolClick));
        mnuInsert->addAction(
            item(mnuInsert, "mnuInsertHorizontalLine", &TfrmMain::mnuInsertHorizontalLineClick));
        mnuInsert->addAction(item(mnuInsert, "mnuInsertPageBreak", &TfrmMain::mnuInsertPageBreakClick));
    }

    // ---- View menu -------------------------------------------------------------
    if (mnuView) {
        connect(mnuView, &QMenu::aboutToShow, this, &TfrmMain::mnuViewPopup);
        mnuView->addSeparator();
        mnuViewSpecialCharacters =
            item(mnuView, "mnuViewSpecialCharacters", &TfrmMain::mnuViewSpecialCharactersClick);
        mnuViewSpecialCharacters->setCheckable(true);
        mnuView->addAction(mnuViewSpecialCharacters);
        auto* lineBreak = new QMenu(mnuView);
        lineBreak->setObjectName(QStringLiteral("mnuLineBreak"));
        mnuLineBreakOnWindow = item(lineBreak, "mnuLineBreakOnWindow", &TfrmMain::mnuLineBreakOnWindowClick);
        mnuLineBreakOnPrinterMargin =
            item(lineBreak, "mnuLineBreakOnPrinterMargin", &TfrmMain::mnuLineBreakOnPrinterMarginClick);
        // No action group joins these two modes here, so ticking one does not by itself untick the
        // other.
        for (QAction* mode : {mnuLineBreakOnWindow, mnuLineBreakOnPrinterMargin}) {
            mode->setCheckable(true);
            lineBreak->addAction(mode);
        }
        mnuLineBreakOnWindow->setChecked(true);
        mnuView->addMenu(lineBreak);
    }
    if (mnuViewRuler)
        connect(mnuViewRuler, &QAction::triggered, this, &TfrmMain::mnuViewRulerClick);

    // ---- Options menu ----------------------------------------------------------
    if (mnuOptions)
        mnuOptions->addAction(
            item(mnuOptions, "mnuOptionSpellingCheck", &TfrmMain::mnuOptionSpellingCheckClick));

    // ---- The editor's menu -----------------------------------------------------
    if (mnuRight) {
        // Qt calls slots in the order of their connection, so the spelling preparation runs before
        // mnuRightPopup sets the states of the items. Swapping the two lines would swap that
        // order.
        connect(mnuRight, &QMenu::aboutToShow, this, &TfrmMain::mnuRightSpellingPopup);
        connect(mnuRight, &QMenu::aboutToShow, this, &TfrmMain::mnuRightPopup);
        // The context menu has its own item names, apart from those of the Edit menu. That lets
        // mnuRightPopup apply different rules to them while both run the same commands.
        mnuRight->addAction(bound(mnuRight, "mnuRightCut", ActionCut));
        mnuRight->addAction(bound(mnuRight, "mnuRightCopy", ActionCopy));
        mnuRight->addAction(bound(mnuRight, "mnuRightPaste", ActionPaste));
        mnuRight->addAction(bound(mnuRight, "mnuRightSelectAll", ActionSelectAll));
        mnuRight->addAction(bound(mnuRight, "mnuRightReorganize", ActionReorganize));
        mnuRight->addSeparator();
        mnuRight->addAction(bound(mnuRight, "mnuRightFont", ActionFont));
        mnuRight->addAction(bound(mnuRight, "mnuRightParagraphDlg", ActionParagraphDlg));
        mnuRight->addAction(bound(mnuRight, "mnuRightBulletsDlg", ActionBulletsAndNumbering));
        mnuRight->addAction(item(mnuRight, "mnuRightParagraphBorderAndBackground",
                                 &TfrmMain::mnuParagraphBorderAndBackgroundClick));
        mnuRightApplyStyle = styleMenu(mnuRight, "mnuRightApplyStyle", "mnuRightApplyStyle");
        mnuRight->addMenu(mnuRightApplyStyle);
        mnuRight->addAction(item(mnuRight, "mnuRightEditStyles", &TfrmMain::mnuEditStylesClick));
        mnuRight->addAction(
            item(mnuRight, "mnuRightEditItemProperties", &TfrmMain::mnuEditItemPropertiesClick));
        // Table entries pass their command code through a lambda, since TableCommand takes an
        // argument and triggered supplies no such value.
        mnuRight->addAction(
            item(mnuRight, "mnuRightTableProperties", [this] { TableCommand(TableCmd::Properties); }));
        mnuRight->addAction(
            item(mnuRight, "mnuRightSelectTable", [this] { TableCommand(TableCmd::SelectTable); }));
        mnuRight->addSeparator();
        mnuRight->addAction(item(mnuRight, "mnuRightAddWord", &TfrmMain::mnuRightAddWordClick));
        mnuRight->addAction(item(mnuRight, "mnuRightIgnoreAllWords", &TfrmMain::mnuRightIgnoreAllWordsClick));
        mnuRight->addAction(item(mnuRight, "mnuRightSpellOptions", &TfrmMain::mnuRightSpellOptionsClick));
    }

    // ---- Toolbars ----------------------------------------------------------------
    if (TBEdit) {
        TBEdit->addAction(bound(TBEdit, "pbUndo", ActionUndo));
        TBEdit->addAction(bound(TBEdit, "pbRedo", ActionRedo));
        TBEdit->addAction(bound(TBEdit, "pbCut", ActionCut));
        TBEdit->addAction(bound(TBEdit, "pbCopy", ActionCopy));
        TBEdit->addAction(bound(TBEdit, "pbPaste", ActionPaste));
        TBEdit->addAction(bound(TBEdit, "pbSpellCheck", ActionSpellCheck));
        pbLiveSpelling = bound(TBEdit, "pbLiveSpelling", ActionLiveSpelling, true);
        TBEdit->addAction(pbLiveSpelling);
        TBEdit->setVisible(true);
    }
    if (TBStyle) {
        // Buttons with a tick are made first and added in groups below, so the order on the
        // toolbar comes from the addActions calls and not from the order of creation.
        pbBold = bound(TBStyle, "pbBold", ActionBold, true);
        pbItalic = bound(TBStyle, "pbItalic", ActionItalic, true);
        pbUnderlined = bound(TBStyle, "pbUnderlined", ActionUnderline, true);
        pbStrikeout = bound(TBStyle, "pbStrikeout", ActionStrikeout, true);
        pbJustifyLeft = bound(TBStyle, "pbJustifyLeft", ActionJustifyLeft, true);
        pbJustifyCenter = bound(TBStyle, "pbJustifyCenter", ActionJustifyCenter, true);
        pbJustifyRight = bound(TBStyle, "pbJustifyRight", ActionJustifyRight, true);
        pbJustifyBlock = bound(TBStyle, "pbJustifyBlock", ActionJustifyBlock, true);
        pbPunkte = bound(TBStyle, "pbPunkte", ActionList, true);
        pbNumberedList = bound(TBStyle, "pbNumberedList", ActionNumberedList, true);
        TBStyle->addActions({pbBold, pbItalic, pbUnderlined, pbStrikeout});
        TBStyle->addSeparator();
        TBStyle->addActions({pbJustifyLeft, pbJustifyCenter, pbJustifyRight, pbJustifyBlock});
        TBStyle->addSeparator();
        TBStyle->addActions({pbPunkte, pbNumberedList});
        TBStyle->addAction(bound(TBStyle, "pbIncIndent", ActionIncLeftIndent));
        TBStyle->addAction(bound(TBStyle, "pbDecIndent", ActionDecLeftIndent));
        TBStyle->setVisible(true);
    }
    if (TBFont) {
        dfFontName = new QFontComboBox(TBFont);
        dfFontName->setObjectName(QStringLiteral("dfFontName"));
        dfFontName->setAccessibleName(QStringLiteral("Font name"));
        // The box takes the focus by a click but is skipped by the Tab key.
        dfFontName->setFocusPolicy(Qt::ClickFocus);
        // The activated signal comes from a user's choice and not from setCurrentFont, so the
        // caret follower can show another font without changing the text.
        connect(dfFontName, &QComboBox::activated, this, [this] {
            dfFontNameSelectFontName();
            dfFontNameCloseUp();
        });
        TBFont->addWidget(dfFontName);
        dfFontSize = new QComboBox(TBFont);
        dfFontSize->setObjectName(QStringLiteral("dfFontSize"));
        dfFontSize->setAccessibleName(QStringLiteral("Font size"));
        // Editable so that sizes outside the standard list can be shown and typed, such as 13.
        dfFontSize->setEditable(true);
        dfFontSize->setFocusPolicy(Qt::ClickFocus);
        for (int size : QFontDatabase::standardSizes())
            dfFontSize->addItem(QString::number(size));
        connect(dfFontSize, &QComboBox::activated, this, &TfrmMain::dfFontSizeChange);
        // A typed size takes effect on Return. Merely editing the field changes nothing, so a
        // half-typed 1 on the way to 14 is not applied.
        connect(dfFontSize->lineEdit(), &QLineEdit::returnPressed, this, &TfrmMain::dfFontSizeChange);
        TBFont->addWidget(dfFontSize);
        TBFont->setVisible(true);
    }
    if (TBColor) {
        pbBlack = bound(TBColor, "pbBlack", ActionBlack, true);
        pbRed = bound(TBColor, "pbRed", ActionRed, true);
        pbGreen = bound(TBColor, "pbGreen", ActionGreen, true);
        pbBlue = bound(TBColor, "pbBlue", ActionBlue, true);
        TBColor->addActions({pbBlack, pbRed, pbGreen, pbBlue});
        TBColor->addAction(item(TBColor, "pbTextColor", &TfrmMain::mnuTextColorClick));
        TBColor->addAction(item(TBColor, "pbTextBackground", &TfrmMain::mnuTextBackgroundClick));
        TBColor->setVisible(true);
    }
    // Must come after the creation of the items, because captions are assigned by searching for
    // object names.
    ApplyNoteCommandCaptions();
}

// Sets the texts by object name and creates nothing, so it can run again when captions or user
// texts have changed. A name that matches no object is passed over, which lets it cope with absent
// menus and toolbars.
void TfrmMain::ApplyNoteCommandCaptions()
{
    auto set = [this](const char* name, const QString& text) {
        // The name must match in full: "mnuApplyStyle" does not touch the style items
        // "mnuApplyStyle1" and so on. Where several actions share a name, all of them get the
        // text.
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setText(text);
        // Submenus are not actions themselves, so the first search misses them. They are looked up
        // separately and their title is set.
        for (QMenu* menu : findChildren<QMenu*>(QLatin1String(name))) {
            menu->setTitle(text);
            menu->menuAction()->setText(text);
        }
    };
    // The dots are added here, so the translated text must come without them.
    auto dots = [](int number) { return GetText(number) + QStringLiteral("..."); };
    // Qt menus draw the part after the tab in the shortcut column. It is display text alone and
    // binds no key; the items need it because they carry no shortcut of their own.
    auto withKey = [](const QString& text, const char* key) {
        return text + QLatin1Char('\t') + QLatin1String(key);
    };
    set("mnuEditUndo", withKey(GetText(2069), "Ctrl+Z"));
    set("mnuEditRedo", withKey(GetText(2137), "Ctrl+Shift+Z"));
    set("mnuEditCut", withKey(GetText(2009), "Shift+Del"));
    set("mnuEditCopy", withKey(GetText(2007), "Ctrl+Ins"));
    set("mnuEditPaste", withKey(GetText(2008), "Shift+Ins"));
    set("mnuEditPasteSpecial", withKey(dots(2239), "Ctrl+Shift+V"));
    set("mnuEditSelectAll", withKey(GetText(2057), "Ctrl+A"));
    set("mnuReorganize", withKey(GetText(2240), "Ctrl+R"));
    set("mnuEditSortAsc", GetText(2112));
    set("mnuEditSortDesc", GetText(2113));
    set("mnuEditItemProperties", dots(2248));
    set("mnuSpellCheck", withKey(GetText(2241), "F7"));
    set("mnuLiveSpelling", withKey(GetText(2382), "Alt+F7"));
    set("mnuWordWrap", GetText(2521));
    set("mnuApplyStyle", GetText(2244));
    set("mnuFontStyles", GetText(2244));
    set("mnuRightApplyStyle", GetText(2244));
    set("mnuEditStyles", dots(2246));
    set("mnuRightEditStyles", dots(2246));
    set("mnuFont", dots(2158));
    set("mnuRightFont", dots(2158));
    set("mnuParagraphDlg", dots(2242));
    set("mnuRightParagraphDlg", dots(2242));
    set("mnuParagraphBorderAndBackground", dots(2243));
    set("mnuRightParagraphBorderAndBackground", dots(2243));
    set("mnuFontEffect", GetText(2254));
    set("mnuBold", withKey(GetText(2012), "Ctrl+B"));
    set("mnuItalic", withKey(GetText(2013), "Ctrl+I"));
    set("mnuUnderlined", withKey(GetText(2014), "Ctrl+U"));
    set("mnuStrikeout", withKey(GetText(2135), "Ctrl+Shift+O"));
    set("mnuFontColor", GetText(2245));
    set("mnuBlack", withKey(GetText(2015), "Ctrl+Shift+K"));
    set("mnuRed", withKey(GetText(2016), "Ctrl+Shift+R"));
    set("mnuGreen", withKey(GetText(2017), "Ctrl+Shift+G"));
    set("mnuBlue", withKey(GetText(2018), "Ctrl+Shift+B"));
    set("mnuAutomatic", GetText(3303));
    set("mnuTextColor", dots(2255));
    set("mnuTextBackground", dots(2256));
    set("mnuGridTextColor", GetText(2255));
    set("mnuGridBackColor", GetText(2256));
    set("mnuGridBackColorAutomatic", GetText(3303));
    // The palettes are found by type, not by name, so all of those below the window get the same
    // text.
    for (TQVColorPalette* palette : findChildren<TQVColorPalette*>())
        palette->SetMoreColorsText(dots(3306));
    set("mnuAlignment", GetText(2257));
    set("mnuJustifyLeft", GetText(2258));
    set("mnuJustifyRight", GetText(2259));
    set("mnuJustifyCenter", GetText(2260));
    set("mnuJustifyBlock", GetText(2261));
    set("mnuList", withKey(GetText(2019), "Ctrl+L"));
    set("mnuNumberedList", withKey(GetText(2262), "Ctrl+Shift+L"));
    set("mnuBulletsDlg", dots(2247));
    set("mnuRightBulletsDlg", dots(2247));
    set("mnuIncLeftIndent", withKey(GetText(2263), "Ctrl+Alt+."));
    set("mnuDecLeftIndent", withKey(GetText(2264), "Ctrl+Alt+,"));
    set("mnuInsertDate", withKey(GetText(2021), "Ctrl+D"));
    set("mnuInsertSpecifiedDate", dots(2253));
    set("mnuInsertTime", withKey(GetText(2022), "Ctrl+T"));
    set("mnuInsertImage", dots(2180));

    set("mnuRightGraphPicture", dots(2180));
    set("mnuInsertSymbol", dots(2267));
    set("mnuInsertHorizontalLine", GetText(2268));
    set("mnuInsertPageBreak", GetText(2266));
    set("mnuViewSpecialCharacters", GetText(2296));
    set("mnuLineBreak", GetText(2297));
    set("mnuLineBreakOnWindow", GetText(2192));
    set("mnuLineBreakOnPrinterMargin", GetText(2193));
    set("mnuOptionSpellingCheck", dots(2529));
    set("mnuRightSpellOptions", dots(2529));
    set("mnuRightAddWord", GetText(2527));
    set("mnuRightIgnoreAllWords", GetText(2528));
    set("mnuRightSelectAll", withKey(GetText(2057), "Ctrl+A"));
    set("mnuRightReorganize", withKey(GetText(2240), "Ctrl+R"));
    set("mnuRightEditItemProperties", dots(2248));
    // Toolbar buttons.
    const std::pair<const char*, int> buttons[] = {
        {"pbUndo", 2069},           {"pbRedo", 2137},         {"pbCut", 2009},
        {"pbCopy", 2007},           {"pbPaste", 2008},        {"pbSpellCheck", 2241},
        {"pbLiveSpelling", 2382},   {"pbBold", 2012},         {"pbItalic", 2013},
        {"pbUnderlined", 2014},     {"pbStrikeout", 2135},    {"pbJustifyLeft", 2258},
        {"pbJustifyCenter", 2260},  {"pbJustifyRight", 2259}, {"pbJustifyBlock", 2261},
        {"pbPunkte", 2019},         {"pbNumberedList", 2262}, {"pbIncIndent", 2263},
        {"pbDecIndent", 2264},      {"pbBlack", 2015},        {"pbRed", 2016},
        {"pbGreen", 2017},          {"pbBlue", 2018},         {"pbTextColor", 2255},
        {"pbTextBackground", 2256},
    };
    // The buttons reuse the text numbers of the matching menu items but leave out the key part,
    // which is a menu convention.
    for (const auto& [name, number] : buttons)
        set(name, GetText(number));
    // The user texts: "&k: " and the text.
    const QString* texts[5] = {&AAA.UserdefText1, &AAA.UserdefText2, &AAA.UserdefText3, &AAA.UserdefText4,
                               &AAA.UserdefText5};
    // For k = 0 and the text "Regards" the caption is "&1: Regards", then a tab and "Ctrl+1"; both
    // %1 places take the number. The user's text is put in last, so a percent sign in it is not
    // taken for a place to fill.
    for (int k = 0; k < 5; ++k)
        if (mnuTextUserDef[k])
            mnuTextUserDef[k]->setText(QStringLiteral("&%1: %2\tCtrl+%1").arg(k + 1).arg(*texts[k]));
    ApplyNoteFileCommandCaptions();
}

// ---------------------------------------------------------------------------
// The note editors
// ---------------------------------------------------------------------------

namespace {

// Gives null outside the notes module, without an active note, or when the note is of another
// class. Callers can therefore test one pointer instead of three conditions.
TMyNote* notesModuleNote(const TfrmMain* window)
{
    return window->IsNotesModule() ? dynamic_cast<TMyNote*>(window->CurrentNote()) : nullptr;
}

} // namespace

// Covers read-only rich text too, so the followers can show the caret's formatting there. Code
// that changes text needs EditableRichEdit instead.
QVRichEdit* TfrmMain::CurrentRichEdit() const
{
    TMyNote* note = notesModuleNote(this);
    if (!note || !note->RichEdit || !(note->IsRichText() || note->IsRichTextReadOnly()))
        return nullptr;
    return note->RichEdit;
}

// Both the note and its editor must allow changes; a lock on either one gives null. When it
// returns an editor, it is the one CurrentRichEdit would give for that note.
QVRichEdit* TfrmMain::EditableRichEdit() const
{
    TMyNote* note = notesModuleNote(this);
    if (!note || !note->IsRichText() || note->ReadOnly || !note->RichEdit || note->RichEdit->isReadOnly())
        return nullptr;
    return note->RichEdit;
}

// Asks the active note directly, without the module test in notesModuleNote. Read-only rich text
// is left out unless IsRichText holds for it.
bool TfrmMain::IsPictureSelected() const
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    return note && note->IsRichText() && richedit::IsPictureSelected(note->RichEdit);
}

// Unlike the picture and table tests beside it, this one accepts read-only rich text as well.
bool TfrmMain::IsCaretOnLink() const
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    return note && (note->IsRichText() || note->IsRichTextReadOnly()) &&
           richedit::IsCaretOnLink(note->RichEdit);
}

// Concerns a table inside rich text. A note that is itself a table is recognised by IsTable and
// gives false here unless it also counts as rich text.
bool TfrmMain::IsCaretInRichTable() const
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    return note && note->IsRichText() && richedit::IsCaretInTable(note->RichEdit);
}

// Called on each paragraph update of the current editor, so repeated calls must return quickly and
// connect nothing twice. Null, RichViewEdit1 and editors already marked are turned away at once.
void TfrmMain::BindRichEditEvents(QVRichEdit* editor)
{
    if (!editor || editor == RichViewEdit1 || editor->property(BoundProperty).toBool())
        return;
    editor->setProperty(BoundProperty, true);
    // Nobody keeps the filter pointer, because the editor as its parent deletes it.
    editor->installEventFilter(new RichEditKeyFilter(this, editor));
    // What is dropped comes in as a paste does.
    editor->setMimeDataInserter(
        [editor](const QMimeData* data) { return richedit::InsertMimeData(editor, data); });
    // The window is the context object, so the connection ends with either side. The captured
    // editor is the sender and so exists whenever the lambda runs.
    connect(editor, &QVRichEdit::caretMoved, this, [this, editor] {
        // An editor in the background may move its caret too; its formatting must not show up in
        // the menus and toolbars of the active tab.
        if (editor != CurrentRichEdit())
            return;
        // The paragraph follower also brings the letter state and the list
        // buttons up to date.
        RichViewEdit1CurParaStyleChanged();
    });
    // Without a context menu in the window the editor keeps its usual one.
    if (mnuRight) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& point) {
            // The menu works on the word clicked (spelling suggestions); a
            // selection stays for the clipboard commands.
            const QTextCursor clicked = editor->cursorForPosition(point);
            // Moving the caret would drop the selection, so that happens only when there is none.
            // The clicked position is still handed to the spelling menu in both cases.
            if (!editor->hasSelection())
                editor->setTextCursor(clicked);
            // Must come before popup: opening the menu emits aboutToShow, and the spelling
            // preparation connected to it needs the clicked place.
            SetSpellingMenuPosition(editor, clicked.position());
            if (!mnuRight->isEmpty())
                mnuRight->popup(editor->viewport()->mapToGlobal(point));
        });
    }
    // The flag is saved because taking over a view setting is no edit. It is put back below, so an
    // unchanged note is not marked for saving, and a changed one does not lose its mark.
    const bool modified = editor->isModified();
    if (mnuWordWrap)
        editor->setWordWrap(mnuWordWrap->isChecked());
    editor->setModified(modified);
    // ApplyLineBreakMode is given no editor, so it is called just when the newly bound one is the
    // current one.
    if (editor == CurrentRichEdit())
        ApplyLineBreakMode();
}

// Called by the key filter before the editor sees the key. True means the key is used up, false
// lets the editor handle it.
bool TfrmMain::RichViewEdit1KeyDown(QVRichEdit* editor, QKeyEvent* event)
{
    if (!editor)
        return false;
    const int key = event->key();
    // These keys end a word. The link work happens before the key is inserted, while the caret
    // still stands right behind the address. Modifiers are not looked at, so Shift+Return takes
    // this path as well.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (AAA.AutoURLDetection && !editor->isReadOnly())
            richedit::LinkUrlBeforeCaret(editor);
        // Runs after the detection, so that a link just made is ended too and the text typed next
        // does not join it. This happens even with detection switched off, for links that were
        // there already.
        richedit::EndLinkAtCaret(editor);
        return false;
    }
    // Drops flags such as the keypad's, which would spoil the exact comparison further down. The
    // Alt test then leaves out Ctrl+Alt, which Windows reports for AltGr, so characters typed with
    // AltGr still arrive.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // An Alt+letter that no menu took as its accelerator reaches the editor
    // as a typed character: it types nothing.
    if ((modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
        !event->text().isEmpty() && event->text().at(0).isPrint())
        return true;
    // The Paste Special item carries no shortcut, just the key's text in its caption, so this is
    // where the key works. The modifiers must match exactly; with Alt added it is not taken.
    if (key == Qt::Key_V && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        mnuEditPasteSpecialClick();
        return true;
    }
    // Catches the platform's usual paste keys, such as Ctrl+V, beside the command's own Shift+Ins.
    // Both then follow the same paste rules instead of the editor's own.
    if (event->matches(QKeySequence::Paste)) {
        ActionPasteExecute();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// State followers
// ---------------------------------------------------------------------------

void TfrmMain::RichViewEdit1CurParaStyleChanged()
{
    // Without a rich-text editor the ticks stay as they were; nothing is cleared here.
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor)
        return;
    // The editor of a tab becomes current here first (tab change, note
    // shown): it gets the main window's handlers and view settings.
    BindRichEditEvents(editor);
    // The marks are an option of each document while the menu holds one setting, so every editor
    // is brought in line when it becomes current.
    if (mnuViewSpecialCharacters) {
        QTextOption option = editor->document()->defaultTextOption();
        const QTextOption::Flags marks =
            QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
        // Both flags have to be set. A document showing only tabs and spaces counts as not shown,
        // and gets the second flag when the menu item is ticked.
        const bool shown = (option.flags() & marks) == marks;
        // The option is written only on a difference, which spares the document a new layout at
        // each caret move.
        if (shown != mnuViewSpecialCharacters->isChecked()) {
            // Showing marks is a matter of view. The flag is restored below so that switching them
            // does not make the note count as edited.
            const bool modified = editor->isModified();
            option.setFlags(mnuViewSpecialCharacters->isChecked() ? option.flags() | marks
                                                                  : option.flags() & ~marks);
            editor->document()->setDefaultTextOption(option);
            editor->setModified(modified);
        }
    }
    // The old value is saved and put back instead of simply clearing the flag. A call made while
    // an outer one is updating then leaves the flag raised for the rest of that outer update.
    const bool updating = FUpdatingControls;
    FUpdatingControls = true;
    // Each comparison below is for equality, so at most one alignment gets its tick. Justified
    // text ticks the block item and unticks the other three.
    const Qt::Alignment alignment = richedit::CaretAlignment(editor);
    for (QAction* action : {mnuJustifyLeft, pbJustifyLeft})
        setChecked(action, alignment == Qt::AlignLeft);
    for (QAction* action : {mnuJustifyCenter, pbJustifyCenter})
        setChecked(action, alignment == Qt::AlignHCenter);
    for (QAction* action : {mnuJustifyRight, pbJustifyRight})
        setChecked(action, alignment == Qt::AlignRight);
    for (QAction* action : {mnuJustifyBlock, pbJustifyBlock})
        setChecked(action, alignment == Qt::AlignJustify);
    // Live spelling and word wrap belong to each editor.
    for (QAction* action : {mnuLiveSpelling, pbLiveSpelling})
        setChecked(action, IsLiveSpelling(editor));
    // The menu tick follows the editor now shown, so two tabs can differ in wrapping and the item
    // changes with the tab.
    setChecked(mnuWordWrap, editor->wordWrap());
    FUpdatingControls = updating;
    // The letter state and the lists are refreshed last, each by its own method, so a caret move
    // needs to call just this one follower.
    RichViewEdit1CurTextStyleChanged();
    UpdateListCommands();
}

// Copies the format at the caret into the font boxes, the ticks and the table buttons. It changes
// no text and can be called at any time; without a current rich-text editor it does nothing.
void TfrmMain::RichViewEdit1CurTextStyleChanged()
{
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor)
        return;
    const bool updating = FUpdatingControls;
    FUpdatingControls = true;
    const richedit::CaretTextState state = richedit::CaretText(editor);
    // Written only when the family differs, so moving through text of one font does not reset the
    // box each time.
    if (dfFontName && dfFontName->currentFont().family() != state.fontFamily)
        dfFontName->setCurrentFont(QFont(state.fontFamily));
    // The size goes in as text and not as a list choice, so a size missing from the list still
    // shows. This does not emit activated, so dfFontSizeChange is not run by it.
    if (dfFontSize && dfFontSize->currentText() != QString::number(state.fontSize))
        dfFontSize->setEditText(QString::number(state.fontSize));
    for (QAction* action : {mnuBold, pbBold})
        setChecked(action, state.bold);
    for (QAction* action : {mnuItalic, pbItalic})
        setChecked(action, state.italic);
    for (QAction* action : {mnuUnderlined, pbUnderlined})
        setChecked(action, state.underline);
    for (QAction* action : {mnuStrikeout, pbStrikeout})
        setChecked(action, state.strikeOut);
    // The colour has to match exactly. Text in any other colour leaves all four colour items
    // unticked.
    for (QAction* action : {mnuBlack, pbBlack})
        setChecked(action, state.color == clBlack);
    for (QAction* action : {mnuRed, pbRed})
        setChecked(action, state.color == clRed);
    for (QAction* action : {mnuGreen, pbGreen})
        setChecked(action, state.color == clGreen);
    for (QAction* action : {mnuBlue, pbBlue})
        setChecked(action, state.color == clBlue);
    const bool inTable = IsCaretInRichTable();
    // The table buttons also serve notes that are tables themselves, so the note is looked at as
    // well as the rich-text caret.
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    const bool tableNote = note && note->IsTable();
    // The table buttons belong to the table toolbar; looking for them there
    // and not among all of the window's objects keeps each caret move quick.
    QObject* tableButtons = TBTable ? static_cast<QObject*>(TBTable) : this;
    // With a table toolbar its direct children are enough. Without one the search starts at the
    // window and must go down the whole tree, as the buttons could sit at any depth.
    const Qt::FindChildOptions where = TBTable ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively;
    auto enable = [tableButtons, where](const char* name, bool on) {
        for (QAction* action : tableButtons->findChildren<QAction*>(QLatin1String(name), where))
            action->setEnabled(on);
    };
    // The properties button needs a table within rich text, while the four row and column buttons
    // also work for a table note. With the caret in plain rich text all five are off.
    enable("pbTableProperties", inTable);
    for (const char* name : {"pbTableInsertRow", "pbTableInsertCol", "pbTableDeleteRow", "pbTableDeleteCol"})
        enable(name, inTable || tableNote);
    FUpdatingControls = updating;
}

// Bullets and numbers exclude each other because one kind is compared twice. Outside a list, or in
// another kind, both pairs of ticks are cleared.
void TfrmMain::UpdateListCommands()
{
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor)
        return;
    const richedit::ListKind kind = richedit::CaretListKind(editor);
    for (QAction* action : {mnuList, pbPunkte})
        setChecked(action, kind == richedit::ListKind::Bullets);
    for (QAction* action : {mnuNumberedList, pbNumberedList})
        setChecked(action, kind == richedit::ListKind::Numbers);
}

// ---------------------------------------------------------------------------
// Menu preparation
// ---------------------------------------------------------------------------

namespace {

// Searches all levels below the given object, so passing a single menu instead of the window
// limits both the reach and the cost. Names without a match are skipped, and actions sharing a
// name are all set.
void enableItems(QObject* window, std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        for (QAction* action : window->findChildren<QAction*>(QLatin1String(name)))
            action->setEnabled(on);
}

} // namespace

// Sets the states from the note as it is when the menu opens. Outside the notes module note is
// null, so nearly every condition turns false and the items are greyed.
void TfrmMain::mnuEditPopup()
{
    auto* note = notesModuleNote(this);
    const bool rich = note && note->IsRichText();
    const bool table = note && note->IsTable();
    const bool diagram = note && note->IsDiagram();
    const bool editable = note && !note->ReadOnly && (rich || table || diagram);
    // The test for rich text comes first and guards the use of the editor; with no note, or
    // another kind, the editor is not touched.
    const bool selection = rich && note->RichEdit->hasSelection();
    const bool canPaste = rich && richedit::CanPaste(note->RichEdit);
    enableItems(this, {"mnuEditUndo", "mnuEditRedo", "mnuEditSelectAll"}, editable);
    // For tables and diagrams these stay enabled without asking for a selection; rich text has to
    // have one.
    enableItems(this, {"mnuEditCopy", "mnuEditCut", "mnuEditDelete"}, selection || table || diagram);
    enableItems(this, {"mnuEditPaste"}, canPaste || table || diagram);
    enableItems(this, {"mnuEditPasteSpecial"}, canPaste);
    // Pasting into a new note does not depend on the kind of the current one. It needs an editor
    // object and at least one form that PasteForms finds on the clipboard.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    enableItems(this, {"mnuEditPasteIntoNewNote"},
                note && note->RichEdit && clipboard &&
                    !richedit::PasteForms(clipboard->mimeData()).isEmpty());
    // These work on selected rich text, so tables and diagrams leave them greyed.
    enableItems(this, {"mnuReorganize", "mnuEditSortAsc", "mnuEditSortDesc"}, selection);
    enableItems(this, {"mnuFind1", "mnuFindNext", "mnuReplace", "mnuSpellCheck"}, rich || table);
    enableItems(this, {"mnuAddReferenceToNote", "mnuBookmarks"}, rich);
    enableItems(this, {"mnuEditItemProperties"}, IsPictureSelected());
    enableItems(this, {"mnuEditLink"}, rich && IsCaretOnLink());
    if (mnuWordWrap) {
        mnuWordWrap->setEnabled(rich);
        // Without rich text the tick keeps its value, because it is still the setting handed to
        // the next editor that is bound. Clearing it here would switch off wrapping for that
        // editor.
        setChecked(mnuWordWrap, rich ? note->RichEdit->wordWrap() : mnuWordWrap->isChecked());
    }
    if (mnuLiveSpelling) {
        mnuLiveSpelling->setEnabled(rich);
        // Unlike word wrap, this tick is cleared when no rich text is active, since it reports the
        // state of one editor and is not read as a default here.
        setChecked(mnuLiveSpelling, rich && IsLiveSpelling(note->RichEdit));
    }
}

// Goes by the editor and not by the kind of note, so read-only rich text keeps the copying entries
// while those that change text are greyed.
void TfrmMain::mnuRightPopup()
{
    QVRichEdit* editor = CurrentRichEdit();
    const bool selection = editor && editor->hasSelection();
    // True when the current editor is also the editable one. The first test keeps two null
    // pointers from comparing as equal.
    const bool editable = editor && editor == EditableRichEdit();
    // The Delete item stays as it is: the diagram's Delete key runs it too.
    enableItems(mnuRight, {"mnuRightCopy", "mnuRightReorganize", "mnuRightAddTodo"}, selection);
    // Cutting needs both a selection and the right to change text; copying above needs the
    // selection alone.
    enableItems(mnuRight, {"mnuRightCut"}, selection && editable);
    enableItems(mnuRight, {"mnuRightPaste"}, editable && richedit::CanPaste(editor));
    // Asks the editor directly instead of calling IsCaretInRichTable, which accepts only notes
    // where IsRichText holds.
    const bool inTable = editor && richedit::IsCaretInTable(editor);
    for (QAction* action : mnuRight->findChildren<QAction*>(QStringLiteral("mnuRightSelectTable")))
        action->setVisible(inTable);
    for (QAction* action : mnuRight->findChildren<QAction*>(QStringLiteral("mnuRightTableProperties"))) {
        action->setVisible(inTable);
        // Visibility follows the caret, the enabled state follows the right to edit. In a table of
        // a read-only note the entry is shown but greyed.
        action->setEnabled(editable);
    }
    // Picture properties are hidden, not greyed, when no picture is selected, which keeps the
    // context menu short.
    for (QAction* action : mnuRight->findChildren<QAction*>(QStringLiteral("mnuRightEditItemProperties")))
        action->setVisible(IsPictureSelected());
}

// Three levels: dates, times and user texts go into rich text and tables, pictures into rich text
// and diagrams, and the remaining entries into rich text alone.
void TfrmMain::mnuInsertPopup()
{
    auto* note = notesModuleNote(this);
    const bool rich = note && note->IsRichText();
    const bool table = note && note->IsTable();
    const bool diagram = note && note->IsDiagram();
    enableItems(this,
                {"mnuInsertDate", "mnuInsertSpecifiedDate", "mnuInsertTime", "mnuTextUserDef1",
                 "mnuTextUserDef2", "mnuTextUserDef3", "mnuTextUserDef4", "mnuTextUserDef5",
                 "mnuAddReferenceToNote"},
                rich || table);
    // The toolbar and context menu have other object names, so these rules reach just the items
    // named here.
    enableItems(this, {"mnuInsertImage"}, rich || diagram);
    enableItems(this,
                {"mnuInsertSymbol", "mnuInsertHyperlink", "mnuInsertFile", "mnuInsertHorizontalLine",
                 "mnuInsertPageBreak"},
                rich);
}

// Greys what needs rich text and swaps the colour entries by the kind of note, so that one Style
// menu serves both rich text and tables.
void TfrmMain::mnuStylePopup()
{
    auto* note = notesModuleNote(this);
    const bool rich = note && note->IsRichText();
    const bool table = note && note->IsTable();
    enableItems(this,
                {"mnuApplyStyleItem", "mnuFont", "mnuParagraphDlg", "mnuParagraphBorderAndBackground",
                 "mnuAlignmentItem", "mnuList", "mnuNumberedList", "mnuBulletsDlg", "mnuIncLeftIndent",
                 "mnuDecLeftIndent", "mnuHighlightAllUrls"},
                rich);
    // A submenu is shown in its parent through its menuAction, so that is what must be disabled;
    // the menu object itself has a separate state.
    if (mnuApplyStyle)
        mnuApplyStyle->menuAction()->setEnabled(rich);
    if (QMenu* alignment = findChild<QMenu*>(QStringLiteral("mnuAlignment")))
        alignment->menuAction()->setEnabled(rich);
    // Hidden for anything but rich text. For a table note the two grid colour menus take their
    // place, so the same caption does not appear twice.
    for (const char* name : {"mnuTextColor", "mnuTextBackground"})
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setVisible(rich);
    // The colour drop-downs of table notes, the same as on the toolbar.
    for (const char* name : {"mnuGridTextColor", "mnuGridBackColor"})
        if (QMenu* menu = findChild<QMenu*>(QLatin1String(name)))
            menu->menuAction()->setVisible(table);
    // Effects and fixed colours apply to rich text and to table notes alike, so these two submenus
    // are greyed only when neither is active.
    for (const char* name : {"mnuFontColor", "mnuFontEffect"})
        if (QMenu* menu = findChild<QMenu*>(QLatin1String(name)))
            menu->menuAction()->setEnabled(rich || table);
}

// Uses two separate measures: the module decides what is visible, and the kind of note decides
// what is enabled. With a diagram open in the notes module, the ruler entry is shown but greyed.
void TfrmMain::mnuViewPopup()
{
    const bool notes = IsNotesModule();
    auto* note = notesModuleNote(this);
    const bool rich = note && note->IsRichText();
    for (QAction* action : {mnuViewRuler, mnuViewSpecialCharacters})
        if (action) {
            action->setEnabled(rich);
            action->setVisible(notes);
        }
    if (QMenu* lineBreak = findChild<QMenu*>(QStringLiteral("mnuLineBreak"))) {
        lineBreak->menuAction()->setEnabled(rich);
        lineBreak->menuAction()->setVisible(notes);
    }
    // This menu is shared by the modules, so entries of the to-do list and the contacts are shown
    // or hidden here as well.
    if (mnuTodoShowInputLine)
        mnuTodoShowInputLine->setVisible(IsTodoModule());
    for (const char* name : {"mnuTodoColumns"})
        if (QMenu* menu = findChild<QMenu*>(QLatin1String(name)))
            menu->menuAction()->setVisible(IsTodoModule());
    if (QMenu* menu = findChild<QMenu*>(QStringLiteral("mnuAdrColumns")))
        menu->menuAction()->setVisible(IsContactsModule());
}

void TfrmMain::mnuHelpPopup()
{
    // Asks for the keys held at this moment, not those of the last event processed, which could be
    // out of date when the menu opens.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (mnuDeleteVEDEVORE_INI)
        mnuDeleteVEDEVORE_INI->setVisible((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier));
}

// Names and visibility are refreshed first, then the enabled state. That state is set on all
// entries, hidden ones included, as visibility and enabling do not affect each other here.
void TfrmMain::mnuApplyStylePopup(QMenu* menu)
{
    auto* note = notesModuleNote(this);
    const bool rich = note && note->IsRichText();
    UpdateStyleMenu(menu);
    for (QAction* item : menu->actions())
        item->setEnabled(rich);
}

// Changes texts and visibility but not the enabled state, so it can also run before a menu is
// first opened. A null menu is accepted.
void TfrmMain::UpdateStyleMenu(QMenu* menu)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // The second bound guards against a menu with fewer than nine entries; entries after the ninth
    // are not touched.
    for (int k = 0; k < 9 && k < items.size(); ++k) {
        const QString name = AAA.Styles[size_t(k)].Name;
        // Style names are typed in the options: an "&" stands as typed.
        items[k]->setText(MenuTextAsTyped(name));
        // A style without a name, or with the placeholder name, is hidden and not removed. With
        // style 2 hidden, the third entry still shows Styles[2] and still applies style 3.
        items[k]->setVisible(!name.isEmpty() && name != QLatin1String("(unused)"));
    }
}

// Must be called again after style names change if the captions are to be right before the next
// opening. Menus that were not created are null and are passed over by UpdateStyleMenu.
void TfrmMain::UpdateStyleMenus()
{
    // The captions are there before a menu first opens: a menu measured
    // before them would cut them, and a screen reader finds the items.
    for (QMenu* menu : {mnuApplyStyle, mnuFontStyles, mnuRightApplyStyle})
        UpdateStyleMenu(menu);
}
