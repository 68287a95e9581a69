#pragma once
// The "Colorscale..." button of the QC themes' wizards: the colour scale
// editor on the wizard's scale, its folder taken from and kept in the
// registry value "LastDirColorScale" of "\GeneralSettings".
class QWidget;
class TqmColorScale;

void EditQCThemeColorScale(QWidget *AOwner, TqmColorScale *AScale);
