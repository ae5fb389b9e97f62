#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

class BarBand;
class QAction;

// One tool on one band of the main window's bar: a menu entry, a tool-bar
// button, a combo box, a label, a status panel or a separator. The same name
// may stand on several bands; each occurrence is a tool of its own with its
// own caption (the bar finds all of them by name).
//
// The Qt side: every tool except separators and status panels owns a QAction;
// combo boxes, labels and the window list are widgets on tool bars. The band
// builds the widgets and tells the tool about them.
class BarTool : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Button,      // plain command; opens its sub-band when it has one
        Check,       // command with a checked state that only the program changes
        SplitButton, // tool-bar button that acts on a click and opens its sub-band from its arrow
        Combo,       // editable combo box (font name, font size)
        Label,       // text only, no action
        WindowList,  // the list of the main window's child windows
        Panel,       // a status-bar panel
        Separator,
    };
    Q_ENUM(Kind)

    BarTool(BarBand *band, int id, const QString &name, Kind kind);
    ~BarTool() override;

    BarBand *band() const { return m_band; }
    int id() const { return m_id; }
    QString name() const { return objectName(); }
    Kind kind() const { return m_kind; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The two hint texts: the short one shown as tool tip, the longer
    // description shown in the status bar when the pointer rests on the tool.
    QString tooltipText() const { return m_tooltipText; }
    void setTooltipText(const QString &text);
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    // What the status bar shows while the pointer is on the tool: the first
    // non-empty of description and tool tip, else the caption, each as the
    // user reads it (without the access-key marker "&").
    QString hoverText() const;

    // Name of the band this tool opens as its sub-menu ("" for none).
    QString subBand() const { return m_subBand; }
    void setSubBand(const QString &band) { m_subBand = band; }

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    // The key that clicks the tool, shown beside its caption in a menu.
    QKeySequence shortcut() const { return m_shortcut; }
    void setShortcut(const QKeySequence &keys);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);

    // Combo tools: the edit text and the drop-down list.
    QString text() const;
    void setText(const QString &text);
    QStringList items() const;
    void clearItems();
    void addItem(const QString &item);
    // Width in pixels of a widget tool (combo); 0 = its natural width.
    int width() const { return m_width; }
    void setWidth(int pixels);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The Qt objects behind the tool (null where the kind has none).
    QAction *action() const { return m_action; }
    QComboBox *comboBox() const { return m_combo; }
    QLabel *label() const { return m_label; }
    QToolButton *button() const { return m_button; }

    // Acts as if the user clicked the tool.
    void click();

    // Called by the band while it builds the tool's Qt side.
    void attachAction(QAction *action);
    void attachWidgetAction(QAction *action); // the tool-bar action holding a widget
    void attachCombo(QComboBox *combo);
    void attachLabel(QLabel *label);
    void attachButton(QToolButton *button);   // quick-panel button, window-list button

signals:
    void clicked(BarTool *tool);
    void comboChanged(BarTool *tool);

private:
    void syncAction();
    QString menuText() const;

    BarBand *m_band;
    int m_id;
    Kind m_kind;
    QString m_caption;
    QString m_tooltipText;
    QString m_description;
    QString m_subBand;
    QString m_tag;
    QKeySequence m_shortcut;
    QString m_text;
    QStringList m_items;
    QIcon m_icon;
    int m_width = 0;
    bool m_visible = true;
    bool m_checked = false;
    bool m_enabled = true;
    QPointer<QAction> m_action;
    QPointer<QComboBox> m_combo;
    QPointer<QLabel> m_label;
    QPointer<QToolButton> m_button;
};
