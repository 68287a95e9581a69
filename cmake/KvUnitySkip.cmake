# Sources compiled alone in a unity build (KV_UNITY), by path from the tree's
# root: their file-local names or macros clash with those of other sources of
# the same library or test program.
set(KV_UNITY_SKIP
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
