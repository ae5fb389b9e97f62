/*
 * A plain-text cell editor that caps its length and turns a bare Enter into the finished() signal.
 * Every text change runs enforceMaxLength, which cuts the text back to the limit and restores the
 * cursor. The m_trimming flag stops the textChanged raised by that cut from re-entering.
 */
#include "grid/GridViewTextEditor.h"

#include <QKeyEvent>
#include <QTextBlock>

GridViewTextEditor::GridViewTextEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &GridViewTextEditor::enforceMaxLength);
}

void GridViewTextEditor::setMaxLength(int maxLength)
{
    // Negative limits become 0, meaning no limit, and the check runs at once so existing text
    // fits.
    m_maxLength = std::max(0, maxLength);
    enforceMaxLength();
}

void GridViewTextEditor::enforceMaxLength()
{
    if (m_trimming || m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    m_trimming = true;
    // Example: with limit 5, pasting to "abcdefgh" with the cursor at 8 leaves "abcde" with the
    // cursor at 5.
    const int position = std::min(textCursor().position(), m_maxLength);
    setPlainText(text.left(m_maxLength));
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    m_trimming = false;
}

void GridViewTextEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const Qt::KeyboardModifiers newLine = Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier;
        // Any of Alt, Ctrl or Shift inserts a line break; the key never reaches QPlainTextEdit
        // either way.
        if (event->modifiers() & newLine) {
            insertPlainText(QStringLiteral("\n"));
        } else {
            emit finished();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
