#pragma once
// The further note folders ("quorvane.paths") that the location menus
// offer besides the notes folder of this installation.
#include "listfiledialog.h"

class QLabel;
class QLineEdit;

class TdlgNoteFolderPaths : public TListFileDialog
{
    Q_OBJECT
public:
    explicit TdlgNoteFolderPaths(QWidget* parent = nullptr);

    // The lines of "quorvane.paths" as edited (name, folder, close flag).
    QStringList& Paths = Lines;
    QTreeWidget*& vtNotePaths = List;
    QLabel* LabelDefault = nullptr;
    QLineEdit* dfDefault = nullptr;
    QPushButton* pbHelp = nullptr;

    void ActionHelpExecute();

protected:
    void editLine(bool isNew) override;
    QStringList columnTexts(const QString& line) const override;
};
