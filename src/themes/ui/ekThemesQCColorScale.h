#pragma once
// The "Colorscale..." button of the themes' wizards and dialogs (the QC
// themes, cumulative thickness, screens, aquifer vulnerability, drawdown):
// the colour scale editor on the form's scale, its folder taken from and
// kept in the registry value "LastDirColorScale" of "\GeneralSettings".
class QWidget;
class TqmColorScale;

void EditQCThemeColorScale(QWidget *AOwner, TqmColorScale *AScale);
