#pragma once
// The "Project Settings" dialog of the open project.
#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QComboBox;
class QCheckBox;
class TekKalvoraSettings;

bool ProjectSettingsDialogAvailable();
// Shows the dialog for the project's settings (modal).
void ShowProjectSettingsDialog();
