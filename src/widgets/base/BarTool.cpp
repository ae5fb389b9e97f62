#include "base/BarTool.h"

#include "base/BarBand.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
// A caption as the user sees it: "撤消(&U)" reads 撤消(U), "&&" is one "&".
QString displayed(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i; // keep the character after the marker ("&&" keeps one "&")
        }
        out.append(caption.at(i));
    }
    return out;
}
} // namespace

BarTool::BarTool(BarBand *band, int id, const QString &name, Kind kind)
    : QObject(band), m_band(band), m_id(id), m_kind(kind)
{
    setObjectName(name);
}

BarTool::~BarTool()
{
    // The Qt side goes with the tool; deleting an action removes it from every
    // menu and tool bar that shows it.
    delete m_action.data();
    delete m_combo.data();
    delete m_label.data();
    delete m_button.data();
}

void BarTool::setCaption(const QString &caption)
{
    m_caption = caption;
    syncAction();
}

void BarTool::setTooltipText(const QString &text)
{
    m_tooltipText = text;
    syncAction();
}

void BarTool::setDescription(const QString &text)
{
    m_description = text;
    syncAction();
}

QString BarTool::hoverText() const
{
    // Hints copied from a caption carry its access-key marker; show them as read.
    if (!m_description.isEmpty())
        return displayed(m_description);
    if (!m_tooltipText.isEmpty())
        return displayed(m_tooltipText);
    return displayed(m_caption);
}

void BarTool::setShortcut(const QKeySequence &keys)
{
    m_shortcut = keys;
    syncAction();
}

void BarTool::setVisible(bool visible)
{
    m_visible = visible;
    syncAction();
}

void BarTool::setChecked(bool checked)
{
    m_checked = checked;
    syncAction();
}

void BarTool::setIcon(const QIcon &icon)
{
    m_icon = icon;
    syncAction();
}

QString BarTool::text() const
{
    return m_combo ? m_combo->currentText() : m_text;
}

void BarTool::setText(const QString &text)
{
    m_text = text;
    if (m_combo) {
        const QSignalBlocker block(m_combo.data());
        m_combo->setEditText(text);
    }
}

QStringList BarTool::items() const
{
    return m_items;
}

void BarTool::clearItems()
{
    m_items.clear();
    if (m_combo) {
        const QSignalBlocker block(m_combo.data());
        const QString keep = m_combo->currentText();
        m_combo->clear();
        m_combo->setEditText(keep);
    }
}

void BarTool::addItem(const QString &item)
{
    m_items.append(item);
    if (m_combo) {
        const QSignalBlocker block(m_combo.data());
        const QString keep = m_combo->currentText();
        m_combo->addItem(item);
        m_combo->setEditText(keep);
    }
}

void BarTool::setWidth(int pixels)
{
    m_width = pixels;
    if (m_combo && pixels > 0)
        m_combo->setFixedWidth(pixels);
}

void BarTool::setEnabled(bool enabled)
{
    m_enabled = enabled;
    syncAction();
}

void BarTool::click()
{
    if (m_kind == Kind::Check && m_action) {
        // The program decides the checked state; a click only reports itself.
        const QSignalBlocker block(m_action.data());
        m_action->setChecked(m_checked);
    }
    emit clicked(this);
}

void BarTool::attachAction(QAction *action)
{
    m_action = action;
    action->setObjectName(name());
    if (m_kind == Kind::Check)
        action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this] { click(); });
    syncAction();
}

void BarTool::attachWidgetAction(QAction *action)
{
    m_action = action;
    action->setObjectName(name());
    syncAction();
}

void BarTool::attachCombo(QComboBox *combo)
{
    m_combo = combo;
    combo->setObjectName(name());
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_items);
    combo->setEditText(m_text);
    if (m_width > 0)
        combo->setFixedWidth(m_width);
    connect(combo, &QComboBox::activated, this, [this] { emit comboChanged(this); });
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { emit clicked(this); });
    syncAction();
}

void BarTool::attachLabel(QLabel *label)
{
    m_label = label;
    label->setObjectName(name());
    syncAction();
}

void BarTool::attachButton(QToolButton *button)
{
    m_button = button;
    button->setObjectName(name());
    syncAction();
}

// A hidden entry gives up its access key: a menu bar keeps the access keys of
// its hidden entries, and two entries with the same key (the two 文件 menus,
// one of them always hidden) would each take one press of Alt+F.
QString BarTool::menuText() const
{
    if (m_visible)
        return m_caption;
    QString text = m_caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    return text;
}

void BarTool::syncAction()
{
    const QString tip = displayed(!m_tooltipText.isEmpty() ? m_tooltipText
                                  : !m_description.isEmpty() ? m_description
                                                             : m_caption);
    if (m_action) {
        const QSignalBlocker block(m_action.data());
        // A separator's text would show as a heading in some styles: the
        // window list's anchor is a plain line.
        if (m_kind != Kind::Combo && m_kind != Kind::Label && !m_action->isSeparator())
            m_action->setText(menuText());
        m_action->setIcon(m_icon);
        if (!m_action->isSeparator())
            m_action->setShortcut(m_shortcut);
        m_action->setToolTip(tip);
        m_action->setVisible(m_visible);
        m_action->setEnabled(m_enabled);
        if (m_action->isCheckable())
            m_action->setChecked(m_checked);
    }
    if (m_label) {
        m_label->setText(m_kind == Kind::Label ? displayed(m_caption) : m_caption);
        if (!m_action)
            m_label->setVisible(m_visible);
    }
    if (m_combo) {
        m_combo->setToolTip(tip);
        m_combo->setEnabled(m_enabled);
    }
    if (m_button && m_kind != Kind::WindowList)
        m_button->setVisible(m_visible);
}
