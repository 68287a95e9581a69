#pragma once
// The 3D mouse tools: at any moment the program has one active tool, held by
// the application-wide object. The tool classes themselves live with the
// viewer; what the scene objects need is the tool type and the base class.
#include <cstdint>

// The ordinal is what the tool window messages carry.
enum class TekKvToolType : int {
    ttNone = 0,
    ttDefault,
    ttInfo,
    ttDigitizer,
    ttXYZInsert,
    ttXYZMove,
    ttGridMove,
    ttGridMoveApply,
    ttGridPolyHori,
    ttGridPolyVert,
    ttGridEyeDropper,
    ttGridEyeDropperGrid,
    ttVoxelInsert,
    ttVoxelDelete,
    ttVoxelSplit,
    ttVoxelMoveFreeform,
    ttVoxelEyeDropperGrid,
    ttVoxelEyeDropperVoxels,
    ttMeasure,
    ttDigitizerProfile,
    ttDigitizerRegion,
    ttDigitizerMovement,
    ttDigitizerCylinderZ,
    ttPseudoWell
};

// Base of every mouse tool.
class TekKvToolBase
{
public:
    TekKvToolBase() = default;
    virtual ~TekKvToolBase() = default;
    TekKvToolBase(const TekKvToolBase &) = delete;
    TekKvToolBase &operator=(const TekKvToolBase &) = delete;

    TekKvToolType ToolType() const { return FToolType; }
    // Screen cursor identifier; 0 is the system default cursor.
    std::int16_t Cursor() const { return FCursor; }

    // Lets the tool re-place its helpers after a change of the vertical scale.
    virtual void UpdateVerticalScale() {}

protected:
    TekKvToolBase(TekKvToolType type, std::int16_t cursor) : FToolType(type), FCursor(cursor) {}
    TekKvToolType FToolType = TekKvToolType::ttNone;
    std::int16_t FCursor = 0;
};
