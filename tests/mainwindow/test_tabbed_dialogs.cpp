// Ctrl+Tab and Ctrl+Shift+Tab step the tabs of every tabbed dialog from
// whatever field of a page has the focus, drop-down lists and date fields
// included.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

#include "QVCheckBox.h"
#include "dlg_PlannerEdit.h"
#include "dlg_RestoreBakFile.h"
#include "dlg_adredit.h"
#include "dlg_options.h"
#include "mainwindow_fixture.h"
#include "uAdr.h"

namespace {

// The nearest page control around a widget whose tabs show.
QTabWidget* tabbedPagesAround(const QWidget* widget)
{
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        auto* pages = qobject_cast<QTabWidget*>(at);
        if (pages && !pages->tabBar()->isHidden())
            return pages;
    }
    return nullptr;
}

// Every field of every page of the dialog's tabbed page controls from which
// Ctrl+Tab or Ctrl+Shift+Tab did not step to the next or previous tab.
QStringList fieldsLosingCtrlTab(QDialog* dialog, int& fieldsTried)
{
    QStringList faults;
    for (QTabWidget* pages : dialog->findChildren<QTabWidget*>()) {
        if (pages->tabBar()->isHidden() || pages->count() < 2)
            continue;
        const int count = pages->count();
        for (int i = 0; i < count; ++i) {
            pages->setCurrentIndex(i);
            for (QWidget* field : pages->widget(i)->findChildren<QWidget*>()) {
                pages->setCurrentIndex(i);
                if (!field->isVisible() || !field->isEnabled() || field->focusPolicy() == Qt::NoFocus ||
                    tabbedPagesAround(field) != pages)
                    continue;
                const QString name = pages->objectName() + QLatin1Char('/') + pages->tabText(i) +
                                     QLatin1Char('/') + QLatin1String(field->metaObject()->className()) +
                                     QLatin1Char(' ') + field->objectName();
                const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Tab, 1}, {Qt::Key_Backtab, count - 1}};
                for (const auto& [key, step] : steps) {
                    pages->setCurrentIndex(i);
                    field->setFocus();
                    QWidget* focus = QApplication::focusWidget();
                    if (!focus || (focus != field && !field->isAncestorOf(focus)))
                        break; // a part of a field that passes the focus to the field
                    ++fieldsTried;
                    const Qt::KeyboardModifiers modifiers =
                        key == Qt::Key_Tab ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
                    QTest::keyClick(focus, key, modifiers);
                    if (pages->currentIndex() != (i + step) % count)
                        faults << name + (key == Qt::Key_Tab ? QStringLiteral(" forward")
                                                             : QStringLiteral(" backward"));
                }
            }
        }
    }
    return faults;
}

class TabbedDialogTest : public windowfixture::StartedWindowTest
{
protected:
    TAdrList contacts;
};

} // namespace

TEST_F(TabbedDialogTest, CtrlTabStepsTheTabsFromEveryField)
{
    TfrmMain* main = form.get();
    // Each dialog with its boxes ticked that make the other fields usable
    // (the reminder's unit is a drop-down list).
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"options", [&] { return new TdlgOptions(main, main); }},
        {"backup copies", [&] { return new TdlgRestoreBakFile(main); }},
        {"calendar entry",
         [&] {
             auto* dialog = new TdlgPlannerEdit(main);
             dialog->cbRemindBefore->click();
             dialog->cbRepeatTask->click();
             return dialog;
         }},
        {"contact",
         [&] {
             auto* dialog = new TdlgAdrEdit(&contacts, main);
             dialog->cbRemindBefore->click();
             return dialog;
         }},
    };
    for (const auto& [what, create] : dialogs) {
        SCOPED_TRACE(what);
        std::unique_ptr<QDialog> dialog(create());
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        int fieldsTried = 0;
        EXPECT_EQ(fieldsLosingCtrlTab(dialog.get(), fieldsTried).join(QStringLiteral("; ")).toStdString(),
                  "");
        EXPECT_GT(fieldsTried, 0);
        dialog->hide();
    }
}
