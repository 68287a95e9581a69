#pragma once
// The notes editor: a modal drawing surface over the picture of a profile
// chart with the tools to draw lines, rectangles, rounded rectangles,
// ellipses, texts and pictures, to style and arrange them, and to keep them in
// ".apo" files. On OK the caller's picture holds the notes alone on white.
#include <QDialog>
#include <QFont>

#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QToolButton;
class tActivePaintBox;
class tPaintObject;
class TekKvFenceProfile;

class TAnnotationEditor : public QDialog
{
    Q_OBJECT
public:
    TAnnotationEditor(QWidget *AOwner, QImage *ABitmap);

    tActivePaintBox *PaintBox() const { return FBox; }
    QAction *Action(const QString &AName) const;
    QSpinBox *LineWidthEdit() const { return FLineWidth; }
    QLineEdit *TextEdit() const { return FText; }
    QSpinBox *RoundEdit() const { return FRound; }
    QCheckBox *TransparentCheck() const { return FTransparent; }
    QStatusBar *StatusBar() const { return FStatus; }
    QString CurrentFile() const { return FFileName; }
    void SetLineColor(const QColor &AColor);
    void SetBackColor(const QColor &AColor);
    void SetFont(const QFont &AFont);
    // Ctrl+O and Ctrl+S (Save asks for a name while there is none).
    void OpenFile(const QString &AFile);
    void SaveFile(const QString &AFile);
    // "&OK": the result picture into the caller's bitmap.
    void Ok();

    // Millimetres of a pixel value on this screen.
    int PixelsToMM(int APixels) const;

private:
    void BuildControls();
    void ChooseKind(int ATag);
    void NewPaint(tPaintObject *AObject);
    void SelectedItem(tPaintObject *AObject);
    void ApplyToSelected(const std::function<void(tPaintObject &)> &AChange);
    void UpdateTitle();
    void UpdateSample();

    QImage *FBitmap;
    tActivePaintBox *FBox = nullptr;
    QSpinBox *FLineWidth = nullptr;
    QLineEdit *FText = nullptr;
    QSpinBox *FRound = nullptr;
    QCheckBox *FGuides = nullptr;
    QCheckBox *FTransparent = nullptr;
    QLabel *FSample = nullptr;
    QStatusBar *FStatus = nullptr;
    QLabel *FMousePos = nullptr;
    QLabel *FObjPos = nullptr;
    QColor FLineColor = Qt::black;
    QColor FBackColor = Qt::white;
    QFont FFont;
    QString FFileName;
    bool FLoading = false;
    std::map<QString, QAction *> FActions;
};

// The name question after the editor ("Profile Note Name", "Please type a
// name"): false when cancelled. Tests install answers.
using TekNoteNameQuery = std::function<bool(QString &AName)>;
TekNoteNameQuery SetProfileNoteNameQuery(TekNoteNameQuery AQuery);
bool AskProfileNoteName(QWidget *AParent, QString &AName);

// Runs the editor over the chart picture whose edges lie at the given chart
// values; after OK and a name, the note is added to the profile (visible,
// with a new GUID). Returns the note's ID, empty when none was made.
QString DrawProfileNote(QWidget *AParent, TekKvFenceProfile *AProfile, const QImage &AChartPicture, double ABottom,
                        double ATop, double ALeft, double ARight);
// The editor used by DrawProfileNote; tests replace it (true: OK, the picture edited).
using TekNoteEditorRun = std::function<bool(QWidget *AParent, QImage &APicture)>;
TekNoteEditorRun SetProfileNoteEditorRun(TekNoteEditorRun ARun);
