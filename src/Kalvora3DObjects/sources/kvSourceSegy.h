#pragma once
// A SEG-Y seismic file as a source, with the options its traces are read
// with: the byte order, which trace-header coordinates give the trace
// positions, and an optional transformation between two EPSG systems. Path
// resolution, the online test and opening are those of any data file.
#include "kvSource.h"

class TekKvSourceFileSegy : public TekKvSource
{
public:
    TekKvSourceFileSegy();
    QString ClassName() const override { return QStringLiteral("TekKvSourceFileSegy"); }

    bool IsBigEndian() const { return FIsBigEndian; }
    void SetIsBigEndian(bool AValue) { FIsBigEndian = AValue; }
    bool UseGroupXYCoords() const { return FUseGroupXYCoords; }
    void SetUseGroupXYCoords(bool AValue) { FUseGroupXYCoords = AValue; }
    int ToEPSG() const { return FToEPSG; }
    void SetToEPSG(int AValue) { FToEPSG = AValue; }
    bool TransformCoords() const { return FTransformCoords; }
    void SetTransformCoords(bool AValue) { FTransformCoords = AValue; }
    int FromEPSG() const { return FFromEPSG; }
    void SetFromEPSG(int AValue) { FFromEPSG = AValue; }
    // The edit dialog is used while importing (the file is then fixed); not
    // stored.
    bool EditorInImportMode() const { return FEditorInImportMode; }
    void SetEditorInImportMode(bool AValue) { FEditorInImportMode = AValue; }

    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    // Elements that are missing keep the current values.
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    bool ShowEditor() override { return runRegisteredEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &) override { return ShowEditor(); }

private:
    bool FIsBigEndian = true;
    bool FUseGroupXYCoords = true;
    int FToEPSG = -1;
    bool FTransformCoords = false;
    int FFromEPSG = -1;
    bool FEditorInImportMode = false;
};
