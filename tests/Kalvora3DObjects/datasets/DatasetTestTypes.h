/*
 * Registers one small dataset class under several class names, so that the manager's factories
 * build objects differing just in type and reported class name. Registration has to come before a
 * test adds or loads datasets by those names.
 */
#pragma once
// A plain dataset class per type for the manager's tests.
#include "kvDataset.h"
#include "kvDatasetManager.h"

class TestDataset : public TekKvDataset
{
public:
    TestDataset(TekKvDatasetType AType, QString AClassName) : FClassName(std::move(AClassName))
    {
        FDatasetType = AType;
    }
    QString ClassName() const override { return FClassName; }
    void SetPreview(const QImage &AImage) { SetPreviewForTest(AImage); }

private:
    void SetPreviewForTest(const QImage &AImage)
    {
        ClearPreviewBitmap();
        DrawPreviewGraphic(AImage, ExtentFixed());
    }
    QString FClassName;
};

inline void RegisterTestDatasetClasses()
{
    using T = TekKvDatasetType;
    const std::pair<const char *, T> classes[] = {
        {"TekKvDatasetGraphic", T::dstGraphic}, {"TekKvDatasetGrid", T::dstGrid},
        {"TekKvDatasetTabular", T::dstTabular}, {"TekKvDatasetWells", T::dstWells},
        {"TekKvDatasetJupiter", T::dstWells},   {"TekKvDatasetVoxels", T::dstVoxels}};
    for (const auto &entry : classes) {
        const char *name = entry.first;
        const T type = entry.second;
        // The Jupiter name is an alias: its objects have the wells type and answer ClassName()
        // with "TekKvDatasetWells".
        const QString cls = QString::fromLatin1(name) == QLatin1String("TekKvDatasetJupiter")
                                ? QStringLiteral("TekKvDatasetWells")
                                : QString::fromLatin1(name);
        // The lambda captures by value because the factory runs after the loop's variables are
        // gone.
        TekKalvoraDatasetManager::RegisterDatasetClass(
            QString::fromLatin1(name), type, [type, cls] { return std::make_unique<TestDataset>(type, cls); });
    }
}
