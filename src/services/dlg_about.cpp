/*
 * Builds the about box in code and answers its few actions. The constructor creates the labels and
 * buttons, connects the home page link and the version button to their handlers, and makes the
 * dialog filter the events of the program icon. A right click on that icon therefore travels
 * through eventFilter to ProgramIconRightClick, where the modifier keys decide whether a test
 * exception is raised.
 */
#include "dlg_about.h"

#include "MyExceptionHandler.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytool_system.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

TdlgAbout::TdlgAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(QStringLiteral("About QV-Quorvane"));
    // Takes the "?" button out of the title bar and keeps the other flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // Without an application icon the style's desktop icon stands in, so the picture does not
    // depend on one being set.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                           : QApplication::windowIcon();
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    // A QLabel has no click signal, so its mouse presses are caught by the filter.
    ProgramIcon->installEventFilter(this);

    ProductName = new QLabel(QStringLiteral("QV-Quorvane"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setBold(true);
    // Four points above the label's own size: a 9-point font gives 13 points.
    big.setPointSize(big.pointSize() + 4);
    ProductName->setFont(big);
    LabelNotice = new QLabel(QStringLiteral("Version ") + QLatin1String(ProgramVersionText), this);
    LabelNotice->setObjectName(QStringLiteral("LabelNotice"));
    LabelCompany = new QLabel(QStringLiteral("tulvek"), this);
    LabelCompany->setObjectName(QStringLiteral("LabelCompany"));
    LabelLizenz1 = new QLabel(QStringLiteral("Notes and organizer"), this);
    LabelLizenz1->setObjectName(QStringLiteral("LabelLizenz1"));
    LabelHomepage = new QLabel(this);
    LabelHomepage->setObjectName(QStringLiteral("LabelHomepage"));
    LabelHomepage->setTextFormat(Qt::RichText);
    LabelHomepage->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(ProgramHomepageUrl)));
    // With external links off, QLabel emits linkActivated instead of opening the address itself,
    // and the handler below runs. It ignores the link text and opens the same constant the label
    // was built from.
    LabelHomepage->setOpenExternalLinks(false);
    LabelHomepage->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LabelHomepage, &QLabel::linkActivated, this, [this](const QString&) { LabelHomepageClick(); });

    pbRVVersion = new QPushButton(QStringLiteral("Editor version"), this);
    pbRVVersion->setObjectName(QStringLiteral("pbRVVersion"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(pbRVVersion, &QPushButton::clicked, this, &TdlgAbout::pbRVVersionClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(LabelNotice);
    texts->addWidget(LabelCompany);
    texts->addWidget(LabelLizenz1);
    texts->addWidget(LabelHomepage);
    auto* upper = new QHBoxLayout;
    upper->addWidget(ProgramIcon, 0, Qt::AlignTop);
    upper->addSpacing(12);
    upper->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pbRVVersion);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    PrepareForm(this);
    // Set once more after PrepareForm, so the large bold name holds whatever font that call gives
    // the labels.
    ProductName->setFont(big);
}

void TdlgAbout::LabelHomepageClick()
{
    ShellOpenUrl(QUrl(QString::fromLatin1(ProgramHomepageUrl)));
}

void TdlgAbout::pbRVVersionClick()
{
    ShowInfoMessage(QString::fromLatin1(RichEditVersionText));
}

void TdlgAbout::ProgramIconRightClick(bool ctrlDown, bool shiftDown)
{
    if (!ctrlDown)
        return;
    // The exception is really thrown because std::current_exception returns a null pointer unless
    // an exception is being handled. For that reason the call to the handler has to stay inside
    // the catch block. Nothing leaves this method, with or without Shift.
    try {
        throw std::runtime_error("Test exception of the crash reporter");
    } catch (const std::exception&) {
        if (!shiftDown)
            HandleUnexpectedException(std::current_exception());
    }
}

bool TdlgAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ProgramIcon && event->type() == QEvent::MouseButtonPress) {
        // The cast is valid because the event type has just been checked.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            ProgramIconRightClick(mouse->modifiers().testFlag(Qt::ControlModifier),
                                  mouse->modifiers().testFlag(Qt::ShiftModifier));
            // A right press on the icon ends here even when Ctrl is not held; other buttons and
            // other events go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
