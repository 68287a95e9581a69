#include "kvToolCommands.h"

const std::vector<TKvToolCommand> &ToolCommands()
{
    static const std::vector<TKvToolCommand> commands = {
        {"aToolNone", "aToolNone", TekKvToolType::ttNone},
        {"aToolDefault", "Default Pointer Tool", TekKvToolType::ttDefault},
        {"aToolInfo", "Info Tool", TekKvToolType::ttInfo},
        {"aToolMeasure", "Measure Tool", TekKvToolType::ttMeasure},
        {"aToolDigitizer", "Digitizer Tool", TekKvToolType::ttDigitizer},
        {"aToolDigitizerProfile", "Profile Digitizer Tool", TekKvToolType::ttDigitizerProfile},
        {"aToolDigitizerRegion", "Region Digitizer Tool", TekKvToolType::ttDigitizerRegion},
        {"aToolDigitizerMovement", "Movement Path Digitizer Tool", TekKvToolType::ttDigitizerMovement},
    };
    return commands;
}

QString ToolActionName(TekKvToolType AType, bool AWithInfo)
{
    if (AType == TekKvToolType::ttInfo && !AWithInfo)
        return QStringLiteral("aToolNone");
    for (const TKvToolCommand &c : ToolCommands())
        if (c.Type == AType)
            return QString::fromLatin1(c.Name);
    return QStringLiteral("aToolNone");
}
