#pragma once
// "ASCII Source Settings": the layout of a text-file source (column-name
// line, null text, comment prefix, data and decimal separators, line records
// among the data) beside a preview of the file's first lines.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TekKvSourceASCIISettings;

class TfrmASCIISourceSettingsForm : public QDialog
{
    Q_OBJECT
public:
    // Keeps ASettings (not owned) and fills the entries: the stored values
    // when the settings have values, else the layout guessed from the file.
    TfrmASCIISourceSettingsForm(QWidget *AOwner, const QString &AFileName, TekKvSourceASCIISettings *ASettings);

    // The text shown in the data separator box for blank separation.
    static QString SpaceOrTabText() { return QStringLiteral("Space and/or Tabulator"); }

    QLineEdit *HeaderLineEdit() const { return FHeaderLine; }
    QLineEdit *NullEdit() const { return FNull; }
    QLineEdit *CommentEdit() const { return FComment; }
    QComboBox *DataSepBox() const { return FDataSep; }
    QComboBox *DecimalSepBox() const { return FDecimalSep; }
    QCheckBox *IntersperceBox() const { return FIntersperced; }
    QPlainTextEdit *Preview() const { return FPreview; }
    QPushButton *ReadMoreButton() const { return FReadMore; }
    QPushButton *OKButton() const { return FOK; }
    int PreviewLineCount() const { return FPreviewCount; }

    // Checks the entries; the first failure is shown and returned as text
    // (empty when they pass).
    QString CheckEntries();

private slots:
    void bOKClick();
    void bReadMoreClick();

private:
    void FillPreview();

    QString FFileName;
    TekKvSourceASCIISettings *FSettings;
    int FPreviewCount = 50;
    QPlainTextEdit *FPreview = nullptr;
    QPushButton *FReadMore = nullptr;
    QLineEdit *FHeaderLine = nullptr;
    QLineEdit *FNull = nullptr;
    QLineEdit *FComment = nullptr;
    QComboBox *FDataSep = nullptr;
    QComboBox *FDecimalSep = nullptr;
    QCheckBox *FIntersperced = nullptr;
    QPushButton *FOK = nullptr;
};
