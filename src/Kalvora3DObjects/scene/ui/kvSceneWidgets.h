#pragma once
// Widget helpers of the scene's forms.
class QPlainTextEdit;

// Removes the empty lines of the memo's text.
void MemoDeleteEmptyLines(QPlainTextEdit *memo);
