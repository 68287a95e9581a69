#pragma once
// A project set-up for the camera tests: the program-wide object, a scene
// extent of 2500 x 2000 m at (500000, 6200000) with its fly extent, vertical
// scale 1, the point as decimal separator.
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace cameratest {

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        TekKalvoraSettings *s = ProjectSettings();
        s->SceneExtent() = TqmExtent(500000, 502500, 6200000, 6202000, 0, 0);
        s->SetFalseEasting(500000);
        s->SetFalseNorthing(6200000);
        s->SetVerticalScale(1);
        s->UpdateFlyExtent();
        KalvoraFilerEditor()->SetIsLoading(false);
        TekKvCameraServices::SetSurfaceServices({});
        TekKvCameraServices::SetElevationMovedHandler({});
    }
    void TearDown() override
    {
        TekKvCameraServices::SetSurfaceServices({});
        TekKvCameraServices::SetElevationMovedHandler({});
        ResetProjectSettings();
        FGlobal.reset();
    }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

} // namespace cameratest
