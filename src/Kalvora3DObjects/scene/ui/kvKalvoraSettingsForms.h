/*
 * Declares a dialog working on a settings object that its user hands over after construction;
 * until then Apply has nothing to write to.
 */
#pragma once
// "Scene Settings": the project's vertical scale.
#include <QDialog>

class QDoubleSpinBox;
class QPushButton;
class TekKalvoraSettings;

class TfKalvoraProjectSettingsEditorVScale : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraProjectSettingsEditorVScale(QWidget *parent = nullptr);
    ~TfKalvoraProjectSettingsEditorVScale() override;

    TekKalvoraSettings *KalvoraSettings() const { return FKalvoraSettings; }
    void SetKalvoraSettings(TekKalvoraSettings *value);

    QDoubleSpinBox *seVerticalScale;
    QPushButton *bOK, *bApply, *bClose;

public slots:
    void Apply();

private:
    // Not owned: the destructor leaves it alone, so it must outlive its use here.
    TekKalvoraSettings *FKalvoraSettings = nullptr;
};
