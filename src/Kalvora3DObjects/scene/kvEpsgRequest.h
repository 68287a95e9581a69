#pragma once
// Asking for a coordinate system from dialogs below the map windows: the
// map dialogs register the coordinate-system picker in the editor registry
// (KvObjectEditors().RegisterRunOf) under KvEpsgPickerKey, and a dialog runs
// it with KvObjectEditors().RunRequest on a TekKvEpsgRequest.
#include <QString>

// What the picker starts from (an EPSG code, 0 for none) and, once
// confirmed, the code chosen.
struct TekKvEpsgRequest
{
    int EPSG = 0;
};

inline QString KvEpsgPickerKey()
{
    return QStringLiteral("TfEpsgSelectDialog");
}
