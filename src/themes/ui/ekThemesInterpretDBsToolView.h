#pragma once
// The interpretation databases tool's dialog: the source and destination
// SpatiaLite files, their matching interpretation tables, the area to
// overwrite, the backup of the destination and the overwrite itself.
#include "ekThemesInterpretDBsToolModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TekKvFence;

using TOnExecuteInterpretDBsTool = std::function<bool(const InterpretDBsTool::TCalcParams &AParams)>;

class TfrmInterpretDBsToolWiev : public QDialog
{
    Q_OBJECT
public:
    TfrmInterpretDBsToolWiev(QWidget *AOwner, InterpretDBsTool::TCalcParams *ACalcParams,
                             TOnExecuteInterpretDBsTool AOnExecute);
    ~TfrmInterpretDBsToolWiev() override;

    // The commands (also the tests' way in).
    void UpdateMatchingTables();
    // False when a check failed (with its message).
    bool Overwrite();
    // The backup's path, empty when it failed (with its message).
    QString Backup();
    // Reads a file's tables again (the side's list and the check list emptied first).
    void ReadTables(bool ASource);

    QLineEdit *ledSourceDB = nullptr, *ledDestinationDB = nullptr;
    QPushButton *bSourceDB = nullptr, *bDestinationDB = nullptr;
    QListWidget *cbbTables = nullptr;
    QPushButton *bUpdateTables = nullptr;
    QCheckBox *chkSelectAll = nullptr;
    QComboBox *cbFromArea = nullptr, *cbToArea = nullptr, *cbExcludeArea = nullptr;
    QRadioButton *rbOverlap = nullptr, *RadioButton1 = nullptr;
    QCheckBox *chkUseExcludeArea = nullptr;
    QPushButton *bExecute = nullptr, *bBackupDestDB = nullptr, *bBackupAndReplace = nullptr, *bHelp = nullptr,
                *bCancel = nullptr;

private:
    void UpdateEnabled();
    TekKvFence *AreaOf(const QComboBox *ACombo) const;

    InterpretDBsTool::TCalcParams *FCalcParams;
    TOnExecuteInterpretDBsTool FOnExecute;
    QStringList FSourceDBTables, FDestinationDBTables, FCommenTables;
    QString FEpsg;
};
