#pragma once
// The main settings file "quorvane.ini" of the configuration folder and the
// two setup values beside it.
//
// LoadSettings fills the global settings record AAA from the file and sets
// the main window's controls that the file holds (when the main window
// exists); the window placement and five view keys are read by the main
// window's creation (TfrmMain::ReadWindowSettings). SaveSettings rewrites
// the whole file from the record and the controls (keys it does not write
// are dropped; the configuration folder is written beside them, so that
// settings restored into another data folder take the folders and files
// named inside the old one along) and, outside portable mode, writes the
// setup values setuplanguage and setuppath into $XDG_CONFIG_HOME/tulvek/qvquorvane.ini,
// section [qvquorvane].
#include <QString>

#include "qvfont.h"

class TAnsiIniFile;

// Reads "quorvane.ini"; always true. A missing file gives every default.
bool LoadSettings();
// Writes "quorvane.ini" and the setup values.
void SaveSettings();

// The font text: name, size, the four flags bold, italic, underline and
// strike-out as "1"/"0", and the colour as RRGGBB, joined by TAB.
QString FontToString(const TFont& font);
// Sets the font from a font text; a size that is no number or not above 0
// gives 10, missing flags count as "0", a colour that is no number gives 0.
// Anything after the fourth field is ignored.
void StringToFont(TFont& font, const QString& text);
// Copies name, size, style and colour.
void CopyFont(const TFont& source, TFont& dest);

// The main settings file in the configuration folder.
QString MainSettingsFileName();
// The file of the setup values: $XDG_CONFIG_HOME (default ~/.config) +
// "/tulvek/qvquorvane.ini".
QString SetupValuesFileName();
// Writes setuplanguage and, when the folder it names no longer holds the
// program file and no "<program>.map" lies beside the program, setuppath.
// Nothing in portable mode, nothing when the folder cannot be created.
void WriteSetupValues();

// Value forms of the settings file, public for the settings of other
// dialogs that use the same forms.
// "[" + text + "]", so empty texts and outer blanks survive.
QString BracketText(const QString& text);
// The value without its enclosing brackets when it has both.
QString UnbracketText(const QString& value);
