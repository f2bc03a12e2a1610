#pragma once
// The program's spelling checker on the small test dictionary "xx_TEST" of
// tests/data/spell, with a user dictionary in a folder of its own, for as
// long as it lives; the settings before it come back after it.
#include <QTemporaryDir>

#include "myspell.h"
#include "testsupport.h"

struct ProgramChecker
{
    ProgramChecker()
    {
        SpellCheckerSettings.DictionaryFolders = {config.path(),
                                                  testsupport::dataPath(QStringLiteral("spell"))};
        SpellCheckerSettings.MainDictionary = QStringLiteral("xx_TEST");
        SpellCheckerSettings.UserDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
        SpellCheckerSettings.ConfigFileName = config.filePath(QStringLiteral("CustomSpell.cfg"));
        ReloadSpellChecker();
    }
    ~ProgramChecker()
    {
        SpellCheckerSettings = saved;
        ReloadSpellChecker();
    }
    ProgramChecker(const ProgramChecker&) = delete;
    ProgramChecker& operator=(const ProgramChecker&) = delete;

    QTemporaryDir config;
    const TSpellCheckerSettings saved = SpellCheckerSettings;
};
