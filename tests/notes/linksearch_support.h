#pragma once
// A main window with real note objects over a throw-away notes folder for
// the tests of links, bookmarks and the search; the desktop's URL handler is
// replaced by a recorder and modal dialogs are answered by callbacks.
#include <QUrl>

#include "mainwindow_fixture.h"
#include "mytool_system.h"
#include "qvrichtext.h"

namespace linksearch {

using windowfixture::answerDialog;
using windowfixture::rvf;

class WindowTest : public windowfixture::ShownWindowTest
{
protected:
    void SetUp() override
    {
        SetShellUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        ShownWindowTest::SetUp();
    }
    void TearDown() override
    {
        ShownWindowTest::TearDown();
        SetShellUrlOpener({});
    }

    QStringList messages() const { return env.messageTexts(); }

    QList<QUrl> opened;
};

} // namespace linksearch
