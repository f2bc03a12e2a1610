#pragma once
// The about box of the help menu.
#include <QDialog>

class QLabel;
class QPushButton;

class TdlgAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgAbout(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* LabelNotice = nullptr;
    QLabel* LabelCompany = nullptr;
    QLabel* LabelLizenz1 = nullptr;
    QLabel* LabelHomepage = nullptr;
    QLabel* ProgramIcon = nullptr;
    QPushButton* pbRVVersion = nullptr;
    QPushButton* OKButton = nullptr;

    // Opens the maker's web site.
    void LabelHomepageClick();
    // Shows the version of the rich-text layer.
    void pbRVVersionClick();
    // A right click on the program icon with Ctrl held raises a test
    // exception for the crash reporter: with Shift as well it is caught
    // silently, without Shift it goes to the crash reporter like any
    // exception nothing handled.
    void ProgramIconRightClick(bool ctrlDown, bool shiftDown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
