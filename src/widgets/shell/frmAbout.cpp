/*
 * Builds the fixed about box from positions given in twips, each turned into pixels by px, and
 * colours given as 0xBBGGRR integers, each turned into a colour by Units::colorFromBgr. addLabel
 * makes every label; the two link labels are underlined and watched by eventFilter, which on a
 * left-button release opens the help's first page or starts the system-information tool.
 * StartSysInfo finds the tool through GetKeyValue and launches it through startProgram, both
 * virtual, and shows a message when neither registry lookup leads to a running program. paintEvent
 * draws the header band, icon frame, rule and separators, using the labels' final positions.
 */
#include "shell/frmAbout.h"

#include "base/Dialogs.h"
#include "base/Units.h"
#include "shell/HelpWindow.h"
#include "shell/mdlCommon.h"
#include "Version.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

namespace {

// Sizes and places in twips; colours as 0xBBGGRR.
constexpr double ClientWidth = 5535;
constexpr double ClientHeight = 4080;
constexpr double TextLeft = 1200;
constexpr double TitleBaseline = 800;

constexpr quint32 White = 0xFFFFFF;
constexpr quint32 DarkTeal = 0x606000;
constexpr quint32 Teal = 0x808000;
constexpr quint32 Orange = 0x0080FF;
constexpr quint32 Purple = 0x800080;
constexpr quint32 Blue = 0xFF0000;
constexpr quint32 HeaderBand = 0xF6F3E8;
constexpr quint32 Grey = 0x808080;

const QString FormFont = QStringLiteral("宋体");

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关於..."));
    setWindowIcon(QIcon()); // the box has no icon of its own
    setModal(true);
    setFont(QFont(FormFont, 9));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Units::colorFromBgr(White));
    setPalette(pal);
    setAutoFillBackground(true);
    // Heights use the vertical DPI. At 96 DPI, 4080 twips is 4080 / 1440 × 96 = 272 pixels.
    setFixedSize(px(ClientWidth), px(ClientHeight, true));

    m_imgIcon = new QLabel(this);
    m_imgIcon->setObjectName(QStringLiteral("imgIcon"));
    // The icon's 480-twip square starts at 360, so it sits 60 twips inside the 600-twip frame that
    // paintEvent draws from 300 to 900.
    m_imgIcon->setGeometry(px(360), px(360, true), px(480), px(480, true));
    m_imgIcon->setAlignment(Qt::AlignCenter);

    // A zero width and height make addLabel only move the label, and adjustSize then sizes it to
    // its text and font.
    m_lblTitle = addLabel("lblTitle", QStringLiteral("Tavo"), DarkTeal, TextLeft, 0, 0, 0);
    QFont title(QStringLiteral("Tahoma"), 18);
    title.setBold(true);
    m_lblTitle->setFont(title);
    m_lblTitle->adjustSize();

    m_lblSubtitle = addLabel("lblSubtitle", QStringLiteral("电子工作平台"), Orange, 0, 0, 0, 0);
    QFont subtitle(FormFont);
    subtitle.setPointSizeF(21.75);
    m_lblSubtitle->setFont(subtitle);
    m_lblSubtitle->adjustSize();

    // Title and subtitle stand on one baseline.
    const int baseline = px(TitleBaseline, true);
    // Each label's top is set to the shared baseline minus its own font's ascent, so text of both
    // sizes rests on one line.
    const int titleAscent = QFontMetrics(m_lblTitle->font()).ascent();
    const int subtitleAscent = QFontMetrics(m_lblSubtitle->font()).ascent();
    m_lblTitle->move(px(TextLeft), baseline - titleAscent);
    // The subtitle starts 150 twips past the title's right edge, so its place depends on the
    // title's measured width.
    m_lblSubtitle->move(m_lblTitle->geometry().right() + px(150), baseline - subtitleAscent);

    m_lblTagline = addLabel("lblTagline",
                            QStringLiteral("审计函证系统：为会计师事务所编制银行询证函、往来款项询证函和信封，"
                                           "按帐套录入余额，套用模版，打印或导出。"),
                            Teal, TextLeft, 1440, ClientWidth - TextLeft - 300, 780);
    m_lblTagline->setWordWrap(true);
    m_lblTagline->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_lblVersion = addLabel("lblVersion", versionText(), Purple, TextLeft, 2310, 3000, 270);

    // The address is built from the path even if no file is there; openLink passes it on
    // unchecked.
    m_link = QUrl::fromLocalFile(HelpWindow::indexPath());
    m_lblLink = addLabel("lblLink", QStringLiteral("使用帮助（在浏览器中打开）"), Blue, TextLeft, 2640, 3600, 270);

    m_lblSysInfo = addLabel("lblSysInfo", QStringLiteral("系统信息.."), Blue, 360, 3600, 1500, 270);

    for (QLabel *link : {m_lblLink, m_lblSysInfo}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        // adjustSize replaces the geometry given to addLabel with one fitted to the underlined
        // text, so only the text itself is clickable.
        link->adjustSize();
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    m_cmdOK = new QPushButton(QStringLiteral("确定"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The left edge is 5535 − 1215 − 240 = 4080 twips, which keeps the button 240 twips from the
    // right side.
    m_cmdOK->setGeometry(px(ClientWidth - 1215 - 240), px(3510, true), px(1215), px(390, true));
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdOK->setFocus();
    // Enter presses it as the default button, Esc rejects the dialog: both close.
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmAbout::~frmAbout() = default;

int frmAbout::px(double twips, bool vertical) const
{
    return qRound(Units::twipsToPixels(twips, vertical ? logicalDpiY() : logicalDpiX()));
}

QLabel *frmAbout::addLabel(const char *name, const QString &text, quint32 bgrColour, double left, double top,
                           double width, double height)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Units::colorFromBgr(bgrColour));
    label->setPalette(pal);
    // Only when both width and height are positive is the rectangle fixed; otherwise the label
    // keeps its own size at the given corner.
    if (width > 0 && height > 0)
        label->setGeometry(px(left), px(top, true), px(width), px(height, true));
    else
        label->move(px(left), px(top, true));
    return label;
}

void frmAbout::setIcon(const QIcon &icon)
{
    // The pixmap is scaled to the label's size as it is now (480 twips square), so the label must
    // be sized before this call.
    m_imgIcon->setPixmap(icon.pixmap(m_imgIcon->size()));
}

QString frmAbout::versionText()
{
    return QStringLiteral("Version: %1.%2.%3").arg(TavoVersion::Major).arg(TavoVersion::Minor).arg(TavoVersion::Revision);
}

bool frmAbout::GetKeyValue(KeyRoot root, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    // KeyVal is cleared first, so every false return leaves it empty.
    KeyVal.clear();
#ifdef Q_OS_WIN
    // Indexed by int(root), so this order must match the order of KeyRoot's enumerators.
    static const char *const roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    const QSettings key(QString::fromLatin1(roots[int(root)]) + QLatin1Char('\\') + KeyName, QSettings::NativeFormat);
    // A key that cannot be opened and a missing value both fail the same way.
    if (key.status() != QSettings::NoError || !key.contains(SubKeyRef))
        return false;
    const QVariant value = key.value(SubKeyRef);
    if (!value.isValid())
        return false;
    KeyVal = value.toString();
    return true;
#else
    // No registry here: the lookup fails like a missing key.
    Q_UNUSED(root);
    Q_UNUSED(KeyName);
    Q_UNUSED(SubKeyRef);
    return false;
#endif
}

bool frmAbout::startProgram(const QString &program)
{
    // An empty path fails without any attempt to start a process.
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

void frmAbout::StartSysInfo()
{
    QString value;
    // The second key is consulted only when this lookup fails; if the path is found but does not
    // start, the message follows at once.
    if (GetKeyValue(KeyRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), value)) {
        if (startProgram(value))
            return;
    } else if (GetKeyValue(KeyRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), value)) {
        // The second key holds a folder, so the program name is appended and the file must exist
        // before a start is tried.
        const QString program = value + QStringLiteral("\\MSINFO32.EXE");
        if (mdlCommon::FileExistsOnDisk(program) && startProgram(program))
            return;
    }
    Dialogs::show(this, QStringLiteral("System Information Is Unavailable At This Time"), Dialogs::Icon::None,
                  QMessageBox::Ok);
}

