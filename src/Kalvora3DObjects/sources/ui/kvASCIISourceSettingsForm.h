#pragma once
// "ASCII Source Settings": the layout of a text-file source (column-name
// line, null text, comment prefix, data and decimal separators, line records
// among the data) beside a preview of the file's first lines. The frame is
// the part other windows can host.
#include <QDialog>
#include <QFrame>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TekKvSourceASCIISettings;

class TFrmASCIISourceSettingFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TFrmASCIISourceSettingFrame(QWidget *AParent = nullptr);

    // Previews the file, then shows the values given (AHasValues) or the
    // layout guessed from the file's first 500 lines.
    void Initialize(const QString &AFileName, bool AHasValues, int AColNameLine, const QString &ANullValue,
                    const QString &AComment, const QString &ADataSep, const QString &ADeciSep, bool ALinesIntersperced);
    // False after the first failed check (the values are then not set).
    bool ReadControls(int &AColNameLine, QString &ANullValue, QString &AComment, QString &ADataSep, QString &ADeciSep,
                      bool &ALinesIntersperced);
    // The file's first lines (twice as many on each click, from the top).
    void bMoreLinesClick();
    // The preview line of the chosen column-name line (empty past the preview).
    void seColNamesLineChange();
    // The click of the four separator buttons: the character edit follows.
    void rbSpaceClick();
    // The character edit takes input only while "Character" is checked (its
    // text stays).
    void UpdateCharEdit();
    bool ValidateControls();
    int NumberOfLines() const { return FNumberOfLines; }

    QSpinBox *seColNamesLine;
    QLineEdit *eColNameTxt;
    QLineEdit *eComment;
    QLineEdit *eNull;
    QRadioButton *rbSpace, *rbChar;
    QLineEdit *eChar;
    QRadioButton *rbDot, *rbComma;
    QCheckBox *chLineIntersperced;
    QPlainTextEdit *mmPreview;
    QPushButton *bMoreLines;

private:
    void SetControls(int AColNameLine, const QString &ANullValue, const QString &AComment, const QString &ADataSep,
                     const QString &ADeciSep, bool ALinesIntersperced);
    QString FFileName;
    int FNumberOfLines = 50;
};

class TfrmASCIISourceSettingsForm : public QDialog
{
    Q_OBJECT
public:
    // Keeps ASourceASCIISettings (not owned) and initialises the frame with the file and
    // the settings' values (a guess when they have none).
    TfrmASCIISourceSettingsForm(QWidget *AOwner, const QString &AFileName,
                                TekKvSourceASCIISettings *ASourceASCIISettings);
    ~TfrmASCIISourceSettingsForm() override;

    TFrmASCIISourceSettingFrame *Frame() const { return frSettings; }
    QPushButton *OKButton() const { return bOK; }

    TFrmASCIISourceSettingFrame *frSettings;
    QPushButton *bOK;
    QPushButton *bCancel;
    QPushButton *bHelp;

private slots:
    void bOKClick();
    // "&Help": the dialog's help page.
    void Button1Click();

private:
    TekKvSourceASCIISettings *FSourceASCIISettings;
};
