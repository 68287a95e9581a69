#pragma once
// The "Edit Log" window: the entries of the running edit session, one row
// each, with their comments editable.
#include <QWidget>

#include <functional>

class TekKalvoraEditor;
class TekKvEditLogEntry;
class TekKvEditLogSession;
class TqmStringGrid;

class TfKalvoraEditorLogEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfKalvoraEditorLogEditor(TekKalvoraEditor *AEditor, QWidget *AParent = nullptr);
    ~TfKalvoraEditorLogEditor() override;

    TqmStringGrid *Grid() const { return FGrid; }
    // Fired when the user closes the window, before it frees itself.
    std::function<void()> OnBeforeClose;

    // Fills the grid from the session (nil: no entries).
    void FillFromSession(TekKvEditLogSession *ASession);
    // An entry was added to the session.
    void LogAdded(TekKvEditLogEntry *LogEntry, TekKvEditLogSession *LogSession);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SizeColumns();
    void CellChanged(int ARow, int ACol);

    TekKalvoraEditor *FEditor = nullptr;
    TqmStringGrid *FGrid = nullptr;
    TekKvEditLogSession *FSession = nullptr;
    bool FFilling = false;
};
