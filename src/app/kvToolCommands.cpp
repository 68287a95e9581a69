/*
 * Keeps the tool commands in one table, from which windows build their actions and ToolActionName
 * finds the name to check for a tool type.
 */
#include "kvToolCommands.h"

const std::vector<TKvToolCommand> &ToolCommands()
{
    // Built at the first call and kept, so references to it stay valid.
    static const std::vector<TKvToolCommand> commands = {
        {"aToolNone", "aToolNone", TekKvToolType::ttNone, ""},
        {"aToolDefault", "Default Pointer Tool", TekKvToolType::ttDefault, "Default pointer tool"},
        {"aToolMeasure", "Measure Tool", TekKvToolType::ttMeasure, "Measure tool"},
        {"aToolDigitizer", "Digitizer Tool", TekKvToolType::ttDigitizer, "Digitizer tool"},
        {"aToolDigitizerProfile", "Profile Digitizer Tool", TekKvToolType::ttDigitizerProfile,
         "Profile digitizer tool"},
        {"aToolDigitizerRegion", "Region Digitizer Tool", TekKvToolType::ttDigitizerRegion, "Region digitizer tool"},
        {"aToolDigitizerMovement", "Movement Path Digitizer Tool", TekKvToolType::ttDigitizerMovement,
         "Movement path digitizer tool"},
        {"aToolInfo", "Info Tool", TekKvToolType::ttInfo, "Click objects for information"},
    };
    return commands;
}

QString ToolActionName(TekKvToolType AType, bool AWithInfo)
{
    // Has to come before the search, since the table has a row for ttInfo. Types without a row,
    // such as ttGridMove, fall through to the last return.
    if (AType == TekKvToolType::ttInfo && !AWithInfo)
        return QStringLiteral("aToolNone");
    for (const TKvToolCommand &c : ToolCommands())
        if (c.Type == AType)
            return QString::fromLatin1(c.Name);
    return QStringLiteral("aToolNone");
}
