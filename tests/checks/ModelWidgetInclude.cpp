// Scene model code that wants a widget: must not build, the model libraries
// bring no Qt Widgets headers.
#include "kvObject.h"
#include <QWidget>

int modelWidgetProbe()
{
    return 0;
}
