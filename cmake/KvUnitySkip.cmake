# Sources compiled alone in a unity build (KV_UNITY), by path from the tree's
# root: their file-local names or macros clash with those of other sources of
# the same library or test program.
set(KV_UNITY_SKIP
    tests/app_gui/MainWindowTest.cpp
    tests/Kalvora3DObjects/boreholedata/MaterialSettingsTest.cpp
    tests/Kalvora3DObjects/boreholedata/LabelsTest.cpp
    tests/Kalvora3DObjects/datasets/DatasetGridSourcesTest.cpp
    src/Kalvora3DObjects/datasets/ui/kvDatasetTypeEditors.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetWellsSQL.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetODVFieldInfo.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetODV.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetODVSQL.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetLogs.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetTDV.cpp
    src/Kalvora3DObjects/boreholedata/kvDatasetChem5.cpp
    src/Kalvora3DObjects/datasets/kvDatasetGrid3D.cpp
    src/Kalvora3DObjects/datasets/kvDatasetVoxels.cpp
    src/Kalvora3DObjects/datasets/kvDatasetTabular.cpp
    src/Kalvora3DObjects/datasets/kvDatasetGridTS.cpp
    src/Kalvora3DObjects/datasets/kvDatasetFiles.cpp
    src/Kalvora3DObjects/sources/kvSourceGeoSoft.cpp
    src/Kalvora3DObjects/maps/kvMapEditorLayers.cpp
    src/Kalvora3DObjects/scene/kvFilerEditor.cpp
    src/Kalvora3DObjects/scene/kvObjectArchive.cpp
    src/Kalvora3DObjects/scene/ui/kvExtentMove.cpp
    src/Kalvora3DObjects/scene/ui/kvGlobalEditor.cpp
    src/Kalvora3DObjects/scene/ui/kvKalvoraManagerTree.cpp
    src/Kalvora3DObjects/sources/kvSourceClasses.cpp
    src/Kalvora3DObjects/sources/kvSourceMappings.cpp
    src/Kalvora3DObjects/viewer/kvCameraDialogs.cpp
    src/SeisData/ekSeisSegyTraceHeader.cpp
    src/app/kvMainForm.cpp
    src/platform/scene/kvGLCamera.cpp
    src/platform/scene/kvGLSkyDome.cpp
    src/shared/qmColorScalePredefined.cpp
    src/shared/qmUtilsCSV.cpp
    src/shared/ui/qmAxisSettingsEditor.cpp
    src/shared/ui/qmColorScaleEditor.cpp
    src/shared/ui/qmSymbolsEditor.cpp
    src/shared/ui/qmSymbolsLegend.cpp
    tests/GSLIB/GSLibProgramsTest.cpp
    tests/Kalvora3DObjects/scene/GlobalEditorTest.cpp
    tests/Kalvora3DObjects/sources/SourceMappingsTest.cpp
    tests/programs/gslib/VariogramProgramsTest.cpp
    tests/shared/ColorScaleFilesTest.cpp
    tests/shared/ColorScaleTest.cpp
    tests/shared/DialogsTest.cpp
    tests/shared/RegistryTest.cpp
    tests/shared/UtilsCSVTest.cpp
    # In one batch these made KalvoraViewerTest.SubWindowViewerFollowsTheCadencer
    # move the camera a few centimetres too far when it runs alone (the cause
    # is not found yet); compiled alone they pass.
    tests/Kalvora3DObjects/viewer/CameraBodyTest.cpp
    tests/Kalvora3DObjects/viewer/CameraBookmarksTest.cpp
    tests/Kalvora3DObjects/viewer/CameraDialogsTest.cpp
    tests/Kalvora3DObjects/viewer/CameraNewProjectTest.cpp
    tests/Kalvora3DObjects/viewer/CameraObjectTest.cpp
    tests/Kalvora3DObjects/viewer/CameraViewerLinkTest.cpp
    tests/Kalvora3DObjects/viewer/KalvoraViewerTest.cpp
    tests/Kalvora3DObjects/viewer/LightSourceTest.cpp
    tests/Kalvora3DObjects/viewer/MovementBehaviourTest.cpp
    tests/Kalvora3DObjects/viewer/MovementEditorTest.cpp
    tests/Kalvora3DObjects/viewer/MovementObjectTest.cpp
    tests/Kalvora3DObjects/viewer/SkyDomeTest.cpp)
