/*
 * A separate help window with back, forward and contents buttons above a text browser that shows
 * HTML pages from a help folder inside the program folder. The buttons are enabled and disabled by
 * the browser's history signals, and the window title follows the title of the page shown.
 * showIndex loads index.html only when that file exists and can be read, and returns false
 * otherwise so the caller can act on it.
 */
#include "shell/HelpWindow.h"

#include "base/AppPaths.h"
#include "shell/BarIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The base title; updateTitle adds the page title after it.
const QString Title = QStringLiteral("Tavo帮助");

QToolButton *navigationButton(QWidget *parent, const char *name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}
} // namespace

// The Window flag makes it a top-level window of its own while it stays a child of owner, so it is
// destroyed along with owner.
HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(Title);
    setWindowIcon(BarIcons::application());

    m_back = navigationButton(this, "btnBack", QStringLiteral("后退"), QStyle::SP_ArrowBack);
    m_forward = navigationButton(this, "btnForward", QStringLiteral("前进"), QStyle::SP_ArrowForward);
    m_home = navigationButton(this, "btnHome", QStringLiteral("目录"), QStyle::SP_DirHomeIcon);
    // Both start disabled until the browser reports that it has history in that direction.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    // As any help viewer: Esc puts it away.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to outside pages open in the desktop's browser instead of inside the help window.
    m_browser->setOpenExternalLinks(true);
    // Relative links and images in the pages are looked up in the help folder.
    m_browser->setSearchPaths({helpFolder()});
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->document()->setDocumentMargin(18);
    // The page has the keys when the window opens: arrows and Page Down scroll.
    m_browser->setFocus();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addWidget(m_browser, 1);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, &HelpWindow::showIndex);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

    resize(860, 640);
    if (owner) {
        // Beside the main window's middle, so both stay in view.
        const QRect frame = owner->frameGeometry();
        // Example: an owner frame centred at (640, 400) puts the 860 × 640 window's top-left
        // corner at (210, 80).
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

HelpWindow::~HelpWindow() = default;

QString HelpWindow::helpFolder()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("help"));
}

QString HelpWindow::indexPath()
{
    return QDir(helpFolder()).filePath(QStringLiteral("index.html"));
}

bool HelpWindow::isAvailable()
{
    const QFileInfo index(indexPath());
    // Checks the file itself, so a help folder without a readable index.html counts as no help.
    return index.isFile() && index.isReadable();
}

bool HelpWindow::showIndex()
{
    if (!isAvailable())
        return false;
    const QUrl index = QUrl::fromLocalFile(indexPath());
    // Asking again for the page already shown reloads it from disk, where setSource would do
    // nothing.
    if (m_browser->source() == index)
        m_browser->reload();
    else
        m_browser->setSource(index);
    return true;
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

void HelpWindow::updateTitle()
{
    const QString page = m_browser->documentTitle();
    // With no page title the base title alone is shown; otherwise the page title follows it after
    // a dash.
    setWindowTitle(page.isEmpty() ? Title : Title + QStringLiteral(" - ") + page);
}
