#pragma once
// The rules of the main window's to-do view that need no widget: which
// entries a view shows, the counts of the view buttons, the completion
// rule, the note hint and the arithmetic of the note field below the grid.
// The view (main_todo*.cpp) calls them; tests call them directly.
#include <QFont>
#include <QString>
#include <QStringList>

#include "qvdatetime.h"

class TTodoList;
class TTodoListItem;

// The three views of the to-do list (rbTodoShowAll, rbTodoShowCompleted,
// rbTodoShowTrash).
enum class TTodoView { All, Completed, Trash };

struct TTodoFilter
{
    TTodoView View = TTodoView::All;
    // The view of all entries hides done entries.
    bool HideCompleted = true;
    // The find box as typed; a text of blanks only finds everything.
    QString FindText;
    // False: only the entries whose group is exactly Group (letter case
    // counts; an empty Group means the entries without a group).
    bool AllGroups = true;
    QString Group;
};

// True when the view shows the entry. The trash shows every deleted entry
// and nothing else (group and find text do not apply there); the other
// views show entries that are not deleted, done ones only in the completed
// view (and in the view of all entries when HideCompleted is off), whose
// subject, group and note contain the find text (both lower-cased) and
// whose group passes the group filter.
bool TodoPassesFilter(const TTodoListItem& item, const TTodoFilter& filter);

// The numbers shown on the three view buttons: over the entries of the
// filter's group (all entries with AllGroups), the find text left aside.
struct TTodoViewCounts
{
    int All = 0;
    int Completed = 0;
    int Trash = 0;
};
TTodoViewCounts CountTodoViews(const TTodoList& list, const TTodoFilter& filter);

// Completion in percent, limited to 0..100; the entry is done exactly at
// 100. A done entry without a finish date gets today; an entry that is not
// done has none.
void SetTodoCompletion(TTodoListItem& item, int percent);

// The hint of the note column: the note, or for a note longer than 1000
// characters its first 1000, CR LF and ".......".
QString TodoNoteHint(const QString& memo);

// The place of the note field inside the to-do panel (pixels from its
// top). The field keeps its height while the grid above stays at least
// 150 high, and is at least 70 high then; when the grid would be lower than
// 150 the field starts at 150 and takes the rest. The splitter sits
// directly above the field.
struct TTodoNoteFieldGeometry
{
    int SplitterTop = 0;
    int FieldTop = 0;
    int FieldHeight = 0;
};
TTodoNoteFieldGeometry LayoutTodoNoteFieldGeometry(int panelHeight, int splitterTop, int splitterHeight,
                                                   int fieldHeight);

// The height the note field takes when the splitter is dragged to a new
// top (the field fills the panel below the splitter); the grid and the
// field both keep at least minimum pixels.
int TodoNoteFieldHeightForSplitter(int panelHeight, int splitterTop, int splitterHeight, int minimum);

// The width a date column of the to-do grid needs to show every date of
// the grid's date format whole in the given font made bold (overdue
// entries are bold), with margin pixels on each side of the text.
int TodoDateColumnWidth(const QFont& font, int margin);

// The position of a group in the items of the group filter cmbTodoGroups:
// "*" (all groups) at 0, the empty item (entries without a group) at 1, the
// names from 2 on. A name is looked for among the names only, so a group
// named "*" is never taken for all groups; -1 when it is not there.
int TodoGroupFilterIndex(const QStringList& filterItems, const QString& group);

// The subject of a new to-do made from the text selected in a rich-text
// note: line and paragraph ends and the bounds of table cells become a
// blank (one where several meet), pictures and other embedded objects are
// left out, and the blanks around the whole are dropped.
QString TodoSubjectFromSelection(const QString& selectedText);

// The column names of the to-do grid NextGridTodo1, in column order.
namespace todocol {
inline constexpr char Done[] = "colDone";
inline constexpr char Memo[] = "colTodoMemo";
inline constexpr char Priority[] = "colTodoPriority";
inline constexpr char Subject[] = "colTodoSubject";
inline constexpr char Group[] = "colTodoGroup";
inline constexpr char DueDate[] = "colTodoDueDate";
inline constexpr char Completion[] = "colTodoCompletion";
inline constexpr char FinishDate[] = "colTodoFinishDate";
} // namespace todocol
