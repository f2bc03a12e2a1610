#pragma once
// The list of external tools ("quorvane.tool") of the tools menu.
#include "listfiledialog.h"

class TdlgTools : public TListFileDialog
{
    Q_OBJECT
public:
    explicit TdlgTools(QWidget* parent = nullptr);

    // The lines of "quorvane.tool" as edited (name, program, parameter).
    QStringList& Tools = Lines;
    QTreeWidget*& vtTools = List;

protected:
    void editLine(bool isNew) override;
    QStringList columnTexts(const QString& line) const override;
};
