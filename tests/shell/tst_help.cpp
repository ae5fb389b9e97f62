#include "base/BarLayer.h"
#include "ScriptedDialogs.h"
#include "shell/HelpWindow.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

namespace {

QString readPage(const QString &name)
{
    QFile f(QDir(HelpWindow::helpFolder()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList helpPages()
{
    return QDir(HelpWindow::helpFolder()).entryList({"*.html"}, QDir::Files, QDir::Name);
}

// What the user reads on a bar item: the caption without the access-key marker.
QString shown(QString caption)
{
    caption.remove('&');
    return caption.trimmed();
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir programDir;
    std::unique_ptr<Application> app;
    std::unique_ptr<ScriptedDialogsGuard> dialogs;
    frmMain *main = nullptr;

    HelpWindow *helpWindow() const { return main->findChild<HelpWindow *>(); }

private slots:
    void initTestCase() { TestSupport::makeProgramFolder(programDir); }
    void init()
    {
        clearSettings();
        dialogs = std::make_unique<ScriptedDialogsGuard>();
        app = std::make_unique<Application>();
        gApplication = app.get();
        app->StartUp();
        main = app->mainWindow();
    }
    void cleanup()
    {
        app.reset();
        gApplication = nullptr;
        dialogs.reset();
    }

    void helpOpensAtTheFirstPage()
    {
        main->dispatchTool("toolTavoHelp");
        HelpWindow *help = helpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(help->isWindow());
        QVERIFY(!help->isModal());
        QCOMPARE(help->currentPage(), QUrl::fromLocalFile(HelpWindow::indexPath()));
        QCOMPARE(help->windowTitle(), QString("Tavo帮助 - 目录"));
        QVERIFY(help->browser()->toPlainText().contains("Tavo审计函证系统 使用帮助"));
        QVERIFY(dialogs->dialogs.shown.isEmpty());
        // The main window can still be used.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowExposed(help));
        keepPicture(help, "help");
    }

    // F1 in the main window opens the help, Esc in the help puts it away:
    // keys to the focused widget, as a user presses them.
    void f1OpensAndEscCloses()
    {
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main, Qt::Key_F1);
        HelpWindow *help = helpWindow();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        // The user clicks into the help window.
        QTest::mouseClick(help->browser()->viewport(), Qt::LeftButton);
        QApplication::setActiveWindow(help);
        QTRY_COMPARE(QApplication::activeWindow(), help);
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : help;
        QVERIFY(focus == help || help->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!help->isVisible());
    }

    void oneHelpWindowServesEveryCall()
    {
        app->ShowHelp();
        HelpWindow *first = helpWindow();
        QVERIFY(first);
        first->browser()->setSource(QUrl("engagement.html"));
        QVERIFY(first->currentPage().toString().endsWith("engagement.html"));
        first->close();
        app->ShowHelp();
        QCOMPARE(main->findChildren<HelpWindow *>().size(), 1);
        QCOMPARE(helpWindow(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->currentPage(), QUrl::fromLocalFile(HelpWindow::indexPath()));
    }

    void missingHelpShowsNothing()
    {
        const QString index = HelpWindow::indexPath();
        QVERIFY(QFile::rename(index, index + ".aside"));
        const auto restore = qScopeGuard([&] { QFile::rename(index + ".aside", index); });
        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        main->dispatchTool("toolTavoHelp");
        QVERIFY(!helpWindow());
        QVERIFY(dialogs->dialogs.shown.isEmpty());
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
    }

    void backAndForward()
    {
        app->ShowHelp();
        HelpWindow *help = helpWindow();
        auto *back = help->findChild<QToolButton *>("btnBack");
        auto *forward = help->findChild<QToolButton *>("btnForward");
        auto *home = help->findChild<QToolButton *>("btnHome");
        QVERIFY(back && forward && home);
        QVERIFY(!back->isEnabled());
        help->browser()->setSource(QUrl("templates.html"));
        QCOMPARE(help->windowTitle(), QString("Tavo帮助 - 编辑模版"));
        QVERIFY(back->isEnabled());
        back->click();
        QCOMPARE(help->currentPage(), QUrl::fromLocalFile(HelpWindow::indexPath()));
        QVERIFY(forward->isEnabled());
        forward->click();
        QVERIFY(help->currentPage().toString().endsWith("templates.html"));
        home->click();
        QCOMPARE(help->currentPage(), QUrl::fromLocalFile(HelpWindow::indexPath()));
    }

    // Every page is reached from the first one, and every link of the help leads somewhere.
    void pagesAndLinks_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : helpPages())
            QTest::newRow(qPrintable(page)) << page;
    }
    void pagesAndLinks()
    {
        QFETCH(QString, page);
        const QString html = readPage(page);
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<title>"));
        if (page != "index.html")
            QVERIFY2(readPage("index.html").contains("href=\"" + page + "\""), "not listed in the contents");
        // The page as the help window shows it.
        HelpWindow window;
        window.browser()->setSource(QUrl::fromLocalFile(QDir(HelpWindow::helpFolder()).filePath(page)));
        QVERIFY(!window.browser()->documentTitle().isEmpty());
        QVERIFY(window.windowTitle().endsWith(window.browser()->documentTitle()));
        window.resize(860, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(860, int(window.browser()->document()->size().height()) + window.browser()->y() + 4);
        keepPicture(&window, "help-" + QFileInfo(page).baseName());

        static const QRegularExpression href("href=\"([^\"#]+)");
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(QFile::exists(QDir(HelpWindow::helpFolder()).filePath(target)), qPrintable(target));
        }
    }

    // The help names menus, tool bars and panels exactly as the program shows them.
    void menuNamesAsInTheProgram_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : helpPages())
            QTest::newRow(qPrintable(page)) << page;
    }
    void menuNamesAsInTheProgram()
    {
        QFETCH(QString, page);
        QSet<QString> names;
        for (BarBand *band : main->AB()->bands()) {
            names << shown(band->caption());
            for (BarTool *tool : band->tools())
                names << shown(tool->caption());
        }
        // The menus show an access key in brackets: 文件(F) for 文件(&F).
        static const QRegularExpression span("<span class=\"menu\">([^<]+)</span>");
        const QString html = readPage(page);
        int count = 0;
        for (auto it = span.globalMatch(html); it.hasNext();) {
            for (QString name : it.next().captured(1).split(QRegularExpression("\\s*(→|、)\\s*"))) {
                name = name.trimmed();
                QVERIFY2(names.contains(name), qPrintable(page + ": " + name));
                ++count;
            }
        }
        if (page != "templates.html" && page != "print-export.html")
            QVERIFY(count > 0);
    }
};

TAVO_TEST_MAIN(TestHelp)
#include "tst_help.moc"
