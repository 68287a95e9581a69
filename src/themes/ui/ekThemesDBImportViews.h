#pragma once
// The dialogs of the database import of points: "Import Points from Points"
// "Import Points From Surface" and "Import Points From Vector Theme", each
// on the point editor's base set.
#include "ekThemesDBImportModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TekKvXYZPoints;

using TOnImportPointsDB = std::function<void(const QUuid &, const QString &, const QString &, const QString &)>;
using TOnImportSurfaceDB =
    std::function<void(const QUuid &, const QString &, const QString &, double, double, const QString &, int)>;
using TOnImportVectorThemeDB =
    std::function<void(const QUuid &, const QString &, const QString &, double, const QString &, int)>;

// What both dialogs share: the region list, the description and the buttons.
class TfrmDBImportViewBase : public QDialog
{
    Q_OBJECT
public:
    ~TfrmDBImportViewBase() override;

    QComboBox *cbRegions = nullptr;
    QLineEdit *eDesc = nullptr;
    QPushButton *bImport = nullptr, *bCancel = nullptr;

protected:
    TfrmDBImportViewBase(QWidget *AOwner, const QUuid &APointsBaseUid);
    // Adds the rows below the dialog's own controls.
    void FinishLayout(class QFormLayout *AForm);
    // Runs AImport with an hourglass cursor (restored also on failure) and closes.
    void RunImport(const std::function<void()> &AImport);
    bool DescriptionGiven();

    QUuid FBaseUid;
    TekKvXYZPoints *FBasePoints = nullptr;
};

class TfrmPointView : public TfrmDBImportViewBase
{
    Q_OBJECT
public:
    TfrmPointView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportPointsDB AOnImport);
    void Import();

    QComboBox *cbPointsDB = nullptr;

private:
    TOnImportPointsDB FOnImportPointsDB;
};

class TfrmSurfaceView : public TfrmDBImportViewBase
{
    Q_OBJECT
public:
    TfrmSurfaceView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportSurfaceDB AOnImport);
    void Import();

    QComboBox *cbSurface = nullptr;
    QDoubleSpinBox *seResampleX = nullptr, *seResampleY = nullptr;

private:
    void SurfaceChanged();
    TOnImportSurfaceDB FOnImportSurfaceDB;
};

class TfrmVectorThemeView : public TfrmDBImportViewBase
{
    Q_OBJECT
public:
    TfrmVectorThemeView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportVectorThemeDB AOnImport);
    void Import();

    QComboBox *cbVectorTheme = nullptr;
    QDoubleSpinBox *seResample = nullptr;

private:
    TOnImportVectorThemeDB FOnImportVectorThemeDB;
};
