#pragma once
// The tool commands that the main window and the viewer windows offer, as
// one check group with a hidden "no tool" command.
#include "kvToolBase.h"

#include <QString>

#include <vector>

struct TKvToolCommand
{
    const char *Name;
    const char *Caption;
    TekKvToolType Type;
    // The tool tip and status text.
    const char *Hint;
};

// aToolNone, aToolDefault, aToolMeasure, aToolDigitizer, the three kind
// digitizers and aToolInfo, in the order of the "Tools" menu.
const std::vector<TKvToolCommand> &ToolCommands();
// The command checked for the tool type; "aToolNone" for types without a
// command (and for the info tool where AWithInfo is false).
QString ToolActionName(TekKvToolType AType, bool AWithInfo);