void frmAbout::openLink()
{
    QDesktopServices::openUrl(m_link);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release acts; any other event or label goes on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_lblSysInfo) {
            StartSysInfo();
            return true;
        }
        if (watched == m_lblLink) {
            openLink();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    // The base paint runs first; child labels are painted after this method, so they appear on top
    // of the band.
    QDialog::paintEvent(event);
    QPainter p(this);
    const int w = width();

    // A light band behind the name, a frame around the icon, an orange rule
    // under the title.
    p.fillRect(QRect(0, 0, w, px(1170, true)), Units::colorFromBgr(HeaderBand));
    p.setPen(QPen(Units::colorFromBgr(Teal), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(px(300), px(300, true), px(600), px(600, true)));
    const int ruleLeft = m_lblTitle->x();
    // The rule runs from the title's left edge to the subtitle's right edge, 150 twips below the
    // baseline and 45 twips thick.
    p.fillRect(QRect(ruleLeft, px(TitleBaseline + 150, true), m_lblSubtitle->geometry().right() - ruleLeft,
                     px(45, true)),
               Units::colorFromBgr(Orange));

    // Dotted lines above and below the description.
    QPen dotted(Units::colorFromBgr(Teal), 1, Qt::DotLine);
    p.setPen(dotted);
    // The lines at 1290 and 3030 twips lie above the tagline (top 1440) and below the link (top
    // 2640), each inset 240 twips from the sides.
    for (double y : {1290.0, 3030.0})
        p.drawLine(px(240), px(y, true), w - px(240), px(y, true));

    // The etched separator above the buttons.
    const int y = px(3330, true);
    // A grey line with a white line one pixel below it gives the etched look.
    p.setPen(Units::colorFromBgr(Grey));
    p.drawLine(px(120), y, w - px(120), y);
    p.setPen(Qt::white);
    p.drawLine(px(120), y + 1, w - px(120), y + 1);
}
