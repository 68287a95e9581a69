/*
 * The caller sets both characters before showing the dialog and reads them back after it was
 * accepted; only bOKClick moves the edits' text into them.
 */
#pragma once
// Dialog that asks for the delimiter and the decimal separator of a CSV file.
#include <QChar>
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QShowEvent;
class TqmRegistry;

class TfCSVFileFormatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfCSVFileFormatDialog(QWidget *AOwner = nullptr);
    // Defined in the source file because the unique_ptr needs the complete TqmRegistry to delete
    // it, and here the class is only declared.
    ~TfCSVFileFormatDialog() override;

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue) { FDelimiter = AValue; }
    QChar DecimalSeperator() const { return FDecimalSeperator; }
    void SetDecimalSeperator(QChar AValue) { FDecimalSeperator = AValue; }

    void bOKClick();

    QLineEdit *eSourceTypeCSVDelimiter = nullptr;
    QLineEdit *eSourceTypeCSVDecimalSeparator = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    QChar FDelimiter = QLatin1Char(';');
    QChar FDecimalSeperator = QLatin1Char('.');
};
