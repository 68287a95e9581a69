/*
 * Draws a seismic section into a QImage through a plot frame whose parent widget stays off the
 * screen. Each Add call fills a new actor with the data, hands it to the frame and returns the
 * time and trace extent it covers. A render call then updates the frame and returns its image. The
 * install function at the end registers this host as the section plot factory and the property
 * form as the profile's editor.
 */
#include "kvSegySectionPlotHost.h"
#include "kvObjectEditors.h"

#include "ekSPColor.h"
#include "ekSPPlotFrame.h"
#include "ekSPWiggle.h"
#include "kvFenceProfileSegy.h"
#include "kvFenceProfileSegyEditor.h"

#include <QWidget>

namespace {

// The extent is read back from the actor, not computed from AData, so SetData has to run first.
TekSegyActorExtent Fill(TekSPActor &AActor, const TekSegyPlotData &AData)
{
    AActor.SetData(AData.Data, AData.PixelDepths, AData.MaxPixelDepth, AData.N1, AData.F1, AData.D1, AData.N2, AData.F2,
                   AData.D2);
    AActor.MinPlotValue = AData.MinValue;
    AActor.MaxPlotValue = AData.MaxValue;
    AActor.MeanPlotValue = AData.MeanValue;
    AActor.setVisible(true);
    AActor.setStyle(1);
    return {AActor.MinTWT(), AActor.MaxTWT(), AActor.MinTrace(), AActor.MaxTrace()};
}

} // namespace

TSegySectionPlotHost::TSegySectionPlotHost(int AWidth, int AHeight)
    : FForm(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool))
{
    FForm->setAttribute(Qt::WA_DontShowOnScreen);
    FForm->resize(AWidth, AHeight);
    // The frame is a child of FForm, which deletes it; FFrame must not be deleted separately.
    FFrame = new TTSPPlotFrame(FForm.get());
    FFrame->setGeometry(0, 0, AWidth, AHeight);
}

TSegySectionPlotHost::~TSegySectionPlotHost() = default;

TekSegyActorExtent TSegySectionPlotHost::AddColorActor(const TekSegyPlotData &AData, const TqmColorScale &AScale)
{
    auto actor = std::make_unique<TekSPColor>();
    const TekSegyActorExtent e = Fill(*actor, AData);
    actor->SetColorScale(&AScale);
    // The move leaves actor null, so the extent and the colour scale are dealt with before it.
    FFrame->AddActor(std::move(actor));
    return e;
}

TekSegyActorExtent TSegySectionPlotHost::AddWiggleActor(const TekSegyPlotData &AData)
{
    auto actor = std::make_unique<TekSPWiggle>();
    const TekSegyActorExtent e = Fill(*actor, AData);
    FFrame->AddActor(std::move(actor));
    return e;
}

int TSegySectionPlotHost::ActorCount() const
{
    return FFrame->GetActorCount();
}

QImage TSegySectionPlotHost::RenderFull()
{
    FFrame->UpdateImage();
    return FFrame->GetImage();
}

QImage TSegySectionPlotHost::RenderWindow(double ATMin, double ATMax, double ACdpMin, double ACdpMax)
{
    FFrame->UpdateImage(ATMin, ATMax, ACdpMin, ACdpMax);
    return FFrame->GetImage();
}

void TSegySectionPlotHost::RemoveAllActors()
{
    FFrame->RemoveAllActors();
}

void InstallSegyProfileUi()
{
    SetSegySectionPlotFactory([](int AWidth, int AHeight) -> std::unique_ptr<IekSegySectionPlot> {
        return std::make_unique<TSegySectionPlotHost>(AWidth, AHeight);
    });
    KvObjectEditors().RegisterOf<TekKvFenceProfileSegy>(QStringLiteral("TekKvFenceProfileSegy"),
                                                        [](TekKvFenceProfileSegy *AProfile) -> QObject * {
                                                            // The form has no parent widget, so no Qt parent
                                                            // will delete it.
                                                            auto *form = new TfKvFenceProfileSegyEditor;
                                                            form->SetKvFenceProfileSegy(AProfile);
                                                            return form;
                                                        });
}
