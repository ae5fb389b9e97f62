#pragma once

#include <QPlainTextEdit>

// Multi-line cell editor for wrapping cells and texts with line breaks: Enter
// ends the edit, Alt+Enter, Ctrl+Enter or Shift+Enter starts a new line. Keeps
// the text within the cell's maximum length (0 = none).
class GridViewTextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit GridViewTextEditor(QWidget *parent = nullptr);

    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }

signals:
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void enforceMaxLength();

    int m_maxLength = 0;
    bool m_trimming = false;
};
