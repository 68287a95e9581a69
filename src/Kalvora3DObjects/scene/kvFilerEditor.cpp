#include "kvFilerEditor.h"

TfKalvoraFilerEditor *KalvoraFilerEditor()
{
    static TfKalvoraFilerEditor filer;
    return &filer;
}
